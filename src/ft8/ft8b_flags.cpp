// Tone-match flags of a candidate that only the decoding passes read: the
// reply flags (the partner's messages to the operator) and the Hound flags
// (the Fox's two-part message and its RR73 to the operator).
#include <cmath>

#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"
#include "support/fmath.h"

namespace zv::ft8 {

// Compares the strongest tone of each symbol with the tones of expected messages. The flags are
// cleared first, so every early return leaves them false.
void ft8b_call::reply_flags() {
  auto& m = ft8_mod1;
  lqsocalls = lqsoseen = lrrrseen = l73seen = lrr73seen = false;
  const float f1 = a.f1;
  const bool near_rx = std::fabs(static_cast<float>(a.nfqso) - f1) < static_cast<float>(a.nqsotol);
  const bool near_tx = std::fabs(static_cast<float>(a.nftx) - f1) < static_cast<float>(a.nqsotol);
  if (section_lqsomsgdcd() != 0 || !(near_rx || near_tx) || !m.lapmyc || m.hiscall.len_trim() <= 2)
    return;
  int n19 = 0, n22 = 0;
  for (int k = 8; k <= 29; ++k) {
    if (hard_tone(w.s8, k) != m.idtone56(1, k - 7)) continue;
    ++n22;
    if (k <= 26) ++n19;
  }
  // Seven of the first 19 data symbols must match, or four of 22; lqsocalls therefore implies
  // lqsoseen. Random tones would match about one in eight.
  lqsocalls = n19 > 6;
  lqsoseen = n22 > 3;
  if (!near_rx || (a.nqsoprogress != 3 && a.nqsoprogress != 4)) return;
  int nrrr = 0, nrr73 = 0, n73 = 0;
  for (int j = 24; j <= 58; ++j) {
    const int k = data_symbol(j), t = hard_tone(w.s8, k);
    if (t == m.idtone56(54, j)) ++nrrr;
    if (t == m.idtone56(55, j)) ++nrr73;
    if (t == m.idtone56(56, j)) ++n73;
  }
  // At most one flag is set. RR73 wins a tie with RRR, while 73 wins any tie for the top: counts
  // of 9, 9 and 5 for RRR, RR73 and 73 give lrr73seen.
  if (nrr73 > n73 && nrr73 >= nrrr)
    lrr73seen = nrr73 > 6;
  else if (nrrr > nrr73 && nrrr > n73)
    lrrrseen = nrrr > 6;
  else
    l73seen = n73 > 6;
}

void ft8b_call::hound_flags() {
  auto& m = ft8_mod1;
  lfoxspec = lfoxrr73 = false;
  nspectone = 0;
  if (!m.lhound) return;
  const float d = std::fabs(a.f1 - static_cast<float>(a.nfqso));
  // Passes offsets up to 3 Hz above a multiple of 60 Hz: d = 121 leaves 1 and goes on, d = 130
  // leaves 10 and returns.
  const float mm = modulo(d, 60.0f);
  if (!(d < 245.0f && mm < 3.0f && (a.nqsoprogress == 1 || a.nqsoprogress == 3))) return;
  int tail = 0;
  auto spec_match = [&](int k) {
    if (hard_tone(w.s8, k) != m.idtonespec(k - 7)) return;
    ++nspectone;
    if (k >= 27) ++tail;
  };
  for (int k = 18; k <= 29; ++k) spec_match(k);
  spec_match(32);
  const bool std_pair = (m.lmycallstd && m.lhiscallstd) || section_lpelmix();
  int nreply = 0;
  for (int k = 8; k <= 26; ++k) {
    const int t = hard_tone(w.s8, k);
    if (std_pair ? t == m.idtonefox73(k - 7) : (section_lmshv() && t == m.idtone56(1, k - 7))) ++nreply;
  }
  if (hard_tone(w.s8, 32) == m.idtone56(1, 25)) ++nreply;
  const float r = nreply == 0 ? 1.0f : static_cast<float>(nreply);
  // Compares match rates, nspectone out of 13 against nreply out of 20. Three against four gives
  // 60/52 and sets the flag; three against five gives 60/65 and does not.
  lfoxspec = nspectone > 2 && 20.0f * static_cast<float>(nspectone) / (13.0f * r) > 1.0f;
  if (a.nqsoprogress == 1) return;
  int nfull = 0, nlate = 0;
  for (int j = 1; j <= 58; ++j) {
    if (hard_tone(w.s8, data_symbol(j)) != m.idtonefox73(j)) continue;
    ++nfull;
    if (j >= 11) ++nlate;
  }
  if (std_pair || section_lmshv()) {
    // Over 30 matches of 58 settle it as RR73 and withdraw lfoxspec.
    if (nfull > 30) {
      lfoxspec = false;
      lfoxrr73 = true;
    } else if (std_pair) {
      // Again a comparison of rates, nlate of 48 against tail of 4, hence the 12; below, 58/4
      // gives 14.5. Testing tail == 0 first avoids a division by zero.
      lfoxrr73 = nlate > 10 && (tail == 0 || static_cast<float>(nlate) / (12.0f * tail) > 1.0f);
    } else {
      lfoxrr73 = nfull > 10 && (tail == 0 || static_cast<float>(nfull) / (14.5f * tail) > 1.0f);
    }
  }
}

}  // namespace zv::ft8
