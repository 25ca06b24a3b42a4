// When a further FT4 decoding round is worth running.  Each round after
// the first looks again at audio from which the previous rounds' decodes
// were subtracted, so it can only find something new when the round
// before it recorded something.
//
// Thread rules: none (a pure function).
#pragma once

namespace zv::ft4 {

// Round iround (1..3) of one decoder call runs when: round 1 always;
// round 2 when round 1 recorded a message (nrecorded > 0); round 3 when
// round 2 recorded more (nrecorded > nrecorded_before_round2, the count
// at the start of round 2).  Duplicates are not recorded.
inline bool ft4_round_runs(int iround, int nrecorded, int nrecorded_before_round2) {
  if (iround == 2) return nrecorded > 0;
  if (iround == 3) return nrecorded > nrecorded_before_round2;
  return true;
}

}  // namespace zv::ft4
