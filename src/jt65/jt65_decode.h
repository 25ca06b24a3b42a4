// The JT65 decoder object and its line callback.
//
// `decode` works on jt65_mod6.dd.  In mode 74 it runs in one of two
// concurrent sections beside the dual-mode JT9 decoder; its callback then
// writes its line inside the critical section "decode_results".
//
// Units: frequencies in Hz, dt in seconds, snr in dB, nutc hhmm.
#pragma once

#include "support/fstr.h"

namespace zv {

class jt65_decoder;

// Called once per reported message: (object, nutc, snr [dB], dt [s],
// freq [Hz, integer], message text of 26 characters, marker character).
using jt65_callback = void (*)(jt65_decoder& self, int nutc, int snr, float dt, int freq,
                               const fstr<26>& decoded, char servis);

class jt65_decoder {
 public:
  virtual ~jt65_decoder() = default;

  jt65_callback callback = nullptr;

  // Decodes the band nf1..nf2 [Hz] of dd.  Flags are 0/1.  Stores cb in
  // `callback` first and calls it for every report.
  void decode(jt65_callback cb, int nutc, int nf1, int nf2, int nfqso, int lqsoonly,
              int ntrials, int njt65dtwin, bool lhint, const fstr<12>& mycall,
              const fstr<12>& hiscall, const fstr<6>& hisgrid, int njt65xpass, bool lswl,
              bool lfilter, bool lhintoff, int nlasttx, int njt65mult, bool lkeephint,
              int ntxmode, int nfmax65, int njt65level, bool lhintdiag);
};

}  // namespace zv
