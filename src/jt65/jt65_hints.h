// The JT65 hint stage: the a-priori decoders that `extract` asks when soft
// decoding of a candidate gave no message.  This header is the contract
// between the extraction and the hint decoders (jt65_hint_decoders.h);
// the stage is built in hint_stage65.cpp, chkftrsd in cq_table65.cpp.
//
// Thread rules: the JT65 decoding thread only, one candidate at a time.
// The hint decoders read jt65_mod2.s3 (as the birdie removal left it) and
// jt65_mod8 (decode history), write jt65_mod2.correct_hint and keep their
// own lists; none of it may be touched by the JT9 side of mode 74.
#pragma once

#include "support/fstr.h"

namespace zv::jt65 {

// What the extraction knows about the candidate when it asks for hints.
struct hint_request {
  bool hint_on = false;       // hint decoding is on in this pass
  bool hintedrxfreq = false;  // candidate at the receive frequency (nfqso +-3 Hz)
  bool npass1 = false;        // first decoding pass of the interval
  bool ldtwin = false;        // dt inside the operator's DT window
  bool ldt05 = false;         // dt from the nominal start in -0.5..1.0 s
  bool ldt1 = false;          // dt from the nominal start in -1.0..2.5 s
  bool lstrong = false;       // sync2 > 0.3, or the candidate's second try
  bool lstrongdup = false;    // repeats a decode's dt, above 1500 Hz, strong
  bool nstophint = false;     // hints that need the partner are off
  int nlasttx = 0;            // number of the standard message last sent
  float dtx = 0;              // raw time offset of the candidate [s]
  float sync2 = 0;            // sync strength of the candidate
  fstr<6> mycall;             // first six characters of the own call
  fstr<6> hiscall;            // first six characters of the partner's call
  fstr<4> hisgrid;            // first four characters of the partner's grid
  // Strongest and second-strongest tone (0..63) of data symbols 1..63, in
  // transmission order, before any de-interleaving or Gray decoding.
  const int* mrsym = nullptr;
  const int* mr2sym = nullptr;
};

// Runs the hint decoders in their fixed order with their gates (nothing
// when lstrong is set or hint_on is clear).  On the first acceptance
// returns true with `decoded` the accepted 22-character text and
// jt65_mod2.correct_hint(1..63) its channel tones (transmission order,
// the form of mrsym).  Otherwise returns false and leaves `decoded` as it
// was.  The caller marks the decode with "*" and copies correct_hint.
bool hint_stage(const hint_request& r, fstr<22>& decoded);

// Checks a soft-decision decode against the CQ table of the call list:
// sets lbestfit true when `decoded` fits the spectra in jt65_mod2.s3 better
// than every listed CQ; otherwise leaves it as it was (the caller clears
// it first).  mrsym, mr2sym as in hint_request.  With fewer than 5,000
// listed calls (or no list) it does nothing.
void chkftrsd(const int* mrsym, const int* mr2sym, const fstr<22>& decoded, bool& lbestfit);

}  // namespace zv::jt65
