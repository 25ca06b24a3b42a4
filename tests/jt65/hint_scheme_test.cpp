// The common hint scheme on a tiny frame whose sums can be done by hand,
// and the acceptance rules on the worked numbers of each member.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jt65/hint_scheme.h"
#include "jt65/jt65_hint_decoders.h"

namespace zv::jt65 {
namespace {

using hints::reference_form;

// Two symbols of four tones: symbol 1 powers 1 5 2 0, symbol 2 powers
// 3 1 0 6; strongest tones 1 and 3, second-strongest 2 and 0.
struct tiny_frame {
  float s3[8] = {1, 5, 2, 0, 3, 1, 0, 6};
  int best[2] = {1, 3};
  int second[2] = {2, 0};
  hints::candidate_view view() const { return {s3, 4, 2, best, second}; }
};

TEST(HintScheme, ReferenceAndRatiosInBothForms) {
  const tiny_frame f;
  const hints::candidate_view c = f.view();
  // Frame-wide: each symbol's power at tones 1 and 3: (5 + 0) + (1 + 6).
  EXPECT_FLOAT_EQ(hints::hint_reference(c, reference_form::frame_wide), 12.0f);
  EXPECT_FLOAT_EQ(hints::hint_reference(c, reference_form::symbol_wise), 11.0f);

  // The message on the strongest tones is measured against the runners-up.
  const int strongest[2] = {1, 3};
  EXPECT_FLOAT_EQ(hints::hint_ratio(c, reference_form::symbol_wise, 11.0f, strongest), 11.0f / 5.0f);
  EXPECT_FLOAT_EQ(hints::hint_ratio(c, reference_form::frame_wide, 12.0f, strongest), 2.0f * 11.0f / 6.0f);
  // A message off the strongest tones keeps the whole reference.
  const int weak[2] = {0, 0};
  EXPECT_FLOAT_EQ(hints::hint_ratio(c, reference_form::symbol_wise, 11.0f, weak), 4.0f / 11.0f);
  EXPECT_FLOAT_EQ(hints::hint_ratio(c, reference_form::frame_wide, 12.0f, weak), 2.0f * 4.0f / 12.0f);
}

TEST(HintScheme, RankingTiesSameTextsAndUnusableEntries) {
  const tiny_frame f;
  const hints::candidate_view c = f.view();
  // Entries: A strongest, B strongest (equal ratio), A again, C weak, D
  // strongest but unusable.
  const fstr<22> msg0[5] = {"AAA", "BBB", "AAA", "CCC", "DDD"};
  const int sym2[10] = {1, 3, 1, 3, 1, 3, 0, 0, 1, 3};
  const std::uint8_t usable[5] = {1, 1, 1, 1, 0};

  struct {
    int count;
    const std::uint8_t* usable;
    fstr<22> text;
    int ibest;
    float second;
  } cases[] = {
      {2, nullptr, "AAA", 1, 2.2f},       // equal ratios: the earlier leads, the later is second
      {1, nullptr, "AAA", 1, -99.0f},     // nothing else scored
      {5, usable, "AAA", 1, 2.2f},        // the unusable D never leads
      {5, nullptr, "AAA", 1, 2.2f},       // D ties and stays behind
  };
  for (const auto& t : cases) {
    const hints::hint_ranking r = hints::rank_hints(c, reference_form::symbol_wise,
                                                    hints::list_view<int>{msg0, sym2, t.count, t.usable});
    EXPECT_EQ(r.text, t.text) << t.count;
    EXPECT_EQ(r.ibest, t.ibest) << t.count;
    EXPECT_FLOAT_EQ(r.best, 2.2f) << t.count;
    EXPECT_FLOAT_EQ(r.second, t.second) << t.count;
  }

  // A message with the leader's text never becomes second best.
  const fstr<22> same[3] = {"AAA", "AAA", "CCC"};
  const int sym_same[6] = {1, 3, 1, 3, 0, 0};
  const hints::hint_ranking r =
      hints::rank_hints(c, reference_form::symbol_wise, hints::list_view<int>{same, sym_same, 3});
  EXPECT_FLOAT_EQ(r.second, 4.0f / 11.0f);
  // q = 100 (2.2 - max(1.12 x 0.3636, 0.35)).
  EXPECT_NEAR(hints::hint_margin(r), 100.0f * (2.2f - 1.12f * 4.0f / 11.0f), 1e-3f);

  // The verdict hands back the winner's tones only on acceptance.
  fstr<22> decoded = "old";
  bool lhinted = true;
  int tones[2] = {-1, -1};
  hints::hint_verdict(r, false, hints::list_view<int>{same, sym_same, 3}, 2, decoded, lhinted, tones);
  EXPECT_TRUE(decoded.is_blank());
  EXPECT_FALSE(lhinted);
  EXPECT_EQ(tones[0], -1);
  hints::hint_verdict(r, true, hints::list_view<int>{same, sym_same, 3}, 2, decoded, lhinted, tones);
  EXPECT_EQ(decoded, "AAA");
  EXPECT_TRUE(lhinted);
  EXPECT_EQ(tones[0], 1);
  EXPECT_EQ(tones[1], 3);
}

TEST(HintScheme, SilentSpectraRankNowhere) {
  // Silent spectra leave no reference power: every ratio is below all
  // others, nothing leads, nothing is accepted.
  const float s3[8] = {};
  const int best[2] = {0, 0}, second[2] = {1, 1};
  const hints::candidate_view c{s3, 4, 2, best, second};
  const fstr<22> msg0[1] = {"AAA"};
  const int sym2[2] = {0, 0};
  for (reference_form form : {reference_form::frame_wide, reference_form::symbol_wise})
    EXPECT_EQ(hints::hint_ratio(c, form, hints::hint_reference(c, form), sym2), hints::kNoRatio);
  fstr<22> decoded;
  bool lhinted = true;
  int tones[2];
  hints::score_hints(c, reference_form::frame_wide, hints::list_view<int>{msg0, sym2, 1}, "",
                     accept_hint_qso, decoded, lhinted, tones);
  EXPECT_FALSE(lhinted);
  EXPECT_TRUE(decoded.is_blank());
}

TEST(HintScheme, PowerOnlyOnTheMessageTonesLeads) {
  // Symbol 1 powers 5 0 0 0, symbol 2 powers 0 0 0 6: the message on
  // tones 0 and 3 leaves no reference power but holds all of it.
  const float s3[8] = {5, 0, 0, 0, 0, 0, 0, 6};
  const int best[2] = {0, 3}, second[2] = {1, 0};
  const hints::candidate_view c{s3, 4, 2, best, second};
  const fstr<22> msg0[2] = {"AAA", "BBB"};
  const int sym2[4] = {1, 1, 0, 3};
  const float r0 = hints::hint_reference(c, reference_form::symbol_wise);
  EXPECT_EQ(hints::hint_ratio(c, reference_form::symbol_wise, r0, sym2 + 2),
            std::numeric_limits<float>::infinity());
  const hints::hint_ranking r =
      hints::rank_hints(c, reference_form::symbol_wise, hints::list_view<int>{msg0, sym2, 2});
  EXPECT_EQ(r.text, "BBB");
  EXPECT_EQ(r.ibest, 2);
}

// The worked numbers of the members' rules.
TEST(HintRules, WorkedExamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    const char* what;
    bool got;
    bool want;
  } cases[] = {
      {"qso: margin 8", accept_hint_qso(8.0f, 0.0f), true},
      {"qso: neither", accept_hint_qso(7.99f, 1.32f), false},
      {"qso: best 1.33", accept_hint_qso(-50.0f, 1.33f), true},
      {"dxcq 00: 1.5 at margin 0", accept_hint_dxcq(0.0f, 1.5f, true), false},
      {"dxcq 01: 1.5 at margin 0", accept_hint_dxcq(0.0f, 1.5f, false), true},
      {"dxcq 00: 1.5 at margin 6", accept_hint_dxcq(6.0f, 1.5f, true), true},
      // Noise passes the margin with a best ratio near 1.33; the CQ needs 1.4.
      {"dxcq 00: 1.34 at margin 13.5", accept_hint_dxcq(13.5f, 1.34f, true), false},
      {"dxcq 01: 1.39 at margin 40", accept_hint_dxcq(40.0f, 1.39f, false), false},
      {"dxcq 00: 1.4 at margin 8", accept_hint_dxcq(8.0f, 1.4f, true), true},
      {"report -2: q -1 best 1.38", accept_hint_report(-1.0f, 1.38f, -2.0f), true},
      {"report 0: q -1 best 1.38", accept_hint_report(-1.0f, 1.38f, 0.0f), false},
      {"report: best 1.4, q -3", accept_hint_report(-3.0f, 1.4f, -2.0f), true},
      {"report: best 1.4, q -5", accept_hint_report(-5.0f, 1.4f, -2.0f), false},
      {"report: best 1.0 never", accept_hint_report(500.0f, 1.0f, -2.0f), false},
      {"rx: 0.59 at q -1", accept_hint_rx(-1.0f, 0.59f), false},
      {"rx: 0.6 at q -1", accept_hint_rx(-1.0f, 0.6f), true},
      {"rx: 0.6 at q -5.3", accept_hint_rx(-5.3f, 0.6f), false},
      {"rx: 0.6 at q -5.2", accept_hint_rx(-5.2f, 0.6f), true},
      {"rx: 0.42 at q 3.9", accept_hint_rx(3.9f, 0.42f), false},
      {"rx: 0.42 at q 4", accept_hint_rx(4.0f, 0.42f), true},
      {"wide pass 1: 0.65 q 2", accept_hint_wide(2.0f, 0.65f, true), false},
      {"wide pass 1: 0.65 q 6", accept_hint_wide(6.0f, 0.65f, true), true},
      {"wide later: 0.65 q 6", accept_hint_wide(6.0f, 0.65f, false), false},
      {"wide later: 0.95 q 24", accept_hint_wide(24.0f, 0.95f, false), true},
      {"wide later: 0.95 q 23", accept_hint_wide(23.0f, 0.95f, false), false},
      {"wide pass 1: 0.95 q 23", accept_hint_wide(23.0f, 0.95f, true), true},
      {"wide later: 0.8 q 7 (band to 0.8)", accept_hint_wide(7.0f, 0.8f, false), true},
      {"wide later: 0.80001 q 7 (needs 20)", accept_hint_wide(7.0f, 0.80001f, false), false},
      {"wide later: 0.85 q 15", accept_hint_wide(15.0f, 0.85f, false), false},
      {"wide later: 0.85 q 16.6", accept_hint_wide(16.6f, 0.85f, false), true},
      {"qso NaN", accept_hint_qso(nan, nan), false},
      {"dxcq NaN", accept_hint_dxcq(nan, nan, false), false},
      {"report NaN", accept_hint_report(nan, nan, -2.0f), false},
      {"rx NaN", accept_hint_rx(nan, nan), false},
      {"wide NaN pass 1", accept_hint_wide(nan, nan, true), false},
      {"wide NaN later", accept_hint_wide(nan, nan, false), false},
  };
  for (const auto& t : cases) EXPECT_EQ(t.got, t.want) << t.what;
}

}  // namespace
}  // namespace zv::jt65
