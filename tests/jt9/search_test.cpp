// Coarse search: the candidate lists of the JT9-only and JT10 searches
// around a synthesised signal, their flags, and limits on the step count
// and band whatever the request holds.
#include <gtest/gtest.h>

#include <cmath>

#include "jt9/jt9_search.h"
#include "jt9_test_util.h"

namespace zv {
namespace {

using jt9::cand;

TEST(Sync9s, PriorityAndGeneralCandidatesFollowTheFlags) {
  const std::uint64_t seed = 21;
  SCOPED_TRACE("seed " + std::to_string(seed));
  jt9::test::load_interval({{1500.0f, 0.2f, -15.0f, "CQ K1ABC FN42"},
                            {2500.0f, 0.0f, -15.0f, "K1ABC W9XYZ 73"}},
                           false, seed);
  const float df = jt9::kDf9;
  const int ia = 273, ib = 5461;  // 200..4000 Hz
  const int nqsobin = jt9::qso_bin(1500, df);
  auto near = [&](const cand& c, float f) { return std::abs(c.bin * df - f) < 3.0f; };
  struct {
    int nagain;
    bool lqsoonly;
    bool priority, general_2500;
  } const cases[] = {{0, false, true, true}, {1, false, true, false}, {0, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "nagain " << c.nagain << " lqsoonly " << c.lqsoonly);
    farray<cand, 1, 700> ca;
    farray<cand, 1, 5> carxf;
    jt9::sync9s(ca, carxf, 173, ia, ib, nqsobin, 3, c.nagain, c.lqsoonly, 1, false);
    EXPECT_EQ(carxf(1).bin > 0 && near(carxf(1), 1500.0f), c.priority);
    bool g1500 = false, g2500 = false;
    for (const cand& k : ca) {
      g1500 = g1500 || (k.bin > 0 && near(k, 1500.0f));
      g2500 = g2500 || (k.bin > 0 && near(k, 2500.0f));
    }
    // QSO-only: the signal at the QSO frequency comes as a general one.
    if (c.lqsoonly) {
      EXPECT_TRUE(g1500);
    }
    EXPECT_EQ(g2500, c.general_2500);
    for (int k = 2; k <= 700; ++k)
      if (ca(k).bin > 0) {
        EXPECT_LE(ca(k).sync, ca(k - 1).sync);
      }
  }
}

TEST(Sync10, RepeatsTheKeptSpectraAndFindsTheSignal) {
  const std::uint64_t seed = 22;
  SCOPED_TRACE("seed " + std::to_string(seed));
  jt9::test::load_interval({{1800.0f, 0.0f, -15.0f, "CQ K1ABC FN42"}}, true, seed);
  const float df = jt9::kDf10;
  const int ia = 461, ib = 9216, nqsobin = jt9::qso_bin(1500, df);
  farray<cand, 1, 5> carxf;
  farray<cand, 1, 200> ca1, ca2;
  int n1 = 0, n2 = 0;
  jt9::sync10(184, ia, ib, nqsobin, 2.6f, 2.0f, n1, 1, carxf, ca1);
  ASSERT_GT(n1, 0);
  EXPECT_NEAR(ca1(1).bin * df, 1800.0f, 2.0f);
  // The audio changes, but with newdat 0 the kept spectra are searched.
  jt65_mod6.dd.fill(0.0f);
  jt9::sync10(184, ia, ib, nqsobin, 2.0f, 2.0f, n2, 0, carxf, ca2);
  ASSERT_GE(n2, n1);
  for (int k = 1; k <= n1; ++k) EXPECT_EQ(ca1(k).bin, ca2(k).bin);
}

// A candidate is decoded at the frequency of its bin, where the search
// found tone 0: one bin lower would push the top data tone out of the
// JT9 chain's baseband.  Signals sit on bin centres, weak enough that the
// clipped sync values do not spread the peak over neighbouring bins.
TEST(Search, CandidatesAreDecodedAtTheirBinsFrequency) {
  const std::uint64_t seed = 23;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const float f9[] = {1400 * jt9::kDf9, 2048 * jt9::kDf9, 3000 * jt9::kDf9};
  jt9::test::load_interval({{f9[0], 0.0f, -24.0f, "CQ K1ABC FN42"},
                            {f9[1], 0.5f, -24.0f, "K1ABC W9XYZ EN37"},
                            {f9[2], -0.5f, -24.0f, "W9XYZ K1ABC -12"}},
                           false, seed);
  farray<cand, 1, 700> ca;
  farray<cand, 1, 5> carxf;
  jt9::sync9s(ca, carxf, 173, 273, 5461, 1, 3, 0, false, 1, false);
  for (float f0 : f9) {
    SCOPED_TRACE(f0);
    const cand* best = nullptr;  // the strongest candidate within 3 Hz
    for (const cand& k : ca)
      if (k.bin > 0 && std::abs(k.bin * jt9::kDf9 - f0) < 3.0f && best == nullptr) best = &k;
    ASSERT_NE(best, nullptr);
    EXPECT_NEAR(jt9::bin_freq9(best->bin), f0, 0.5f * jt9::kDf9);
  }

  const float f10 = 3456 * jt9::kDf10;  // 1500 Hz
  jt9::test::load_interval({{f10, 0.0f, -20.0f, "CQ K1ABC FN42"}}, true, seed);
  farray<cand, 1, 200> ca10;
  int n = 0;
  jt9::sync10(184, 461, 9216, 1, 2.6f, 2.0f, n, 1, carxf, ca10);
  ASSERT_GT(n, 0);
  EXPECT_NEAR(jt9::bin_freq10(ca10(1).bin), f10, 0.5f * jt9::kDf10);
}

TEST(Search, StepCountsAndBandsBeyondTheBuffersAreLimited) {
  jt9::test::load_interval({}, false, 3);
  farray<cand, 1, 700> ca;
  farray<cand, 1, 5> carxf;
  jt9::bins9 ccfred, red2;
  for (int nhalfsym : {0, 179, 180, 100000, -5}) {
    SCOPED_TRACE(nhalfsym);
    jt9::sync9s(ca, carxf, nhalfsym, -100, 99999, 8200, 3, 0, false, 1, true);
    jt9::sync9(nhalfsym, -9, 18, -100, 99999, ccfred, red2);
    farray<cand, 1, 200> ca10;
    int n = 0;
    jt9::sync10(nhalfsym, -100, 99999, 14000, 2.6f, 2.0f, n, 1, carxf, ca10);
    for (int i = 1; i <= jt9::kNbins9; ++i) EXPECT_FALSE(std::isnan(ccfred(i)));
    // No half-symbols, no spectra: no JT10 candidate.
    if (nhalfsym <= 0) {
      EXPECT_EQ(n, 0);
    }
  }
  // An empty band yields nothing.
  jt9::sync9(173, -9, 18, 3000, 2000, ccfred, red2);
  for (int i = 1; i <= jt9::kNbins9; ++i) EXPECT_EQ(ccfred(i), 0.0f);
}

}  // namespace
}  // namespace zv
