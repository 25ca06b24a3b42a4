// The JT65 driver's rules that need no audio: how each pass is set up, and
// which decodes repeat one already made in the interval or lie outside the
// receive window.
//
// Units: frequencies in Hz.
//
// Thread rules: none kept; pure functions of their arguments.
#pragma once

#include "support/farray.h"
#include "support/fstr.h"

namespace zv::jt65 {

// One decode of the current interval, as the driver records it.
struct dec_record {
  float freq = 0;        // sync-tone frequency plus the offset found
  fstr<22> msg;
  char hint = '*';       // '*' a hint decode
  bool freemsg = false;  // free text
};

// The set-up of pass ipass (1 ..): its sync threshold, spectrum variant
// (1 power, 2 magnitude, 3 |Re| + |Im|), and whether it is skipped.
struct pass_plan {
  float thresh0 = 0;
  int nfdistort = 1;
  bool skip = false;
};

// ncandth25: strong candidates of the previous pass's search.  Turns hints
// on or off for the pass in hint_on; thresh0 and nfdistort of a pass
// beyond 9 are those of the previous pass, given in `previous`.
pass_plan plan_pass(int ipass, int ncandth25, bool lhint, bool lkeephint, int nfqso,
                    const pass_plan& previous, bool& hint_on);

// True when a decode repeats one of dec(1..ndecoded): the same text; a
// hinted CQ from a station already decoded; or a hinted decode whose first
// ten characters match a decode within 10 Hz.
bool repeats_a_decode(const fstr<22>& decoded, bool hinted, float freqa1,
                      const farray<dec_record, 1, 200>& dec, int ndecoded);

// True when a decode at nfreq is dropped by the receive filter (+-50 Hz)
// or the QSO-only window (+-25 Hz) around nfqso.
bool outside_rx_window(int nfreq, int nfqso, bool lfilter, bool lqsoonly);

// True when a decode is subtracted from the audio: not one marked doubtful
// ('?'), whose tones may not be there, and not a hinted repeat, which an
// earlier decode of the same signal already removed.  A plain repeat is
// subtracted again.
bool subtracts_decode(char isfalse, bool hinted, bool repeat);

// True when a decode's calls enter the decode history that feeds later
// hints: a standard message, in an interval other than the previous one
// recorded, not marked doubtful.
bool enters_history(bool freemsg, bool new_interval, char isfalse);

}  // namespace zv::jt65
