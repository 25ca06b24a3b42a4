// The FT4 decoder object and its line callback.
//
// One object (the host's counting extension `my_ft4`) serves every FT4
// request; `decode` runs on the main thread over ft4_mod1.dd4 and reports
// every message it decodes through the callback.
//
// Units: frequencies in Hz, dt in seconds, snr in dB.
#pragma once

#include "support/fstr.h"

namespace zv {

class ft4_decoder;

// Called once per reported message: (object, snr [dB], dt [s], freq [Hz],
// message text of 26 characters, 4-character marker text whose first
// character is the marker).  Main thread only.
using ft4_callback = void (*)(ft4_decoder& self, int snr, float dt, float freq,
                              const fstr<26>& decoded, const fstr<4>& servis4);

class ft4_decoder {
 public:
  virtual ~ft4_decoder() = default;

  ft4_callback callback = nullptr;

  // Decodes nfa..nfb [Hz] of dd4 in up to three rounds, subtracting what
  // it decodes.  ndepth 1: one round, no subtraction; 2: three rounds;
  // any other value also ordered-statistics decoding.  nqsoprogress (0..5)
  // picks the a-priori passes; other values run none (lhintoff: only the
  // CQ pass).  nfqso [Hz] is the QSO frequency, lswl widens the time
  // search, nsec is the second of the period start.  Reads
  // ft8_mod1.mycall/hiscall (cut at a NUL in place) and avexdt, and
  // ft4_mod1's filter and hide flags.  Stores cb in `callback` first and
  // calls it for every line.  For each accepted message (hidden ones
  // too) it adds 1 to ft4_mod1.nft4decd and its dt to ft8_mod1.sumxdtt(1).
  // Needs ft8_mod1.twopi set (the FT8 table initialiser, run on the
  // engine's first request).
  void decode(ft4_callback cb, int nqsoprogress, int nfqso, int nfa, int nfb, int ndepth,
              bool lhintoff, bool lswl, int nsec);
};

}  // namespace zv
