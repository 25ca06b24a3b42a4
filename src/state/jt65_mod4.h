// JT65 sync pattern `jt65_mod4`: which of the 126 channel symbols carry
// the sync tone.  prc(k) is true for the 63 sync symbols, false for the 63
// data symbols, k = 1..126 in transmission order.
//
// Thread rules: a constant table, filled before main; any thread may read it.
#pragma once

#include "support/farray.h"

namespace zv {

struct jt65_mod4_t {
  farray<bool, 1, 126> prc;
};

extern const jt65_mod4_t jt65_mod4;

}  // namespace zv
