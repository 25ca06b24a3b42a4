// JT65 decode history `jt65_mod8`: what the decoder remembers across
// one-minute intervals so that stations heard lately can be expected again.
//
//   ninterval      minute of the day + 1440 per midnight counted
//   freq           frequency [Hz] of the candidate being decoded
//   maxsync2(freq) strongest sync of this interval's decodes [and its Hz]
//   rxfchg         last change of the receive frequency
//   rxfreq         callers heard on the receive frequency (20)
//   dynhintcq      recent CQ decodes (150)
//   dynhint        recent other standard messages (300)
// A record whose ninterval is negative is empty (-1 is written).
//
// Thread rules: written and read only by the thread that decodes JT65;
// the JT9 side of mode 74 never touches it.  No lock.
#pragma once

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

struct rxfreqchg_t {
  int ninterval = -1;  // interval of the last recorded change
  int rxfreq = 0;      // receive frequency then [Hz]
  int changed = 0;     // 1 while a recent in-band change is in force
};

struct rxfreq_rec_t {
  int ninterval = -1;
  fstr<2> direction;  // "00" not a CQ, "01" plain CQ, else the CQ word
  fstr<6> callsign;
  float freq = 0;  // Hz
  float dt = 0;    // s
};

struct dynhintcq_rec_t {
  int ninterval = -1;
  fstr<2> direction;
  fstr<6> callsign;
  fstr<4> grid;
  float freq = 0;
  float dt = 0;
};

struct dynhint_rec_t {
  int ninterval = -1;
  fstr<6> call1;
  fstr<6> call2;
  fstr<4> grid2;    // "HQ01" when the message held no grid
  int nlastrx = 0;  // 1 grid/other, 2 report, 3 roger report, 4 RRR/RR73/73
  float freq = 0;
  float dt = 0;
};

struct jt65_mod8_t {
  int ninterval = 0;
  float freq = 0;
  float maxsync2 = 0;
  float maxsync2freq = 0;
  rxfreqchg_t rxfchg;
  farray<rxfreq_rec_t, 1, 20> rxfreq;
  farray<dynhintcq_rec_t, 1, 150> dynhintcq;
  farray<dynhint_rec_t, 1, 300> dynhint;
};

extern jt65_mod8_t jt65_mod8;

}  // namespace zv
