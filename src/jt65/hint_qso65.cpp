// The hint decoders of the contact with the partner: sign-off, CQ, grid
// reply, report and roger-report, each against its partner messages and
// (sign-off, CQ, grid) built-in competitors with dummy calls.
#include <cstdio>
#include <string>

#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"
#include "jt65/short_hint_list.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {
namespace {

// The partner messages can only be built from a plain call.
bool has_slash(const fstr<6>& call) { return call.index("/") > 0; }

// Keeps the leading zero of a report, so 7 gives "07" and prefix "R-" makes it "R-07".
std::string two_digits(int k) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", k);
  return buf;
}

// Returns the best ratio even when the rule or the dummy test refuses the message. The partner
// lists are compared by this ratio, so a refused list can still outrank an accepted one.
float score_qso(short_hint_list& saved, const int* mrsym, const int* mr2sym,
                std::string_view dummy_prefix, fstr<22>& decoded, bool& lhinted,
                bool (*rule)(float, float)) {
  return hints::score_hints(jt65_hint_candidate(mrsym, mr2sym), hints::reference_form::frame_wide,
                     saved.list.view(), dummy_prefix, rule, decoded, lhinted,
                     jt65_mod2.correct_hint.data()).best;
}

// The list holds the 30 reports 01 to 30 and no dummies, so the other reports are the only
// competitors. With a best ratio of 1.5 and a runner-up of 1.3 the margin is 100 (1.5 - 1.456) =
// 4.4, and the product 24.4 * 0.5 = 12.2 passes the limit of 6.5.
float score_reports(short_hint_list& saved, const int* mrsym, const int* mr2sym,
                   const fstr<6>& mycall, const fstr<6>& hiscall, std::string_view prefix,
                   fstr<22>& decoded, bool& lhinted) {
  if (saved.partner_changed(hiscall))
    for (int k = 1; k <= 30; ++k)
      saved.set(k, join_hint_text({mycall, " ", hiscall, " ", prefix, two_digits(k)}));
  return score_qso(saved, mrsym, mr2sym, "", decoded, lhinted,
                   [](float q, float best) { return accept_hint_report(q, best, -2.0f); });
}

}  // namespace

float hintdx73(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted) {
  static short_hint_list saved(10);
  lhinted = false;
  // kNoRatio lies below every real ratio, so a list that was not scored cannot win the comparison
  // between partner lists. The text in decoded is left untouched on this path.
  if (hiscall.is_blank() || has_slash(hiscall)) return hints::kNoRatio;
  if (saved.dummies_pending())
    for (int k = 4; k <= 10; ++k) saved.set(k, join_hint_text({"UF0XYZ W9XYZ EN3", std::to_string(k - 1)}));
  // The three sign-offs fill positions 1 to 3, ahead of the dummies with grids EN33 to EN39 in
  // positions 4 to 10. Only a new partner call costs a fresh encoding.
  if (saved.partner_changed(hiscall)) {
    saved.set(1, join_hint_text({mycall, " ", hiscall, " RRR"}));
    saved.set(2, join_hint_text({mycall, " ", hiscall, " RR73"}));
    saved.set(3, join_hint_text({mycall, " ", hiscall, " 73"}));
  }
  return score_qso(saved, mrsym, mr2sym, "UF0XYZ", decoded, lhinted, accept_hint_qso);
}

float hintdxcq(const int* mrsym, const int* mr2sym, const fstr<6>& hiscall, const fstr<4>& hisgrid,
              fstr<22>& decoded, const fstr<2>& directionrxf, bool& lhinted) {
  static short_hint_list saved(9);
  lhinted = false;
  if (has_slash(hiscall)) return hints::kNoRatio;
  if (saved.dummies_pending())
    for (int k = 2; k <= 9; ++k) saved.set(k, join_hint_text({"CQ UF0XYZ KO8", std::to_string(k - 1)}));
  if (saved.partner_changed(hiscall)) {
    // "00" stands for no direction heard and "01" also gives a plain CQ; any other value becomes a
    // word of the message, so "DX" gives "CQ DX" before the call.
    if (directionrxf == "00" || directionrxf == "01")
      saved.set(1, join_hint_text({"CQ ", hiscall, " ", hisgrid}));
    else
      saved.set(1, join_hint_text({"CQ ", directionrxf, " ", hiscall, " ", hisgrid}));
  }
  // The scoring scheme hands a rule only the margin and the ratio, so the lambda carries this flag
  // along. Without a direction the product test applies too: at a ratio of 1.5 the margin must
  // exceed 5, since (5 + 15) * 1.5 is just 30.
  const bool dir00 = directionrxf == "00";
  return hints::score_hints(jt65_hint_candidate(mrsym, mr2sym), hints::reference_form::frame_wide,
                            saved.list.view(), "CQ UF0XYZ",
                            [dir00](float q, float best) { return accept_hint_dxcq(q, best, dir00); },
                            decoded, lhinted, jt65_mod2.correct_hint.data())
      .best;
}

float hintdxgrid(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
                const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted) {
  static short_hint_list saved(10);
  lhinted = false;
  if (has_slash(hiscall)) return hints::kNoRatio;
  // One real message stands against nine dummies, with grids EN31 to EN39.
  if (saved.dummies_pending())
    for (int k = 2; k <= 10; ++k) saved.set(k, join_hint_text({"UF0XYZ W9XYZ EN3", std::to_string(k - 1)}));
  if (saved.partner_changed(hiscall)) saved.set(1, join_hint_text({mycall, " ", hiscall, " ", hisgrid}));
  return score_qso(saved, mrsym, mr2sym, "UF0XYZ", decoded, lhinted, accept_hint_qso);
}

float hintdxr(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
             fstr<22>& decoded, bool& lhinted) {
  static short_hint_list saved(30);
  lhinted = false;
  if (has_slash(hiscall)) return hints::kNoRatio;
  return score_reports(saved, mrsym, mr2sym, mycall, hiscall, "-", decoded, lhinted);
}

float hintdxrr(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted) {
  // This list must stay separate from the one in hintdxr: score_reports rebuilds only when the
  // partner call changes, so a shared list would keep the other decoder's prefix.
  static short_hint_list saved(30);
  lhinted = false;
  if (has_slash(hiscall)) return hints::kNoRatio;
  return score_reports(saved, mrsym, mr2sym, mycall, hiscall, "R-", decoded, lhinted);
}

}  // namespace zv::jt65
