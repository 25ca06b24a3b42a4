// Follow-up decoders: which messages each one tests for a heard message,
// the stage thresholds at their edges (spectra crafted to give exact
// match counts), and round trips through noisy spectra.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ft8/ft8_known.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::crafted_spectra;
using ft8test::tones_of;

struct outcome {
  bool lsd = false;
  fstr<37> msg37 = "untouched";
};

outcome run_sd1(const ft8_spectra& s8, const std::string& heard, bool lcq = false) {
  outcome o;
  ft8_tones itone;
  ft8sd1(s8, itone, fstr<37>(heard), o.msg37, o.lsd, lcq);
  return o;
}

outcome run_sd(const ft8_spectra& s8, const std::string& heard, float ftsratio = 2.0f, bool lcq = false) {
  outcome o;
  ft8_tones itone;
  ft8sd(s8, ftsratio, itone, fstr<37>(heard), o.msg37, o.lsd, lcq);
  return o;
}

class FollowUp : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::init_tables();
    ft8_mod1.mycall = "K1ABC";
  }
};

// Clean spectra of what is sent, tested against what was heard.
TEST_F(FollowUp, WhichMessagesEachDecoderTests) {
  const struct {
    const char* heard;
    const char* sent;
    bool lcq;
    const char* sd1;  // ft8sd1's result, "" for none
    const char* sd;   // ft8sd's result
  } cases[] = {
      // A sign-off or a grid is tested as a repeat by ft8sd1 only.
      {"AA1AAA W9XYZ RR73", "AA1AAA W9XYZ RR73", false, "AA1AAA W9XYZ RR73", ""},
      {"AA1AAA W9XYZ FN42", "AA1AAA W9XYZ FN42", false, "AA1AAA W9XYZ FN42", ""},
      {"AA1AAA W9XYZ RR73", "AA1AAA W9XYZ 73", false, "", ""},
      // A report: the list of the report itself, RRR, RR73 and 73.
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ RR73", false, "AA1AAA W9XYZ RR73", "AA1AAA W9XYZ RR73"},
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ -12", false, "AA1AAA W9XYZ -12", "AA1AAA W9XYZ -12"},
      {"AA1AAA W9XYZ R-12", "AA1AAA W9XYZ 73", false, "AA1AAA W9XYZ 73", "AA1AAA W9XYZ 73"},
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ R-12", false, "", ""},
      // A CQ is tested as itself.
      {"CQ W9XYZ EN37", "CQ W9XYZ EN37", true, "CQ W9XYZ EN37", "CQ W9XYZ EN37"},
      // Sent by this station, or calls too short: never tested.
      {"AA1AAA K1ABC -12", "AA1AAA K1ABC -12", false, "", ""},
      {"AA1AAA W9 -12", "AA1AAA W9 -12", false, "", ""},
      {"AA W9XYZ -12", "AA W9XYZ -12", false, "", ""},
  };
  for (const auto& c : cases) {
    const ft8_spectra s8 = crafted_spectra(tones_of(c.sent), {}, false);
    const outcome a = run_sd1(s8, c.heard, c.lcq);
    EXPECT_EQ(a.lsd, *c.sd1 != 0) << c.heard << " / " << c.sent;
    EXPECT_EQ(a.msg37, *c.sd1 ? c.sd1 : "untouched") << c.heard << " / " << c.sent;
    const outcome b = run_sd(s8, c.heard, 2.0f, c.lcq);
    EXPECT_EQ(b.lsd, *c.sd != 0) << c.heard << " / " << c.sent;
    EXPECT_EQ(b.msg37, *c.sd ? c.sd : "untouched") << c.heard << " / " << c.sent;
  }
}

TEST_F(FollowUp, TonesOfTheTestedMessage) {
  const ft8_tones sent = tones_of("AA1AAA W9XYZ RR73");
  ft8_tones itone;
  itone.fill(9);
  fstr<37> msg;
  bool lsd = false;
  // Refused at once: tones untouched.
  ft8sd(crafted_spectra(sent, {}, false), 2.0f, itone, fstr<37>("AA1AAA W9XYZ RR73"), msg, lsd, false);
  EXPECT_EQ(itone(1), 9);
  // Accepted from the list: the tones of the message found.
  ft8sd1(crafted_spectra(sent, {}, false), itone, fstr<37>("AA1AAA W9XYZ -12"), msg, lsd, false);
  ASSERT_TRUE(lsd);
  for (int k = 1; k <= 79; ++k) EXPECT_EQ(itone(k), sent(k));
}

// Exact counts: `n` matched data symbols with `c` of them in 26-58; the
// others hold the expected tone second strongest (found by stage 2) or
// buried (never found).
TEST_F(FollowUp, StageThresholdsOfTheEarlyShortcut) {
  const ft8_tones t = tones_of("AA1AAA W9XYZ RR73");
  const struct { int n, c; bool buried, accept; } cases[] = {
      {30, 11, true, true},    // stage 1
      {30, 10, true, false},   // to stage 2, which finds nothing more
      {30, 10, false, true},   // to stage 2, which finds the rest
      {22, 5, false, true},    // the lowest count that reaches stage 2
      {21, 5, false, false},   // returns before stage 2
  };
  for (const auto& c : cases) {
    const auto s8 = crafted_spectra(t, ft8test::all_but(ft8test::symbols_with(c.n, c.c)), c.buried);
    EXPECT_EQ(run_sd1(s8, "AA1AAA W9XYZ RR73").lsd, c.accept) << c.n << " " << c.c << " " << c.buried;
  }
}

TEST_F(FollowUp, StageThresholdsOfTheLateFallback) {
  const ft8_tones cq = tones_of("CQ W9XYZ EN37");
  const struct { int n, c; bool buried, accept; } single[] = {
      {27, 2, true, true},    // stage 1 takes 27 whatever c is
      {26, 10, true, false},  // stage 2 and beyond find nothing
      {16, 2, false, true},   // stage 2 finds all 58
      {15, 2, false, false},  // returns after stage 1
  };
  for (const auto& c : single) {
    const auto s8 = crafted_spectra(cq, ft8test::all_but(ft8test::symbols_with(c.n, c.c)), c.buried);
    EXPECT_EQ(run_sd(s8, "CQ W9XYZ EN37", 2.0f, true).lsd, c.accept) << c.n << " " << c.c;
  }
  // List test with a high Costas ratio: the best message must agree in
  // more than 11 of data symbols 1-22, the call-sign symbols.
  const ft8_tones rr73 = tones_of("AA1AAA W9XYZ RR73");
  std::set<int> missed;
  for (int j = 12; j <= 22; ++j) missed.insert(j);
  const auto s8 = crafted_spectra(rr73, missed, true);
  EXPECT_FALSE(run_sd(s8, "AA1AAA W9XYZ -12", 3.5f).lsd);
  EXPECT_TRUE(run_sd(s8, "AA1AAA W9XYZ -12", 3.0f).lsd);
  missed.erase(12);
  EXPECT_TRUE(run_sd(crafted_spectra(rr73, missed, true), "AA1AAA W9XYZ -12", 3.5f).lsd);
  // Symbols 21 and 22 belong to the call-sign span as well.
  std::set<int> head;
  for (int j = 1; j <= 10; ++j) head.insert(j);
  EXPECT_TRUE(run_sd(crafted_spectra(rr73, head, true), "AA1AAA W9XYZ -12", 3.5f).lsd);
  head.insert(11);
  EXPECT_FALSE(run_sd(crafted_spectra(rr73, head, true), "AA1AAA W9XYZ -12", 3.5f).lsd);
}

// Stage k of the hard-decision count finds the symbols whose expected tone
// is the k-th strongest.  A plan gives, per rank, how many symbols of 1-25
// and of 26-58 hold the expected tone there (m after stage k, c the count
// over 26-58).
TEST_F(FollowUp, LaterStagesOfTheLateFallback) {
  using ft8test::rank_plan;
  const ft8_tones cq = tones_of("CQ W9XYZ EN37");
  const struct { std::map<int, int> plan; bool accept; const char* what; } cases[] = {
      {rank_plan({{16, 0}, {3, 20}}), true, "stage 2: m 39, c 20"},
      {rank_plan({{16, 0}, {2, 20}}), false, "stage 2: m 38"},
      {rank_plan({{16, 0}, {4, 19}}), false, "stage 2: c 19"},
      {rank_plan({{16, 0}, {6, 0}, {1, 22}}), true, "stage 3: m 45, c 22"},
      {rank_plan({{16, 0}, {6, 0}, {0, 22}}), false, "stage 3: m 44"},
      {rank_plan({{16, 0}, {9, 0}, {0, 21}}), false, "stage 3: c 21"},
      {rank_plan({{16, 0}, {6, 0}, {3, 0}, {0, 24}}), true, "stage 4: m 49, c 24"},
      {rank_plan({{16, 0}, {6, 0}, {3, 0}, {0, 23}}), false, "stage 4: c 23"},
      {rank_plan({{16, 0}, {6, 0}, {3, 0}, {0, 22}, {0, 4}}), true, "stage 5: m 51 after m4 47"},
      {rank_plan({{16, 0}, {6, 0}, {3, 0}, {0, 21}, {0, 5}}), false, "stage 5: m 51, no stage above its bar"},
      {rank_plan({{16, 0}, {6, 0}, {3, 0}, {0, 22}, {0, 3}}), false, "stage 5: m 50"},
      {rank_plan({{20, 3}, {0, 7}, {5, 5}, {0, 5}, {0, 5}, {0, 5}}), true, "stage 6: m 55 after m1 23"},
      {rank_plan({{20, 3}, {0, 7}, {5, 5}, {0, 5}, {0, 5}, {0, 4}}), false, "stage 6: m 54"},
      {rank_plan({{16, 0}, {9, 0}, {0, 10}, {0, 10}, {0, 5}, {0, 5}}), false, "stage 6: steps 9 and 10"},
      {rank_plan({{16, 0}, {9, 0}, {0, 11}, {0, 9}, {0, 5}, {0, 5}}), true, "stage 6: m3 36"},
      {rank_plan({{16, 0}, {9, 0}, {0, 10}, {0, 10}, {0, 5}, {0, 5}, {0, 3}}), false, "a seventh rank counts nowhere"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_sd(ft8test::ranked_spectra(cq, c.plan), "CQ W9XYZ EN37", 2.0f, true).lsd, c.accept) << c.what;
  // The list test asks more than 10 matches in 26-58 already in stage 1.
  const ft8_tones rr73 = tones_of("AA1AAA W9XYZ RR73");
  EXPECT_FALSE(run_sd(ft8test::ranked_spectra(rr73, rank_plan({{17, 10}})), "AA1AAA W9XYZ -12").lsd);
  EXPECT_TRUE(run_sd(ft8test::ranked_spectra(rr73, rank_plan({{16, 11}})), "AA1AAA W9XYZ -12").lsd);
}

TEST_F(FollowUp, SecondStageOfTheEarlyShortcut) {
  using ft8test::rank_plan;
  const ft8_tones rr73 = tones_of("AA1AAA W9XYZ RR73");
  const struct { std::map<int, int> plan; bool accept; const char* what; } cases[] = {
      {rank_plan({{20, 2}, {0, 20}}), true, "m 42, c 22"},
      {rank_plan({{20, 2}, {0, 19}}), false, "m 41"},
      {rank_plan({{22, 0}, {1, 19}}), false, "m 42, c 19"},
      {rank_plan({{20, 2}, {0, 0}, {3, 20}}), false, "stage 2 is the last"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_sd1(ft8test::ranked_spectra(rr73, c.plan), "AA1AAA W9XYZ RR73").lsd, c.accept) << c.what;
}

TEST_F(FollowUp, FlagIsNeverCleared) {
  const auto noise = ft8test::noisy_spectra(tones_of("AA1AAA W9XYZ RR73"), 0.0f, 7);
  ft8_tones itone;
  fstr<37> msg = "kept";
  bool lsd = true;
  ft8sd1(noise, itone, fstr<37>("AA1AAA W9XYZ -12"), msg, lsd, false);
  ft8sd(noise, 2.0f, itone, fstr<37>("AA1AAA W9XYZ -12"), msg, lsd, false);
  EXPECT_TRUE(lsd);
  EXPECT_EQ(msg, "kept");
}

// Noisy spectra of the follow-up at a strength where most strongest tones
// are right are found; noise alone never is.
TEST_F(FollowUp, NoisySpectraRoundTrip) {
  const ft8_tones sent = tones_of("AA1AAA W9XYZ RR73");
  int found_sd1 = 0, found_sd = 0, false_hits = 0;
  const int ntrials = 200;
  for (unsigned seed = 1; seed <= ntrials; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const auto s8 = ft8test::noisy_spectra(sent, 1.5f, seed);
    const outcome a = run_sd1(s8, "AA1AAA W9XYZ -12");
    const outcome b = run_sd(s8, "AA1AAA W9XYZ -12");
    found_sd1 += a.lsd;
    found_sd += b.lsd;
    if (a.lsd) {
      EXPECT_EQ(a.msg37, "AA1AAA W9XYZ RR73");
    }
    if (b.lsd) {
      EXPECT_EQ(b.msg37, "AA1AAA W9XYZ RR73");
    }
    const auto noise = ft8test::noisy_spectra(sent, 0.0f, 1000 + seed);
    false_hits += run_sd1(noise, "AA1AAA W9XYZ -12").lsd + run_sd(noise, "AA1AAA W9XYZ -12").lsd +
                  run_sd(noise, "CQ W9XYZ EN37", 2.0f, true).lsd;
  }
  std::printf("seeds 1..%d: ft8sd1 %d, ft8sd %d found; %d false on noise\n", ntrials, found_sd1,
              found_sd, false_hits);
  EXPECT_GT(found_sd1, ntrials * 3 / 4);
  EXPECT_GE(found_sd, found_sd1);  // the deeper stages reach further
  EXPECT_EQ(false_hits, 0);
}

}  // namespace
}  // namespace zv
