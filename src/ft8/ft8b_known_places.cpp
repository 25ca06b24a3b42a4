// The places where the candidate decoder tries its known-message decoders:
// the previous-period shortcut, the partner attempts, the follow-up
// attempt, and the hit actions they share with the fallbacks of the
// decoding passes.
#include <cmath>
#include <mutex>

#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"
#include "validate/validate.h"

namespace zv::ft8 {

namespace {

ft8_spectra roots_of(const ft8_spectra& s) {
  ft8_spectra r;
  for (long i = 0; i < ft8_spectra::size(); ++i) r.data()[i] = std::sqrt(s.data()[i]);
  return r;
}

}  // namespace

void ft8b_call::follow_up_hit() {
  auto& list = a.leven ? ft8_mod1.evencopy : ft8_mod1.oddcopy;
  if ((a.leven || a.lodd) && imatch >= 1 && imatch <= kNmsgHistory) list(imatch).flag = 0;
  a.i3 = 1;
  a.n3 = 1;
  a.iaptype = 0;
  a.nbadcrc = 0;
  lc77 = false;
}

void ft8b_call::partner_hit() {
  if (a.msg37.index("<") > 0) {
    a.lbraces = true;
    delbraces(a.msg37, 8);
  }
  a.nbadcrc = 0;
  a.lqsodone = true;
  a.i3 = 1;
  a.n3 = 1;
  lc77 = false;
}

step ft8b_call::previous_period_shortcut() {
  ft8sd1(w.s8, itone, msgd, a.msg37, a.lsd, lcq);
  if (!a.lsd) ft8sd1(w.s8eq, itone, msgd, a.msg37, a.lsd, lcq);
  if (!a.lsd) return step::go_on;
  follow_up_hit();
  return step::decoded;
}

// The cascade of partner-decoder calls, cheap spectra first; deeper
// decoding and later outer passes add the matched-filter variants.
// need_dt_match: on outer passes 1 and 2 the fallback runs only when the
// candidate's time agrees with the partner's last message.
bool ft8b_call::partner_cascade(bool roots, bool need_dt_match) {
  const int ip = a.ipass;
  if (need_dt_match && ip <= 2) {
    const lastrxmsg_struct last = section_lastrxmsg();
    if (!(std::fabs(last.dt - (a.xdt - 0.5f)) < 0.1f)) return false;
  }
  const ft8_spectra* list[4] = {&w.s8, &w.s8eq, &w.s8half, &w.s8full};
  int n;
  if (a.nft8depth == 1)
    n = ip == 1 ? 1 : ip == 2 ? 2 : 3;
  else
    n = ip == 1 ? 2 : ip == 2 ? 3 : 4;
  // Square roots compress the noise, so noise ratios sit close to a real
  // signal's.  Only the strict depth-1 rules, late in the outer passes,
  // can afford them; at depth 2 and 3 they let noise through as replies.
  const bool use_roots = roots && a.nft8depth == 1 && ip > 2;
  for (int i = 0; i < n; ++i) {
    if (use_roots) {
      const ft8_spectra r = roots_of(*list[i]);
      ft8s(r, ftsratio, itone, a.msg37, a.lft8s, a.nft8depth, a.lhintoff);
    } else {
      ft8s(*list[i], ftsratio, itone, a.msg37, a.lft8s, a.nft8depth, a.lhintoff);
    }
    if (a.lft8s) return true;
  }
  return false;
}

step ft8b_call::partner_attempt() {
  auto& m = ft8_mod1;
  if (section_lqsomsgdcd() != 0 || !(m.lmycallstd || m.lhiscallstd) || a.lqsodone ||
      !(dfqso < 2.0f))
    return step::failed;
  if (lspecial) ftsratio = 0.0f;
  if (!partner_cascade(true, false)) return step::failed;
  partner_hit();
  return step::decoded;
}

step ft8b_call::follow_up_attempt() {
  // tonesd has run; in sensitive mode the spectra are fresh ones of the
  // restored baseband, otherwise those of attempt 1.
  if (lsens) {
    ft8sd1(w.s8, itone, msgd, a.msg37, a.lsd, lcq);
    if (!a.lsd) ft8sd1(w.s8eq, itone, msgd, a.msg37, a.lsd, lcq);
  }
  for (const ft8_spectra* s : {&w.s8, &w.s8eq}) {
    if (a.lsd) break;
    if (lcq)
      ft8mfcq(*s, itone, msgd, a.msg37, a.lsd);
    else
      ft8mf1(*s, itone, msgd, a.msg37, a.lsd);
  }
  if (!a.lsd) return step::rejected;
  follow_up_hit();
  return step::decoded;
}

}  // namespace zv::ft8
