// The JT9 decoder of mode 9 (JT9 alone) and its line callback.
//
// `decode` works on jt65_mod6.dd on the main thread.
//
// Units: frequencies in Hz, dt in seconds, snr in dB, nutc hhmm.
#pragma once

#include "support/fstr.h"

namespace zv {

class jt9s_decoder;

// Called once per reported message: (object, nutc, snr [dB], dt [s],
// freq [Hz], message text of 26 characters, marker character).
using jt9s_callback = void (*)(jt9s_decoder& self, int nutc, int snr, float dt, float freq,
                               const fstr<26>& decoded, char servis9);

class jt9s_decoder {
 public:
  virtual ~jt9s_decoder() = default;

  jt9s_callback callback = nullptr;

  // newdat9 and nagain are 0/1 integers; nhalfsym the 3456-sample steps
  // available; 8 x nsamp8 samples of dd are used.
  void decode(jt9s_callback cb, int nutc, int nfqso, int newdat9, int nsamp8, int nfa, int nfb,
              int nhalfsym, bool lfilter, bool lswl, int nagain, bool lqsoonly, int njt9depth,
              bool lhint, bool lhintoff, int nlasttx, const fstr<12>& mycall,
              const fstr<12>& hiscall, const fstr<6>& hisgrid);
};

}  // namespace zv
