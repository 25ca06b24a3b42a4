// The hint decoders fed by the decode history: a CQ heard two intervals
// ago, and the next message of an exchange heard in the last two.
#include <string>

#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"
#include "jt65/short_hint_list.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {
namespace {

// Pads to two digits: with head "-", 3 gives "-03" and 12 gives "-12".
std::string report_text(std::string_view head, int k) {
  return std::string(head) + (k < 10 ? "0" : "") + std::to_string(k);
}

// A decoy grid won: "HQ0" starting in one of the columns 9 to 15.
bool decoy_grid(const fstr<22>& text) {
  // The text starts with both calls, a blank after each, so two calls of three characters put the
  // grid in column 9 and two of six put it in column 15.
  for (int col = 9; col <= 15; ++col)
    if (text.sub(col, col + 2) == "HQ0") return true;
  return false;
}

}  // namespace

void hintdyncq(const int* mrsym, const int* mr2sym, const fstr<2>& direction,
               const fstr<6>& callsign, const fstr<4>& grid, fstr<22>& decoded, bool& lhinted) {
  // Position 1 holds the heard CQ; positions 2 to 10 hold the dummies with grids KO81 to KO89,
  // which stay encoded between calls.
  static short_hint_list saved(10);
  lhinted = false;
  if (saved.dummies_pending())
    for (int k = 2; k <= 10; ++k) saved.set(k, join_hint_text({"CQ UF0XYZ KO8", std::to_string(k - 1)}));
  if (saved.partner_changed(callsign)) {
    if (direction == "01")
      saved.set(1, join_hint_text({"CQ ", callsign, " ", grid}));
    else
      saved.set(1, join_hint_text({"CQ ", direction, " ", callsign, " ", grid}));
  }
  hints::score_hints(jt65_hint_candidate(mrsym, mr2sym), hints::reference_form::frame_wide,
                     saved.list.view(), "CQ UF0XYZ", accept_hint_qso, decoded, lhinted,
                     jt65_mod2.correct_hint.data());
}

void hintdyn(const int* mrsym, const int* mr2sym, const fstr<6>& call1, const fstr<6>& call2,
             const fstr<4>& grid2, fstr<22>& decoded, bool& lhinted, bool lreply, int nlastrx) {
  // The early returns below leave decoded as it was, so a caller must look at lhinted before using
  // the text.
  lhinted = false;
  if (nlastrx < 1 || nlastrx > 4) return;
  if (call1.index("/") > 0 || call2.index("/") > 0) return;
  if (!lreply && nlastrx == 4) return;

  // The tails that can follow the recorded message, in list order.
  std::vector<std::string> tails;
  const auto reports = [&tails](std::string_view head) {
    for (int k = 1; k <= 30; ++k) tails.push_back(report_text(head, k));
  };
  const auto signoffs = [&tails] {
    for (const char* t : {"RRR", "73", "RR73"}) tails.emplace_back(t);
  };
  if (lreply) {
    if (nlastrx == 1) reports("-");
    if (nlastrx == 2) reports("R-");
    if (nlastrx >= 3) {
      signoffs();
      for (int d = 3; d <= 9; ++d) tails.push_back("");  // dummy positions 4..10
    }
  } else if (nlastrx == 1) {
    tails.emplace_back(grid2);
    reports("R-");
    tails.emplace_back("HQ02");
    tails.emplace_back("HQ03");
  } else {
    reports(nlastrx == 2 ? "-" : "R-");
    signoffs();
  }

  hints::hint_list<int> list(63, static_cast<int>(tails.size()));
  const std::string head = cat({call1.trimmed(), " ", call2.trimmed(), " "});
  for (int k = 1; k <= list.size(); ++k) {
    // The empty tails only bring the list to ten entries; positions 4 to 10 become dummies with
    // grids EN33 to EN39 here, so a bare pair of calls is not scored.
    const bool dummy = lreply && nlastrx >= 3 && k >= 4;
    fstr<22> text = dummy ? join_hint_text({"UF0XYZ W9XYZ EN3", std::to_string(k - 1)})
                          : join_hint_text({head, tails[static_cast<std::size_t>(k - 1)]});
    // Encoding comes before the copy because it normalises text in place, and the stored text must
    // be the one the tones stand for.
    list.set_usable(k, encode_hint65(text, list.tones(k)));
    list.text(k) = text;
  }

  const hints::candidate_view c = jt65_hint_candidate(mrsym, mr2sym);
  // Ranking and verdict are separate steps here because acceptance also looks at the winning text,
  // which score_hints does not pass to its rule.
  const hints::hint_ranking r = hints::rank_hints(c, hints::reference_form::frame_wide, list.view());
  const float q = hints::hint_margin(r);
  bool accepted;
  // A report in a reply needs a ratio of 1.4 once its margin falls below 0; the last branch allows
  // margins down to -2 before asking for that.
  if (lreply && nlastrx <= 2)
    accepted = accept_hint_report(q, r.best, 0.0f);
  else if (lreply)
    accepted = r.text.sub(1, 6) != "UF0XYZ" && accept_hint_qso(q, r.best);
  else
    accepted = !decoy_grid(r.text) && accept_hint_report(q, r.best, -2.0f);
  hints::hint_verdict(r, accepted, list.view(), 63, decoded, lhinted, jt65_mod2.correct_hint.data());
}

}  // namespace zv::jt65
