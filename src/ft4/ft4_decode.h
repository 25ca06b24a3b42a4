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

  // Decodes nfa..nfb [Hz] of dd4.  ndepth is the request's FT4 depth;
  // nsec the second of the period start.  Stores cb in `callback` first
  // and calls it for every report.  For each report it adds 1 to
  // ft4_mod1.nft4decd and the report's dt to ft8_mod1.sumxdtt(1).
  void decode(ft4_callback cb, int nqsoprogress, int nfqso, int nfa, int nfb, int ndepth,
              bool lhintoff, bool lswl, int nsec);
};

}  // namespace zv
