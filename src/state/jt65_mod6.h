// JT65 shared state `jt65_mod6`: the audio of the JT modes.
//
// Thread rules: written by the host on the main thread before the JT
// decoders run; in mode 74 the JT65 section reads and subtracts from dd
// while the JT9 section works on its own copy dd9 (jt9_mod1).
#pragma once

#include "support/farray.h"

namespace zv {

struct jt65_mod6_t {
  farray<float, 1, 624000> dd;  // 52 s at 12000 Hz
  int nnmode;                   // mode of the current request
};

extern jt65_mod6_t jt65_mod6;

}  // namespace zv
