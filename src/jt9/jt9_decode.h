// The dual-mode JT9 decoder object (mode 74, beside JT65) and its line
// callback.
//
// `decode` works on jt9_mod1.dd9 in one of two concurrent sections; its
// callback writes its line inside the critical section "decode_results".
//
// Units: frequencies in Hz, dt in seconds, snr in dB, nutc hhmm.
#pragma once

#include "support/fstr.h"

namespace zv {

class jt9_decoder;

// Called once per reported message: (object, nutc, snr [dB], dt [s],
// freq [Hz], message text of 26 characters, marker character).
using jt9_callback = void (*)(jt9_decoder& self, int nutc, int snr, float dt, float freq,
                              const fstr<26>& decoded, char servis9);

class jt9_decoder {
 public:
  virtual ~jt9_decoder() = default;

  jt9_callback callback = nullptr;

  // newdat9 and nagain are 0/1 integers.  When nfqso < nfa the decoder
  // replaces nfqso by nfqsojt9 (if nfa < nfqsojt9 < nfb - 18) or by nfa,
  // writing through its argument: the caller passes its own copy.
  void decode(jt9_callback cb, int nutc, int& nfqso, int newdat9, int nsamp8, int nfa,
              int nfqsojt9, int nfb, int nftol, int nhalfsym, int nagain, bool lqsoonly,
              int njt9depth, int nmode, bool lhint, bool lhintoff, int nlasttx,
              const fstr<12>& mycall, const fstr<12>& hiscall, const fstr<6>& hisgrid,
              int ntxmode);
};

}  // namespace zv
