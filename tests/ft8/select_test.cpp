// Candidate selection from hand-made sync maps: thresholds at the QSO
// frequency, duplicate suppression, ordering with markers, time weights
// and trimming, list limits, and odd bands.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ft8/ft8_dsp.h"

namespace zv {
namespace {

// A flat map (sync 1 everywhere, so the band normalisation keeps values)
// over bins 64..1280 (200..4000 Hz) and lags -62..62, with peaks.
struct map_fixture {
  sync8_maps maps;
  map_fixture() {
    maps.reset(64, 1280, -62, 62);
    for (int j = -62; j <= 62; ++j)
      for (int i = 64; i <= 1280; ++i) maps.s2d(i, j) = 1.0f;
  }
  void peak(int bin, int lag, float sync, bool cq = false) {
    maps.s2d(bin, lag) = sync;
    maps.cq(bin, lag) = cq ? 1 : 0;
  }
};

struct sel_args {
  int nfa = 200, nfb = 4000, nfqso = 3500;
  float syncmin = 1.5f;
  bool lswl = false, lqsothread = false;
  int ncandpct = 100;
  bool lfilter = false;
  int nsync8pct = 0, imod3 = 1;
};

std::vector<std::vector<float>> select(const map_fixture& m, const sel_args& a) {
  ft8_candidates cand;
  int ncand = -1;
  sync8_select(m.maps, a.nfa, a.nfb, a.syncmin, a.nfqso, cand, ncand, a.lswl, a.lqsothread,
               a.ncandpct, a.lfilter, a.nsync8pct, a.imod3);
  std::vector<std::vector<float>> out;
  for (int k = 1; k <= ncand; ++k) out.push_back({cand(1, k), cand(2, k), cand(3, k), cand(4, k)});
  return out;
}

TEST(CandidateSelect, LowerThresholdOnlyWithinThreeHertzOfTheQsoFrequency) {
  map_fixture m;
  m.peak(320, 0, 1.2f);  // 1000 Hz
  struct row {
    int nfqso;
    size_t expected;
  };
  for (const row& r : {row{998, 1u}, row{996, 0u}, row{1003, 1u}, row{1004, 0u}}) {
    sel_args a;
    a.nfqso = r.nfqso;
    auto out = select(m, a);
    SCOPED_TRACE(r.nfqso);
    // A bin that qualifies at the QSO frequency appears in both runs.
    EXPECT_EQ(out.size(), 2 * r.expected);
  }
}

TEST(CandidateSelect, NeighbouringDuplicatesUnlessListening) {
  map_fixture m;
  m.peak(400, 5, 3.0f, true);  // 1250 Hz, 0.16 s
  m.peak(401, 6, 2.0f);        // 1253.125 Hz, 0.20 s
  sel_args a;
  auto out = select(m, a);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0][0], 1250.0f);
  EXPECT_NEAR(out[0][1], 0.16f, 1e-6);
  EXPECT_FLOAT_EQ(out[0][2], 3.0f);
  EXPECT_FLOAT_EQ(out[0][3], 2.0f);  // CQ mark
  a.lswl = true;
  EXPECT_EQ(select(m, a).size(), 2u);
}

TEST(CandidateSelect, QsoFrequencyFirstThenMarkersThenAll) {
  map_fixture m;
  m.peak(320, 10, 2.0f);  // 1000.0 Hz
  m.peak(321, 30, 3.0f);  // 1003.125 Hz, far in time: no duplicate
  m.peak(600, 0, 4.0f);   // 1875 Hz
  sel_args a;
  a.nfqso = 1001;
  a.lqsothread = true;
  auto out = select(m, a);
  const std::vector<std::pair<float, float>> expected = {
      {1003.125f, 3.0f}, {1000.0f, 2.0f}, {1001.0f, 0.0f}, {1001.0f, 0.0f},
      {1875.0f, 4.0f},   {1003.125f, 3.0f}, {1000.0f, 2.0f}};
  ASSERT_EQ(out.size(), expected.size());
  for (size_t k = 0; k < out.size(); ++k) {
    EXPECT_FLOAT_EQ(out[k][0], expected[k].first) << k;
    EXPECT_FLOAT_EQ(out[k][2], expected[k].second) << k;
  }
  EXPECT_FLOAT_EQ(out[2][1], 5.0f);
  EXPECT_FLOAT_EQ(out[3][1], -5.0f);
}

TEST(CandidateSelect, OnlyMarkersWhenNothingQualifies) {
  map_fixture m;
  sel_args a;
  a.nfqso = 1500;
  a.lqsothread = true;
  auto out = select(m, a);
  ASSERT_EQ(out.size(), 2u);
  a.lqsothread = false;
  EXPECT_TRUE(select(m, a).empty());
}

TEST(CandidateSelect, TimeWeightsOrderTheTrimmedList) {
  // A: sync 3.0 at 0.0 s; B: sync 2.6 at 1.0 s; preferred offset 1.0 s.
  // Keys: full mode the sync; trimmed mode sync / (|dt - 1| + 1), squared
  // weight on passes 2, 5, 8: A 1.5 (0.75), B 2.6.
  map_fixture m;
  m.peak(500, 1, 3.0f);
  m.peak(900, 26, 2.6f);
  struct row {
    int ncandpct, imod3;
    float first;
  };
  for (const row& r : {row{100, 1, 1562.5f}, row{50, 1, 2812.5f}, row{50, 2, 2812.5f}, row{50, 0, 2812.5f}}) {
    SCOPED_TRACE(testing::Message() << r.ncandpct << "% imod3 " << r.imod3);
    sel_args a;
    a.ncandpct = r.ncandpct;
    a.imod3 = r.imod3;
    a.nsync8pct = 100;
    auto out = select(m, a);
    ASSERT_GE(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0][0], r.first);
  }
}

TEST(CandidateSelect, TrimmingByPassAndPercentage) {
  // 40 qualifying bins, four bins apart, none near the QSO frequency.
  map_fixture m;
  for (int q = 0; q < 40; ++q) m.peak(100 + 4 * q, q % 20, 2.0f + 0.01f * q);
  struct row {
    int ncandpct;
    bool lfilter;
    int imod3;
    size_t expected;
  };
  const row rows[] = {
      {100, false, 1, 40}, {34, true, 1, 40},  // full mode
      {50, false, 0, 40},                       // g = min(1, 2.5)
      {50, false, 1, 25},                       // g = 0.635: 25.4
      {50, false, 2, 16},                       // g = 0.395: 15.8
      {90, false, 2, 32},                       // g = 0.81: 32.4
      {-50, false, 1, 0},                       // a negative percentage keeps nothing
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.ncandpct << "% lfilter " << r.lfilter << " imod3 " << r.imod3);
    sel_args a;
    a.ncandpct = r.ncandpct;
    a.lfilter = r.lfilter;
    a.imod3 = r.imod3;
    EXPECT_EQ(select(m, a).size(), r.expected);
  }
}

TEST(CandidateSelect, ListLimits) {
  // Every band bin qualifies; neighbours alternate in time so that none
  // is a duplicate.  The selection holds at most 450.
  map_fixture m;
  for (int i = 64; i <= 1280; ++i) m.peak(i, (i % 2) * 20, 2.0f + 0.001f * i);
  // The band's 40th percentile now is the peak value of its rank.
  sel_args a;
  a.syncmin = 0.5f;
  a.nfqso = 100;  // outside the band: no first run
  EXPECT_EQ(select(m, a).size(), 450u);
  a.lqsothread = true;
  a.nfqso = 1000;
  EXPECT_LE(select(m, a).size(), 460u);
  // Time window: lags outside -49..76 never qualify.
  map_fixture late;
  late.peak(500, -55, 5.0f);
  EXPECT_TRUE(select(late, sel_args{}).empty());
  sel_args swl;
  swl.lswl = true;
  EXPECT_EQ(select(late, swl).size(), 1u);
}

TEST(CandidateSelect, OddBandsSelectNothingAndStayInBounds) {
  map_fixture m;
  m.peak(600, 0, 4.0f);
  struct band {
    int nfa, nfb;
  };
  for (const band& b : {band{3000, 200}, band{-400, -100}, band{7000, 9000}, band{1875, 1875}}) {
    SCOPED_TRACE(testing::Message() << b.nfa << ".." << b.nfb);
    sel_args a;
    a.nfa = b.nfa;
    a.nfb = b.nfb;
    auto out = select(m, a);
    for (const auto& c : out) EXPECT_NEAR(c[0], 1875.0f, 3.2f);
  }
  // An inverted band of the whole map: no normalisation data, no crash.
  sync8_maps empty;
  empty.reset(900, 100, -62, 62);
  ft8_candidates cand;
  int ncand = -1;
  sync8_select(empty, 200, 3000, 1.5f, 1000, cand, ncand, false, true, 100, false, 0, 1);
  EXPECT_EQ(ncand, 2);
}

}  // namespace
}  // namespace zv
