// Pure steps of the candidate decoder on hand-made inputs: SNR
// corrections, the Costas check, the metric shaping and normalisation,
// and the a-priori pass-type tables.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ft8/ft8b_detail.h"
#include "state/ft8_aptypes.h"

namespace zv {
namespace {

using ft8::corrected_snr;

TEST(CandidateSnr, CorrectionsOfTheRawEstimate) {
  struct Case {
    float raw;
    int iaptype;
    bool known;
    float want;
  };
  const Case cases[] = {
      {7.0f, 0, false, 7.0f},      {8.0f, 0, false, 8.5f},      {20.0f, 0, false, 26.5f},
      {25.0f, 0, false, 33.0f},    {28.0f, 0, false, 37.5f},    {30.0f, 0, false, 39.5f},
      {35.0f, 0, false, 47.0f},    {40.0f, 0, false, 49.0f},    {-46.49f, 0, false, -23.0f},
      {-46.49f, 3, false, -24.0f}, {-24.0f, 0, false, -22.96f}, {-22.0f, 0, false, -23.0f},
      {-30.0f, 0, true, -26.0f},   {-10.0f, 0, false, -10.0f}};
  for (const Case& c : cases)
    EXPECT_NEAR(corrected_snr(c.raw, c.iaptype, c.known), c.want, 0.01f)
        << "raw " << c.raw << " iaptype " << c.iaptype << " known " << c.known;
  // Inside (-23.5, -22.5) the curve is flat at -35.74 before the floor.
  EXPECT_NEAR(corrected_snr(-23.0f, 5, false), -24.0f, 1e-4f);
}

TEST(CandidateSnr, SilentSymbolsGiveTheFloorAndNoNaN) {
  ft8_spectra s8;
  s8.fill(0.0f);
  farray<int, 1, 79> itone;
  itone.fill(0);
  float xsnr = 0.0f, xsnr2 = 0.0f;
  ft8::snr_estimates(s8, itone, 0.0f, xsnr, xsnr2);
  EXPECT_NEAR(xsnr, -46.49f, 0.01f);  // every symbol adds 1.01
  EXPECT_FLOAT_EQ(xsnr2, 0.001f);     // no baseline: no second estimate
}

// Spectra with the Costas tones at `hits` of the 21 Costas symbols (index
// 0..20), strength `level` against unit noise on every other tone; the
// missed ones carry their expected tone at rank `rank_missed`.
ft8_spectra costas_spectra(const std::set<int>& hits, float level, int rank_missed = 2) {
  ft8_spectra s8;
  s8.fill(1.0f);
  // Data symbols favour tone 5, so that nothing looks like a CQ.
  for (int j = 8; j <= 72; ++j) s8(5, j) = 2.0f;
  for (int idx = 0; idx < 21; ++idx) {
    const int arr = idx / 7, p = idx % 7, j = 1 + 36 * arr + p, t = ft8::icos7[p];
    if (hits.count(idx)) {
      s8(t, j) = level;
    } else {
      // rank_missed - 1 stronger tones, then the expected one.
      for (int r = 0; r < rank_missed - 1; ++r) s8((t + 1 + r) % 8, j) = level + 1.0f - 0.1f * r;
      s8(t, j) = 1.5f;
    }
  }
  return s8;
}

std::set<int> first_n(int n) {
  std::set<int> s;
  for (int i = 0; i < n; ++i) s.insert(i);
  return s;
}

TEST(CostasCheck, HardHitsDecideWithoutTheCandidateFlag) {
  bool weak = true, rescue = true;
  // Six hits: rejected however strong they are.
  EXPECT_FALSE(ft8::costas_check(costas_spectra(first_n(6), 50.0f), 0.0f, 100.0f, false, false,
                                 weak, rescue));
  // Eleven hits near the QSO frequency: accepted without the table.
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_n(11), 3.0f), 0.0f, 1.0f, false, false,
                                weak, rescue));
  EXPECT_FALSE(rescue);
  EXPECT_FALSE(weak);
  // The same far from it: the table rules decide (few strong ratios).
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_n(21), 20.0f), 0.0f, 100.0f, false, false,
                                weak, rescue));
}

TEST(CostasCheck, CandidateFlagRescuesFourToSixHits) {
  bool weak = false, rescue = false;
  // Six hits, the 15 others second strongest (k2 = 15 > 4): rescued.
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_n(6), 50.0f, 2), 0.0f, 1.0f, false, true,
                                weak, rescue));
  EXPECT_TRUE(rescue);
  EXPECT_FALSE(weak);
  // Six hits, the others at rank 3 (k2 = 0) and no CQ shape: rejected.
  EXPECT_FALSE(ft8::costas_check(costas_spectra(first_n(6), 50.0f, 3), 0.0f, 1.0f, false, true,
                                 weak, rescue));
  // Three hits: rejected whatever the flag.
  EXPECT_FALSE(ft8::costas_check(costas_spectra(first_n(3), 50.0f, 2), 0.0f, 1.0f, false, true,
                                 weak, rescue));
}

TEST(CostasCheck, RankAnalysisMarksWeakSync) {
  bool weak = false, rescue = true;
  // Eight hits, the other 13 expected tones at rank 5: weak sync.
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_n(8), 50.0f, 5), 0.0f, 1.0f, false, true,
                                weak, rescue));
  EXPECT_TRUE(weak);
  EXPECT_FALSE(rescue);
  // At rank 2 instead: not weak.
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_n(8), 50.0f, 2), 0.0f, 1.0f, false, false,
                                weak, rescue));
  EXPECT_FALSE(weak);
}

TEST(CostasCheck, LateAndEarlySignalsAreJudgedOnTheirArraysInside) {
  bool weak = false, rescue = false;
  // Arrays 1 and 2 strong, array 3 absent: hits 14 of 21.
  std::set<int> first_two = first_n(14);
  // Late (D > 2.13): arrays 1 and 2 count, the table accepts.
  EXPECT_TRUE(ft8::costas_check(costas_spectra(first_two, 30.0f, 3), 2.5f, 100.0f, true, false,
                                weak, rescue));
  // Only array 1 strong and the signal early (D < -0.5): arrays 2 and 3
  // are judged, and they show nothing.
  EXPECT_FALSE(ft8::costas_check(costas_spectra(first_n(7), 30.0f, 3), -1.0f, 100.0f, true,
                                 false, weak, rescue));
}

// Hard hits at the first h Costas symbols (strength 50); the next ones
// hold the expected tone at the ranks listed, the rest at rank 3.  The
// data symbols favour tone 5, except where `cq` puts tone 0 or 1 first
// (symbols of the CQ shape score).
ft8_spectra costas_ranks(int h, const std::vector<int>& ranks, const std::map<int, int>& cq = {}) {
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int j = 8; j <= 72; ++j)
    if (j < 37 || j > 43) s8(5, j) = 2.0f;
  for (const auto& [k, t] : cq) s8(t, k) = 3.0f;
  for (int idx = 0; idx < 21; ++idx) {
    const int arr = idx / 7, p = idx % 7, j = 1 + 36 * arr + p, t = ft8::icos7[p];
    if (idx < h) {
      s8(t, j) = 50.0f;
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(idx - h);
    const int r = i < ranks.size() ? ranks[i] : 3;
    for (int u = 0; u < r - 1; ++u) s8((t + 1 + u) % 8, j) = 51.0f - 0.1f * static_cast<float>(u);
    s8(t, j) = r >= 8 ? 0.5f : 1.5f;
  }
  return s8;
}

std::vector<int> ranks_of(int n2, int n_other, int other_rank) {
  std::vector<int> v(static_cast<std::size_t>(n2), 2);
  v.insert(v.end(), static_cast<std::size_t>(n_other), other_rank);
  return v;
}

TEST(CostasCheck, RescueNeedsSecondRanksOrACqShape) {
  // Symbols 8.. at tone 0 score 1 each, symbol 17 at tone 0 another 0.5.
  const auto cq_score = [](float score) {
    std::map<int, int> m;
    int k = 8;
    for (float s = 1.0f; s <= score; s += 1.0f) m[k++] = 0;
    if (score - static_cast<float>(static_cast<int>(score)) > 0.25f) m[17] = 0;
    return m;
  };
  const struct { int h, k2; float score; bool pass; } cases[] = {
      {6, 5, 0.0f, true},  {6, 4, 0.0f, false}, {5, 7, 0.0f, true},  {5, 6, 0.0f, false},
      {4, 8, 0.0f, true},  {4, 7, 0.0f, false}, {6, 0, 6.0f, true},  {6, 0, 5.5f, false},
      {5, 0, 6.5f, true},  {5, 0, 6.0f, false}, {4, 0, 7.0f, true},  {4, 0, 6.5f, false},
  };
  for (const auto& c : cases) {
    const ft8_spectra s8 = costas_ranks(c.h, ranks_of(c.k2, 0, 3), cq_score(c.score));
    ASSERT_NEAR(ft8::cq_tone_score(s8), c.score, 1e-6f);
    bool weak = true, rescue = false;
    EXPECT_EQ(ft8::costas_check(s8, 0.0f, 1.0f, false, true, weak, rescue), c.pass)
        << c.h << " hits, k2 " << c.k2 << ", score " << c.score;
    EXPECT_EQ(rescue, c.pass);
  }
}

TEST(CostasCheck, WeakSyncWhenTheMissedTonesRankLow) {
  const struct { std::vector<int> ranks; bool weak; } cases[] = {
      {ranks_of(6, 7, 4), true},   // ranks 4-5 outnumber ranks 2-3
      {ranks_of(7, 6, 4), false},
      {ranks_of(6, 7, 5), true},
      {ranks_of(6, 7, 6), true},   // ranks 6-7
      {ranks_of(6, 7, 7), true},
      {ranks_of(6, 7, 8), false},  // lower than rank 7 counts nowhere
      {{3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4}, true},
      {{3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4}, false},
  };
  for (const auto& c : cases) {
    bool weak = !c.weak, rescue = true;
    EXPECT_TRUE(ft8::costas_check(costas_ranks(8, c.ranks), 0.0f, 1.0f, false, false, weak, rescue));
    EXPECT_EQ(weak, c.weak) << c.ranks[0] << ".." << c.ranks.back();
    EXPECT_FALSE(rescue);
  }
}

TEST(CandidateMetrics, RoundOneShapingIsContinuousAndOthersCube) {
  // q >= 2.5: no shaping in any round.
  EXPECT_FLOAT_EQ(ft8::shape_metric(1, 2.5f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(ft8::shape_metric(4, 2.5f, 3.0f), 3.0f);
  // q exactly 2.3: the piecewise branch, not the square.
  EXPECT_FLOAT_EQ(ft8::shape_metric(1, 2.3f, 2.0f), 1.0f + 32.0f - 0.12f * 16.0f);
  EXPECT_FLOAT_EQ(ft8::shape_metric(1, 2.4f, 2.0f), 4.0f);
  EXPECT_NEAR(ft8::shape_metric(1, 2.0f, 5.77f), ft8::shape_metric(1, 2.0f, 5.7700005f), 0.01f);
  EXPECT_NEAR(ft8::shape_metric(1, 2.0f, 5.77f), 134.3f, 0.05f);
  EXPECT_FLOAT_EQ(ft8::shape_metric(2, 1.0f, 4.0f), 8.0f);
}

TEST(CandidateMetrics, NormalisationToUnitRmsAndZeroStaysZero) {
  ft8::llr174 v;
  v.fill(0.0f);
  ft8::normalize174(v);
  for (float x : v) EXPECT_EQ(x, 0.0f);  // no NaN from a silent vector
  for (int i = 1; i <= 174; ++i) v(i) = (i % 2 ? 3.0f : -3.0f);
  ft8::normalize174(v);
  EXPECT_FLOAT_EQ(v(1), 1.0f);
  EXPECT_FLOAT_EQ(v(2), -1.0f);
}

TEST(ApTypes, TablesByGroupsOfThreePasses) {
  const auto& t = ft8_aptypes;
  for (int row = 0; row <= 5; ++row) {
    EXPECT_EQ(t.naptypes(row, 28), 0);
    EXPECT_EQ(t.nhaptypes(row, 28), 0);
    for (int g = 0; g < 9; ++g)
      for (int k = 1; k < 3; ++k) EXPECT_EQ(t.naptypes(row, 3 * g + 1), t.naptypes(row, 3 * g + 1 + k));
  }
  // Row 3: 3, 6, 5, 4 and their partner-nonstandard names 11, 14, 13, 12.
  const int std3[9] = {3, 6, 5, 4, 0, 0, 31, 36, 35};
  const int dx3[9] = {11, 14, 13, 12, 0, 0, 31, 36, 35};
  const int my4[9] = {41, 44, 43, 42, 40, 0, 31, 36, 35};
  const int h1[9] = {21, 22, 0, 0, 0, 31, 0, 36, 0};
  for (int g = 0; g < 9; ++g) {
    EXPECT_EQ(t.naptypes(3, 3 * g + 1), std3[g]);
    EXPECT_EQ(t.ndxnsaptypes(3, 3 * g + 2), dx3[g]);
    EXPECT_EQ(t.nmycnsaptypes(4, 3 * g + 3), my4[g]);
    EXPECT_EQ(t.nhaptypes(1, 3 * g + 1), h1[g]);
    EXPECT_EQ(t.nhaptypes(2, 3 * g + 1), 0);
  }
  EXPECT_EQ(t.nhaptypes(0, 27), 111);
}

}  // namespace
}  // namespace zv
