// JT65 candidate lists `jt65_mod11`: the sync candidates of the current
// pass (ca) and the time offsets of this interval's decodes (dtchk), which
// keep the candidate chain from decoding one signal twice.
//
//   ca(1..300)      freq [Hz], dt [s], sync (normalised correlation)
//   dtchk(1..500)   dt [s] raw offset of a decode, flag 1 when in use
//
// Thread rules: the JT65 decoding thread only, no lock.
#pragma once

#include "support/farray.h"

namespace zv {

struct jt65_candidate {
  float freq = 0;
  float dt = 0;
  float sync = 0;
};

struct jt65_dt_check {
  float dt = -10.0f;
  int flag = 0;
};

struct jt65_mod11_t {
  farray<jt65_candidate, 1, 300> ca;
  farray<jt65_dt_check, 1, 500> dtchk;
};

extern jt65_mod11_t jt65_mod11;

}  // namespace zv
