// The FT8 decoder object and its line callback.
//
// One `ft8_decoder` object (the host's counting extension `my_ft8`) is
// shared by every FT8 section of a request; `decode` runs once per
// section, over that section's sub-band, and reports every message it
// decodes through the callback from the section's own thread.
//
// Units: frequencies in Hz, dt in seconds, snr in dB.
#pragma once

#include "support/fstr.h"

namespace zv {

class ft8_decoder;

// Called once per reported message: (object, snr [dB], dt [s],
// freq [Hz], first 26 characters of the message, marker character).
// May be called from several sections at once: the routine must make
// its own updates of the object indivisible.
using ft8_callback = void (*)(ft8_decoder& self, int snr, float dt, float freq,
                              const fstr<26>& decoded, char servis8);

class ft8_decoder {
 public:
  virtual ~ft8_decoder() = default;

  ft8_callback callback = nullptr;

  // Decodes the sub-band nfa..nfb (Hz, inclusive) of dd8 as section nthr
  // (1..24) of numthreads sections.  All sections of one request must run
  // at the same time on their own threads: they meet at barriers between
  // passes.  Flags are 0/1.
  void decode(ft8_callback cb, int nqsoprogress, int nfqso, int ndepth, int nftx, int nfa,
              int nfb, int ncandpct, int nsync8pct, int nsec, int nqsotol, bool lswl,
              bool lfilter, bool lhintoff, int nthr, int numthreads, bool lqsoonly,
              bool llowsync, bool lft8sens, bool ldupsnr, bool lhidehash);
};

}  // namespace zv
