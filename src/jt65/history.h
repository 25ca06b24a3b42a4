// JT65 decode history (jt65_mod8) across one-minute intervals, and the
// message splitting the driver's duplicate rules use.
//
// Texts are 22-character blank-padded messages; a word is a run of
// characters between blanks, cut or padded to its field's length.
//
// Thread rules: the JT65 decoding thread only (jt65_mod8 and splitmsg's
// remembered calls are unguarded).
#pragma once

#include "support/fstr.h"

namespace zv::jt65 {

// Interval bookkeeping of the driver: the minute of the day plus 1440 for
// every midnight seen between consecutive calls.  A midnight is seen when
// the previous call fell in the last five minutes of a day and this one in
// the first six minutes; it is counted on every day, so ages never go
// negative or wrap however long the process runs.
struct interval_clock {
  int nint_prev = -1;   // interval of the previous call (-1: none yet)
  int nint_newday = 0;  // 1440 x midnights counted
  // Interval number of a call at nutc (hhmm).
  int next(int nutc);
};

// First call of the process: empty every table; rxfchg := (-1, nfqso, 0).
void history_init(int nfqso);
// Later calls: track changes of the receive frequency nfqso [Hz]; a move
// to a frequency at or below nfmax65 at a new interval sets `changed`,
// which clears once more than six intervals have passed.
void history_rx_update(int nfqso, int nfmax65);
// Empties every rxfreq record more than 4 Hz from nfqso.
void history_prune(int nfqso);
// End of a call of a new interval: drops dynhint/dynhintcq records older
// than 2 intervals and rxfreq records older than 6 (or from the future).
void history_age();

// Stores a standard two-call message in dynhint (unless it is to mycall)
// and, when hintedrxfreq, its sender in rxfreq.  Reads ninterval, freq.
void splitmsg(const fstr<22>& decoded, const fstr<12>& mycall, float dtx, bool hintedrxfreq);
// Stores a CQ message (direction, call, grid) in dynhintcq.
void splitmsgcq(const fstr<22>& decoded, float dtx);
// callncq := the second call of a standard two-call message; unchanged
// for CQ/QRZ/DE texts and odd layouts.
void splitmsgdupe(const fstr<22>& decodedhist, fstr<6>& callncq);
// callcq := the caller of a CQ message ("CQ CALL" or "CQ XX CALL").
void splitdupecq(const fstr<22>& decoded, fstr<6>& callcq);

}  // namespace zv::jt65
