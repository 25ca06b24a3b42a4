// Saved list of one JT65 hint decoder with a short list: partner messages
// rebuilt when the partner call changes, dummy messages built once.
//
// Thread rules: owned by one decoder, used by the single JT65 thread.
#pragma once

#include "jt65/hint_encode65.h"
#include "jt65/hint_scheme.h"
#include "support/fstr.h"

namespace zv::jt65 {

struct short_hint_list {
  explicit short_hint_list(int size) : list(63, size) {}

  hints::hint_list<int> list;
  // Zero bytes equal no call, so the first call always builds.
  fstr<6> prevcall = fstr<6>::zeros();
  bool first = true;

  // True once: the caller builds the dummy messages now.
  bool dummies_pending() {
    if (!first) return false;
    first = false;
    return true;
  }
  // True when call differs from the one the partner messages were built
  // for; remembers it.
  bool partner_changed(const fstr<6>& call) {
    if (call == prevcall) return false;
    prevcall = call;
    return true;
  }
  // Encodes the joined text into position k.
  void set(int k, fstr<22> text) {
    list.set_usable(k, encode_hint65(text, list.tones(k)));
    list.text(k) = text;
  }
};

}  // namespace zv::jt65
