// Helpers shared by the 77-bit codec tests: a clean codec state and short
// pack/unpack wrappers.
#pragma once

#include <string>

#include "codec/packjt77.h"
#include "state/ft8_mod1.h"

namespace zv::test77 {

// Puts the codec's call-sign state and the fields of the FT8 state it reads
// back to their process-start values.
inline void reset_codec_state() {
  static const packjt77_t fresh;
  packjt77 = fresh;
  ft8_mod1.nfspecial.fill(-4);
  ft8_mod1.n10special.fill(-4);
  ft8_mod1.nispecial.fill(-4);
  ft8_mod1.mycall.blank();
  ft8_mod1.hiscall.blank();
  ft8_mod1.actcall.blank();
  ft8_mod1.ltxtimer = false;
  ft8_mod1.ldiskdata = false;
  ft8_mod1.lmycallstd = true;
  ft8_mod1.nlasttx = 0;
}

struct packed {
  fstr<77> c77;
  int i3 = -1, n3 = -1;
};

inline packed pack(const std::string& msg, int i3 = -1, int n3 = -1, int ntxsave = 0) {
  packed p;
  p.i3 = i3;
  p.n3 = n3;
  pack77(fstr<37>(msg), p.i3, p.n3, p.c77, ntxsave);
  return p;
}

struct unpacked {
  std::string msg;
  bool ok = false;
};

inline unpacked unpack(const fstr<77>& c77, int nrx = 1, int nthr = 25, int nfreq = -128) {
  fstr<37> msg;
  bool ok = false;
  unpack77(c77, nrx, msg, ok, nthr, nfreq);
  return {std::string(msg.trimmed()), ok};
}

// Binary digits of field positions pos..pos+w-1.
inline long long field(const fstr<77>& c77, int pos, int w) {
  long long v = 0;
  for (int k = 0; k < w; ++k) v = 2 * v + (c77(pos + k) == '1');
  return v;
}

}  // namespace zv::test77
