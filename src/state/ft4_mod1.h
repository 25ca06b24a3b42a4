// FT4 shared state: the one process-wide instance `ft4_mod1`.
//
// Thread rules: every writer runs on the main thread outside the parallel
// regions; the FT8 sections only read lhidetest and lhidetelemetry.
// Units: samples at 12000 Hz, frequencies in Hz.
#pragma once

#include "support/farray.h"

namespace zv {

struct ft4_mod1_t {
  farray<float, 1, 73728> dd4;  // the FT4 period's audio, sample 1 at period start
  bool lhidetest;               // hide contest and test messages
  bool lhidetelemetry;          // hide telemetry
  bool lfilter;                 // decode only nfafilt..nfbfilt
  int nfafilt, nfbfilt;         // Hz
  int nft4decd;                 // messages reported in this request
};

extern ft4_mod1_t ft4_mod1;

}  // namespace zv
