// FT4 decoding passes: three plain passes on the one-, two- and
// four-symbol metrics, then up to three passes with the bits of an
// expected message fixed a priori, chosen by the progress of the current
// contact.  Each pass runs belief propagation (and, when enabled, ordered
// statistics after a failure), descrambles and unpacks the payload and
// hands the message to the caller's acceptance.
//
// Thread rules: main thread only; reads and writes ft4_ap, reads
// ft8_mod1.mycall/hiscall, stores those calls in the transmit hash tables
// when apbits is rebuilt, and unpacks as thread 1 (heard calls go into
// that slice of the saved-call buffer).
#pragma once

#include <functional>

#include "ft4/ft4_dsp.h"
#include "support/fstr.h"

namespace zv::ft4 {

// One pass's decode as the acceptance sees it.
struct pass_decode {
  fstr<37> message;
  bool success = false;   // unpack succeeded
  int i3 = 0, n3 = 0;     // payload bits 75-77 and 72-74
  int nbit71 = 0;         // payload bit 71
  message_bits bits{};    // the descrambled payload
  int iaptype = 0;        // a-priori type of the pass (0: none)
};

enum class pass_verdict {
  finished,  // reported, or a duplicate: no more passes
  rejected,  // go on with the next pass
};

struct pass_settings {
  int nqsoprogress = 0;  // 0..5; other values run no a-priori pass
  int nfqso = 0;         // QSO frequency [Hz]
  int nft4depth = 3;
  bool lhintoff = false;  // only the CQ a-priori pass
  bool losd = true;       // ordered statistics after a failed belief propagation
};

// Builds mcq, naptypes and nappasses on the first call of the process,
// and marks apbits "not available" until an own call is known.
void ft4_ap_tables();

// Rebuilds apbits when ft8_mod1.mycall or hiscall differ from the calls it
// was built for.
void ft4_refresh_apbits();

// Runs the passes on one confirmed segment at f1 [Hz].  Returns false when
// the most recent decoding attempt found no codeword (the search then
// tries the next time segment), true when the candidate is finished.
bool ft4_decode_passes(const bit_metrics& bitmetrics, float f1, const pass_settings& ps,
                       const std::function<pass_verdict(const pass_decode&)>& accept);

}  // namespace zv::ft4
