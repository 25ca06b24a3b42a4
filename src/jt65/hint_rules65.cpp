// Acceptance rules of the JT65 hint decoders.  Every rule is written as
// comparisons that must hold, so a margin or ratio that is not a number
// is never accepted.
#include "jt65/jt65_hint_decoders.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {

bool accept_hint_qso(float q, float best) { return q >= 8.0f || best >= 1.33f; }

// The partner's CQ list holds eight competitors with dummy calls, and on
// noise its best ratio stands alone often enough to pass on the margin:
// at the receive frequency, with a contact in progress, noise showed the
// partner's CQ in 3 of 1,600 periods, each with a best ratio of 1.32-1.34
// (margin 12-16), while his CQ scores 1.6 at -30 dB and 1.9-2.2 at -28 dB.
// So his CQ needs a best ratio of at least 1.4 whatever its margin: with
// the QSO rule's own "margin 8 or ratio 1.33" this leaves best >= 1.4 as
// the whole test (a margin alone never accepts), and with no direction
// heard the product test below on top.
bool accept_hint_dxcq(float q, float best, bool dir00) {
  if (!(best >= 1.4f)) return false;
  return !dir00 || (q + 15.0f) * best > 30.0f;
}

bool accept_hint_report(float q, float best, float qmin) {
  return (q >= qmin || best >= 1.4f) && (q + 20.0f) * (best - 1.0f) > 6.5f;
}

// Against a full list (tens of thousands of messages) pure noise gives a
// positive margin for about one candidate in 120 and margins past 5 for
// about one in 50,000, while listed stations found at the receive
// frequency mostly clear 4 from -28 dB up; a margin of 0 would show a
// listed call out of noise every few hundred periods.
bool accept_hint_rx(float q, float best) {
  return (q >= 4.0f || best >= 0.6f) && (q + 8.0f) * best > 1.65f;
}

bool accept_hint_wide(float q, float best, bool npass1) {
  if (q < 5.6f && best < 0.69f) return false;
  const float p = (q + 8.0f) * best;
  if (npass1 || best <= 0.7f) {
    const float pmin = npass1 ? 7.9f : 9.6f;
    return p > pmin && (best > 0.63f || p > 10.5f);
  }
  if (best <= 0.8f) return p >= 12.0f;
  if (best <= 0.9f) return p >= 20.0f;
  return p >= 30.0f;
}

hints::candidate_view jt65_hint_candidate(const int* mrsym, const int* mr2sym) {
  return {jt65_mod2.s3.data(), 64, 63, mrsym, mr2sym};
}

}  // namespace zv::jt65
