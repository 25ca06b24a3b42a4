// Saved list of one JT65 hint decoder with a short list (63 symbols).
//
// Thread rules: owned by one decoder, used by the single JT65 thread.
#pragma once

#include "jt65/hint_encode65.h"
#include "jt65/hint_scheme.h"

namespace zv::jt65 {

struct short_hint_list : hints::saved_hint_list<encode_hint65<int>> {
  explicit short_hint_list(int size) : saved_hint_list(63, size) {}
};

}  // namespace zv::jt65
