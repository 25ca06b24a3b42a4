// The JT65 hint decoders: a-priori decoders that look for one of a short
// list of expected messages in the spectra of a candidate that soft
// decoding could not decode.
//
// Common to all of them:
// - Inputs are the spectra jt65_mod2.s3 and the strongest and second-
//   strongest tone numbers mrsym(1..63), mr2sym(1..63) (0..63, in
//   transmission order, before de-interleaving and Gray decoding), passed
//   as pointers to element 1.  Calls and grids are the first six and four
//   characters of the own call, the partner's call and his grid.
// - On acceptance `decoded` holds the normalised message text, `lhinted`
//   is true and jt65_mod2.correct_hint its 63 channel tones.  After
//   scoring without acceptance `decoded` is blank and `lhinted` false;
//   a decoder refusing at entry only clears `lhinted` (some leave even
//   that, as stated).
// - Each keeps its list in saved state of its own, built on first use or
//   when the partner call changes, and kept for the process.
//
// Thread rules: the single thread that decodes JT65, one candidate at a
// time.  The saved lists and jt65_mod2 / jt65_mod10 are used without a
// lock; the JT9 and JT10 hint decoders keep lists of their own.
#pragma once

#include <cstdint>

#include "jt65/hint_scheme.h"
#include "jt65/jt65_hints.h"
#include "support/fstr.h"

namespace zv::jt65 {

// ---- Acceptance rules (q the hint margin, best the best ratio) ----------

// q >= 8 or best >= 1.33: the partner's sign-off (hintdx73) and grid
// reply (hintdxgrid), a recorded CQ heard again (hintdyncq) and the
// sign-off answering a recorded roger-report or sign-off (hintdyn).
bool accept_hint_qso(float q, float best);
// The partner's CQ (hintdxcq): best >= 1.4 (the margin alone never
// accepts), and with no direction recorded (dir00) also (q + 15) best > 30.
bool accept_hint_dxcq(float q, float best, bool dir00);
// (q >= qmin or best >= 1.4) and (q + 20)(best - 1) > 6.5: the partner's
// reports and roger-reports (hintdxr, hintdxrr) and the recorded sender's
// next message (hintdyn), qmin -2; the report answering a recorded
// message (hintdyn), qmin 0.
bool accept_hint_report(float q, float best, float qmin);
// (q >= 4 or best >= 0.6) and (q + 8) best > 1.65: a listed station at
// the receive frequency (hintrxcq, hintrxgrid).
bool accept_hint_rx(float q, float best);
// A listed station anywhere in the band (hintwidecq, hintwidedx), graded
// by best and stricter after the first decoding pass.
bool accept_hint_wide(float q, float best, bool npass1);

// ---- The contact with the partner (frame-wide reference) --------------
// Each returns the best hint ratio of its list, -99 when the partner's
// call (blank or with a slash) left the list unscored.  All five lists
// share the frame-wide reference, so their ratios compare.

// Partner's sign-off: mycall hiscall RRR / RR73 / 73.
float hintdx73(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted);
// Partner's CQ with grid; directionrxf "00" none, "01" plain CQ, else the
// direction word.
float hintdxcq(const int* mrsym, const int* mr2sym, const fstr<6>& hiscall, const fstr<4>& hisgrid,
              fstr<22>& decoded, const fstr<2>& directionrxf, bool& lhinted);
// Partner's first reply: mycall hiscall hisgrid.
float hintdxgrid(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
                const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted);
// Partner's report -01..-30 and roger-report R-01..R-30.
float hintdxr(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
             fstr<22>& decoded, bool& lhinted);
float hintdxrr(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted);

// ---- Stations of CALL3.TXT (symbol-wise reference) ---------------------

// The list of hintrxgrid or hintwidedx, read from CALL3.TXT on its first
// call and kept.  One process-wide instance each is used by the
// overloads without it; tests may hold their own.
struct call3_hint_list {
  bool first = true;
  hints::hint_list<std::int8_t> list{63, 0};
};

// "CQ call grid" of the CQ table (jt65_mod10), loaded on first use.
void hintrxcq(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted);
void hintwidecq(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted, bool npass1);
// "mycall call grid", built with the mycall of the first call.
void hintrxgrid(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, fstr<22>& decoded,
                bool& lhinted);
void hintrxgrid(call3_hint_list& saved, const int* mrsym, const int* mr2sym, const fstr<6>& mycall,
                fstr<22>& decoded, bool& lhinted);
// "CQ DX call grid".
void hintwidedx(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted, bool npass1);
void hintwidedx(call3_hint_list& saved, const int* mrsym, const int* mr2sym, fstr<22>& decoded,
                bool& lhinted, bool npass1);

// Loads the CQ table of jt65_mod10 from CALL3.TXT (sets nused, msg0,
// sym2); callers call it only while jt65_mod10.first is set.
void cqcall3();
// chkftrsd, the check of a soft decode against the CQ table: jt65_hints.h.

// ---- Messages of the last intervals (frame-wide reference) -------------

// A CQ recorded two intervals ago, repeated: "CQ [direction] call grid"
// against nine dummy CQs; direction "01" is a plain CQ.
void hintdyncq(const int* mrsym, const int* mr2sym, const fstr<2>& direction,
               const fstr<6>& callsign, const fstr<4>& grid, fstr<22>& decoded, bool& lhinted);
// The next message of an exchange call1 -> call2: nlastrx is the kind of
// the recorded message (1 grid or other, 2 report, 3 roger-report, 4
// sign-off); lreply true looks for the addressee's answer, false for the
// sender's next message.
void hintdyn(const int* mrsym, const int* mr2sym, const fstr<6>& call1, const fstr<6>& call2,
             const fstr<4>& grid2, fstr<22>& decoded, bool& lhinted, bool lreply, int nlastrx);

// The candidate as the hint decoders see it: jt65_mod2.s3 and the tones.
hints::candidate_view jt65_hint_candidate(const int* mrsym, const int* mr2sym);

}  // namespace zv::jt65
