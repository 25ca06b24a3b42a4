// Plausibility rules for JT65 texts that the soft decoder found only with
// many corrections.  Each judges the 22-character, blank-padded text (and,
// for standard messages, the signal behind it) and never changes it.
//
// Flags: the caller clears lbad first; filterscq and filtersde only ever
// set it, filtersstd leaves it as its last test decided.  chkfalse sets
// lfalse itself.
//
// Thread rules: no state of their own.  filtersstd reads jt65_mod2 (the
// current candidate's spectra and tones), so the JT65 thread only.
#pragma once

#include <string_view>

#include "support/fstr.h"

namespace zv::jt65 {

// "CQ ", "DE " and "QRZ " texts with an odd compound prefix.
void filterscq(const fstr<22>& decoded, bool& lbad);
// "DE " texts: the call and the grid after it.
void filtersde(const fstr<22>& decoded, bool& lbad);
// Other standard messages: two calls and a grid or report; mycall is the
// first six characters of the operator's call; syncpwr the candidate's
// sync-tone power.
void filtersstd(const fstr<22>& decoded, const fstr<6>& mycall, bool& lbad, float syncpwr);
// A text is false unless one of its calls is in the call list (the longer
// side of a compound call is looked up) or it holds " 73 " from position
// 5 on.  Not meant for texts beginning "CQ ", "DE " or "QRZ".
void chkfalse(const fstr<22>& decoded, const fstr<12>& mycall12, bool& lfalse);

// The grid-field tables the rules share.
bool in_egrid(std::string_view field2);
bool grid_implausible_by_exception(std::string_view grid4);

}  // namespace zv::jt65
