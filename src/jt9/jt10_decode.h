// The JT10 decoder (mode 10) and its line callback.
//
// `decode` works on jt65_mod6.dd on the main thread.
//
// Units: frequencies in Hz, dt in seconds, snr in dB, nutc hhmm.
#pragma once

#include "support/fstr.h"

namespace zv {

class jt10_decoder;

// Called once per reported message: (object, nutc, snr [dB], dt [s],
// freq [Hz], message text of 26 characters, marker character).
using jt10_callback = void (*)(jt10_decoder& self, int nutc, int snr, float dt, float freq,
                               const fstr<26>& decoded, char servis9);

class jt10_decoder {
 public:
  virtual ~jt10_decoder() = default;

  jt10_callback callback = nullptr;

  // newdat9 and nagain are 0/1 integers; nftol is not read; 8 x nsamp8
  // samples of dd are used.
  void decode(jt10_callback cb, int nutc, int nfqso, int newdat9, int nsamp8, int nfa, int nfb,
              int nftol, int nhalfsym, int nagain, bool lqsoonly, int njt10depth,
              int njt10effort, bool lfilter, bool lswl, bool lagcc, bool lhint, bool lhintoff,
              int nlasttx, const fstr<12>& mycall, const fstr<12>& hiscall,
              const fstr<6>& hisgrid);
};

}  // namespace zv
