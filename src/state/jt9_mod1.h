// JT9 shared state `jt9_mod1`: the dual-mode JT9 decoder's own audio.
//
// Thread rules: filled by process_dd on the main thread; in mode 74 only
// the JT9 section reads and subtracts from it.
#pragma once

#include "support/farray.h"

namespace zv {

struct jt9_mod1_t {
  farray<float, 1, 618624> dd9;  // 179 steps of 3456 samples at 12000 Hz
};

extern jt9_mod1_t jt9_mod1;

}  // namespace zv
