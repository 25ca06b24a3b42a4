// The hints over CALL3.TXT: the CQ table with its check of soft decodes,
// and the call-list hint decoders, on candidates built from sent tones.
#include <gtest/gtest.h>

#include <string>

#include "call3_test_dir.h"
#include "hint_spectra.h"
#include "jt65/jt65_hint_decoders.h"
#include "state/jt65_mod10.h"

namespace zv::jt65 {
namespace {

using test::make_candidate;

// n distinct list lines "K<d><abc>,<grid>,", after the given head lines.
std::string call3_lines(int n, const std::string& head = "") {
  std::string s = head;
  for (int i = 0; i < n; ++i) {
    const int k = i + 1;  // never K0AAA, which the tests add themselves
    s += "K" + std::to_string(k % 10) + char('A' + (k / 10) % 26) + char('A' + (k / 260) % 26) +
         char('A' + (k / 6760) % 26) + "," + char('A' + i % 18) + char('A' + (i / 18) % 18) +
         std::to_string(i % 10) + std::to_string((i / 10) % 10) + ",\n";
  }
  return s;
}

void reset_cq_table() {
  jt65_mod10.first = true;
  jt65_mod10.nused = 0;
}

TEST(CqTable, LoadsNormalisedTextsOnce) {
  test::call3_dir dir;
  reset_cq_table();
  dir.write("// calls\nw9xyz,en37,\nK1/W9XYZ,FN42,\nG4XRT,IO91LK,\nZZZZ\nN0QQ,EM48,\n");
  cqcall3();
  EXPECT_FALSE(jt65_mod10.first);
  ASSERT_EQ(jt65_mod10.nused, 3);
  EXPECT_EQ(jt65_mod10.msg0(1), "CQ W9XYZ EN37");
  EXPECT_EQ(jt65_mod10.msg0(2), "CQ K1/W9X FN42");
  EXPECT_EQ(jt65_mod10.msg0(3), "CQ G4XRT IO91");
  int tones[63];
  test::sent_tones("CQ W9XYZ EN37", tones);
  for (int j = 1; j <= 63; ++j) ASSERT_EQ(jt65_mod10.sym2(j, 1), tones[j - 1]);
}

TEST(CqTable, CqOfAListedStationIsFound) {
  test::call3_dir dir;
  reset_cq_table();
  dir.write(call3_lines(200, "W9XYZ,EN37,\n"));
  const unsigned seed = 31;
  const test::hint_candidate c = make_candidate("CQ W9XYZ EN37", 2.0f, seed);
  fstr<22> decoded;
  bool lhinted = false;
  hintrxcq(c.mrsym, c.mr2sym, decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "CQ W9XYZ EN37");
  lhinted = false;
  hintwidecq(c.mrsym, c.mr2sym, decoded, lhinted, true);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  int tones[63];
  test::sent_tones("CQ W9XYZ EN37", tones);
  for (int j = 1; j <= 63; ++j) ASSERT_EQ(jt65_mod2.correct_hint(j), tones[j - 1]);

  // Noise and an unlisted station's CQ: rarely anything (the wide rule is
  // lenient on a short list).
  int hits = 0;
  for (unsigned s = 1; s <= 100; ++s) {
    for (const auto& n : {make_candidate(static_cast<const int*>(nullptr), 0.0f, s),
                          make_candidate("CQ G4XRT IO91", 2.0f, s)}) {
      hintrxcq(n.mrsym, n.mr2sym, decoded, lhinted);
      hits += lhinted ? 1 : 0;
      hintwidecq(n.mrsym, n.mr2sym, decoded, lhinted, true);
      hits += lhinted ? 1 : 0;
    }
  }
  std::printf("CQ table hints on noise and an unlisted CQ, seeds 1..100: %d of 400 accepted\n", hits);
  EXPECT_LE(hits, 400 / 12) << "seeds 1..100";
}

TEST(CqTable, EmptyTableScoresNothingAndLeavesTheText) {
  test::call3_dir dir;
  reset_cq_table();
  const test::hint_candidate c = make_candidate("CQ W9XYZ EN37", 3.0f, 5);
  fstr<22> decoded = "untouched";
  bool lhinted = true;
  ::testing::internal::CaptureStdout();
  hintrxcq(c.mrsym, c.mr2sym, decoded, lhinted);
  hintwidecq(c.mrsym, c.mr2sym, decoded, lhinted, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " copy CALL3.TXT file to log directory\n");
  EXPECT_FALSE(lhinted);
  EXPECT_EQ(decoded, "untouched");
}

TEST(CqTable, SoftDecodeCheckNeedsAFullishTableAndStrictlyBetterFit) {
  test::call3_dir dir;
  const unsigned seed = 41;
  struct {
    int nlines;
    const char* sent;
    const char* decoded;
    bool want;
  } cases[] = {
      {4999, "K1ABC W9XYZ -15", "K1ABC W9XYZ -15", false},  // below 5,000 entries: no check
      {5000, "K1ABC W9XYZ -15", "K1ABC W9XYZ -15", true},   // fits better than every CQ
      {5000, "K1ABC W9XYZ -15", "K1ABC W9XYZ -16", false},  // a wrong decode fits worse
      {5000, "CQ K0AAA FN42", "CQ K0AAA FN42", true},       // ties its own table entry, same text
      {5000, "CQ K0AAA FN42", "CQ  K0AAA FN42", false},     // ties it with another text
      {35000, "K1ABC W9XYZ -15", "K1ABC W9XYZ -15", true},  // full table: scratch slot past it
  };
  for (const auto& t : cases) {
    dir.write(call3_lines(t.nlines - 1, "K0AAA,FN42,\n"));
    reset_cq_table();
    bool lbestfit = false;
    const test::hint_candidate c = make_candidate(t.sent, 2.0f, seed);
    chkftrsd(c.mrsym, c.mr2sym, t.decoded, lbestfit);
    EXPECT_EQ(jt65_mod10.nused, t.nlines);
    EXPECT_EQ(lbestfit, t.want) << t.nlines << " '" << t.decoded << "' seed " << seed;
  }
}

TEST(CallListHints, ReplyAndCqDxOfListedStations) {
  test::call3_dir dir;
  dir.write(call3_lines(300, "W9X,EN37,\nG4XRT,IO91,\n"));
  const unsigned seed = 51;
  fstr<22> decoded;
  bool lhinted = false;

  // Three-character calls: fmtmsg closes only five blanks, so one doubled
  // blank stays before the grid, in the list and in the decode.
  call3_hint_list rxgrid;
  const test::hint_candidate reply = make_candidate("K1A W9X EN37", 2.0f, seed);
  hintrxgrid(rxgrid, reply.mrsym, reply.mr2sym, "K1A", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "K1A W9X  EN37");
  // Built with the first own call: a later one does not change it.
  hintrxgrid(rxgrid, reply.mrsym, reply.mr2sym, "K2B", decoded, lhinted);
  EXPECT_EQ(decoded, "K1A W9X  EN37");

  call3_hint_list widedx;
  const test::hint_candidate cqdx = make_candidate("CQ DX G4XRT IO91", 2.0f, seed);
  hintwidedx(widedx, cqdx.mrsym, cqdx.mr2sym, decoded, lhinted, false);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "CQ DX G4XRT IO91");
}

// A full list on noise: the best of tens of thousands of messages clears
// the runner-up now and then by chance, which must not show a listed
// station at the receive frequency.
TEST(CallListHints, FullListFindsNoStationInNoise) {
  test::call3_dir dir;
  reset_cq_table();
  dir.write(call3_lines(35000));
  call3_hint_list rxgrid;
  fstr<22> decoded;
  bool lhinted = false;
  constexpr unsigned kFirstSeed = 5000, kCandidates = 300;
  int hits = 0;
  for (unsigned s = kFirstSeed; s < kFirstSeed + kCandidates; ++s) {
    const test::hint_candidate n = make_candidate(static_cast<const int*>(nullptr), 0.0f, s);
    hintrxcq(n.mrsym, n.mr2sym, decoded, lhinted);
    hits += lhinted ? 1 : 0;
    hintrxgrid(rxgrid, n.mrsym, n.mr2sym, "K9ABC", decoded, lhinted);
    hits += lhinted ? 1 : 0;
  }
  std::printf("receive-frequency list hints on noise, seeds %u..%u: %d accepted\n", kFirstSeed,
              kFirstSeed + kCandidates - 1, hits);
  EXPECT_EQ(hits, 0);
}

TEST(CallListHints, MissingListNoticeOnceThenBlankAnswers) {
  test::call3_dir dir;
  const test::hint_candidate c = make_candidate("K1A W9X EN37", 3.0f, 3);
  for (int member = 0; member < 2; ++member) {
    call3_hint_list saved;
    fstr<22> decoded = "untouched";
    bool lhinted = true;
    const auto run = [&] {
      if (member == 0)
        hintrxgrid(saved, c.mrsym, c.mr2sym, "K1A", decoded, lhinted);
      else
        hintwidedx(saved, c.mrsym, c.mr2sym, decoded, lhinted, true);
    };
    ::testing::internal::CaptureStdout();
    run();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), " copy CALL3.TXT file to log directory\n");
    EXPECT_TRUE(lhinted) << member;  // the first call returns as it came
    EXPECT_EQ(decoded, "untouched") << member;
    ::testing::internal::CaptureStdout();
    run();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(lhinted) << member;
    EXPECT_TRUE(decoded.is_blank()) << member;
  }
}

}  // namespace
}  // namespace zv::jt65
