// The hints fed by the decode history: a recorded CQ repeated, and the
// next message of a recorded exchange, on candidates from sent tones.
#include <gtest/gtest.h>

#include "hint_spectra.h"
#include "jt65/jt65_hint_decoders.h"

namespace zv::jt65 {
namespace {

using test::make_candidate;

// Feeds recorded calls and grids to hintdyncq and hintdyn together with candidates built from
// chosen tones, and checks which text, if any, comes back. When a dummy message fits best, both
// answer with a blank text and no hint, whereas hintdyn leaves the text alone for a record it
// refuses. In the first test the order of calls matters, since the EN38 call depends on the EN37
// call before it.
TEST(DynamicHints, RecordedCqWithItsDirectionKeyedOnTheCall) {
  const unsigned seed = 61;
  fstr<22> decoded;
  bool lhinted = false;
  const test::hint_candidate dx = make_candidate("CQ DX W9XYZ EN37", 2.0f, seed);
  hintdyncq(dx.mrsym, dx.mr2sym, "DX", "W9XYZ", "EN37", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "CQ DX W9XYZ EN37");
  // The same call with another grid is scored with the first text.
  const test::hint_candidate moved = make_candidate("CQ DX W9XYZ EN38", 2.0f, seed);
  // Only the new grid's text is ruled out here; whether the old text is accepted is left open, so
  // lhinted goes unchecked.
  hintdyncq(moved.mrsym, moved.mr2sym, "DX", "W9XYZ", "EN38", decoded, lhinted);
  EXPECT_FALSE(decoded == "CQ DX W9XYZ EN38") << "seed " << seed;
  // A plain CQ of another call.
  const test::hint_candidate plain = make_candidate("CQ G4XRT IO91", 2.0f, seed);
  // With "01" as direction the expected text has no word between CQ and the call, unlike "DX"
  // above.
  hintdyncq(plain.mrsym, plain.mr2sym, "01", "G4XRT", "IO91", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "CQ G4XRT IO91");
  // A dummy CQ that wins yields nothing.
  const test::hint_candidate dummy = make_candidate("CQ UF0XYZ KO85", 4.0f, seed);
  // The record is the same as in the previous call and only the tones differ. That call left
  // lhinted true and decoded filled, so the checks below prove that both are reset.
  hintdyncq(dummy.mrsym, dummy.mr2sym, "01", "G4XRT", "IO91", decoded, lhinted);
  EXPECT_FALSE(lhinted);
  EXPECT_TRUE(decoded.is_blank());
}

TEST(DynamicHints, NextMessageOfARecordedExchange) {
  // A report sent by ZZ1ZZZ to AA1AAA: "AA1AAA ZZ1ZZZ -10", nlastrx 2.
  struct {
    const char* what;
    const char* sent;
    // call1 is the station addressed and call2 the sender of the expected message, whichever way
    // lreply points; the roger-report row therefore swaps the two calls of the recorded report.
    const char* call1;
    const char* call2;
    // HQ01 stands for a record without a grid: sending it back yields nothing, while EN37 sent on
    // a recorded EN37 is accepted.
    const char* grid2;
    // True expects the other station's answer to the recorded message, false the same sender
    // repeating it or moving on.
    bool lreply;
    // Kind of the recorded message: in these rows 1 is a grid, 2 a report and 3 a roger-report.
    int nlastrx;
    const char* want;  // blank: nothing accepted
  } cases[] = {
      {"two intervals old: the sender's sign-off", "AA1AAA ZZ1ZZZ RR73", "AA1AAA", "ZZ1ZZZ", "HQ01", false, 2, "AA1AAA ZZ1ZZZ RR73"},
      {"two intervals old: the report again", "AA1AAA ZZ1ZZZ -10", "AA1AAA", "ZZ1ZZZ", "HQ01", false, 2, "AA1AAA ZZ1ZZZ -10"},
      {"one interval old: the roger-report answer", "ZZ1ZZZ AA1AAA R-12", "ZZ1ZZZ", "AA1AAA", "HQ01", true, 2, "ZZ1ZZZ AA1AAA R-12"},
      {"answer to a grid: a report", "K1ABC W9XYZ -07", "K1ABC", "W9XYZ", "EN37", true, 1, "K1ABC W9XYZ -07"},
      {"answer to a roger-report: RRR", "K1ABC W9XYZ RRR", "K1ABC", "W9XYZ", "EN37", true, 3, "K1ABC W9XYZ RRR"},
      {"sender's grid again", "W9XYZ K1ABC EN37", "W9XYZ", "K1ABC", "EN37", false, 1, "W9XYZ K1ABC EN37"},
      {"decoy grid HQ02 wins", "W9XYZ K1ABC HQ02", "W9XYZ", "K1ABC", "EN37", false, 1, ""},
      {"no grid recorded: HQ01 wins", "W9XYZ K1ABC HQ01", "W9XYZ", "K1ABC", "HQ01", false, 1, ""},
      {"dummy sign-off wins", "UF0XYZ W9XYZ EN35", "K1ABC", "W9XYZ", "EN37", true, 4, ""},
  };
  for (const auto& t : cases) {
    const unsigned seed = 71;
    const test::hint_candidate c = make_candidate(t.sent, 2.5f, seed);
    // Starting from "junk" shows that the rows with a blank want have their text cleared, not
    // merely left unset.
    fstr<22> decoded = "junk";
    bool lhinted = false;
    hintdyn(c.mrsym, c.mr2sym, t.call1, t.call2, t.grid2, decoded, lhinted, t.lreply, t.nlastrx);
    EXPECT_EQ(lhinted, *t.want != '\0') << t.what << " seed " << seed;
    EXPECT_EQ(decoded, t.want) << t.what;
  }
}

// The tones are a strong RRR that would suit the record, so the refusal comes from the arguments
// alone: kind 4 without lreply, kinds 0 and 5, or a slash anywhere in either call. The slash rows
// use kind 4 with lreply, which the exchange test above shows is scored.
TEST(DynamicHints, RefusedRecordsLeaveTheText) {
  const test::hint_candidate c = make_candidate("K1ABC W9XYZ RRR", 3.0f, 81);
  struct {
    const char* call1;
    const char* call2;
    bool lreply;
    int nlastrx;
  } cases[] = {{"K1ABC", "W9XYZ", false, 4}, {"K1ABC", "W9XYZ", true, 0}, {"K1ABC", "W9XYZ", true, 5},
               {"K1/ABC", "W9XYZ", true, 4}, {"K1ABC", "W9XYZ/", true, 4}};
  for (const auto& t : cases) {
    fstr<22> decoded = "untouched";
    // Starts true so that the false expected below must have been written by hintdyn.
    bool lhinted = true;
    hintdyn(c.mrsym, c.mr2sym, t.call1, t.call2, "EN37", decoded, lhinted, t.lreply, t.nlastrx);
    EXPECT_FALSE(lhinted) << t.call1 << " " << t.call2 << " " << t.nlastrx;
    EXPECT_EQ(decoded, "untouched") << t.call1 << " " << t.call2 << " " << t.nlastrx;
  }
}

}  // namespace
}  // namespace zv::jt65
