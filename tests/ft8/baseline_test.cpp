// Spectrum baseline: band confinement, the window, the segment fit on a
// known spectrum, and bands outside the contract.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/dsp.h"
#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

TEST(SpectrumBaseline, BandConfinement) {
  struct row {
    int nfa, nfb, nfa_out, nfb_out;
  };
  const row rows[] = {
      {50, 120, 100, 170},   {50, 3000, 100, 3000},   {50, 5500, 100, 4910},
      {200, 5000, 200, 4910}, {4880, 4950, 4840, 4910}, {4850, 4950, 4850, 4910},
      {200, 4000, 200, 4000},
  };
  for (const row& r : rows) {
    int a = r.nfa, b = r.nfb;
    ft8::confine_band(a, b);
    EXPECT_EQ(a, r.nfa_out) << r.nfa << ".." << r.nfb;
    EXPECT_EQ(b, r.nfb_out) << r.nfa << ".." << r.nfb;
  }
}

TEST(SpectrumBaseline, WindowIsPeriodic) {
  std::vector<float> w(3840, -1.0f);
  ft8::nuttal_window(w.data(), 3840);
  EXPECT_NEAR(w[0], 0.00036f, 1e-5f);
  EXPECT_NEAR(w[1920], 1.0f, 1e-5f);
  for (int k = 1; k < 3840; ++k) EXPECT_NEAR(w[k], w[3840 - k], 2e-6f) << k;
  std::vector<float> untouched(4, 7.0f);
  ft8::nuttal_window(untouched.data(), 0);
  EXPECT_EQ(untouched[0], 7.0f);
}

// Power spectrum rising linearly in dB across the band, with a few loud
// bins on top: the fit follows the quiet floor (lifted by 0.65 dB).
farray<float, 1, 1920> sloped_spectrum() {
  farray<float, 1, 1920> s;
  for (int i = 1; i <= 1920; ++i) {
    float db = 20.0f + 0.01f * static_cast<float>(i);
    if (i % 37 == 0) db += 15.0f;  // signals
    s(i) = std::pow(10.0f, db / 10.0f);
  }
  return s;
}

TEST(SpectrumBaseline, FitFollowsTheQuietFloorInsideTheBandOnly) {
  auto s = sloped_spectrum();
  farray<float, 1, 1920> sbase;
  ft8::baseline(s, 200, 4000, sbase);  // bins 64..1280
  EXPECT_EQ(sbase(63), 0.0f);
  EXPECT_EQ(sbase(1281), 0.0f);
  for (int i : {64, 300, 700, 1273, 1280}) {
    const float floor_db = 20.0f + 0.01f * static_cast<float>(i);
    EXPECT_NEAR(sbase(i), floor_db + 0.65f, 0.3f) << i;
  }
  // The band's bins were converted to dB in place.
  EXPECT_NEAR(s(100), 21.0f, 1e-4f);
}

TEST(SpectrumBaseline, FlatSpectrumGivesItsLevelPlusTheLift) {
  // Every bin is at the threshold and so a fit point at 20 dB.
  farray<float, 1, 1920> s;
  s.fill(100.0f);
  farray<float, 1, 1920> sbase;
  ft8::baseline(s, 200, 4000, sbase);
  for (int i = 64; i <= 1280; i += 8) EXPECT_NEAR(sbase(i), 20.65f, 1e-3f) << i;
}

TEST(SpectrumBaseline, BeyondAThousandFitPointsTheLastOneOverwritesTheThousandth) {
  // Band 200..4000 Hz: bins 64..1280, ten segments of 121 bins, x from
  // bin 608.  Every level equals its segment's threshold, so every bin of
  // the segments is a fit point: segments 1..9 at 20 dB give more than
  // 1000 points; the fit keeps bins 64..1062 and, as the 1000th point,
  // the last one found, bin 1273 of segment 10 at 30 dB.  Bins 1274..1280
  // (at 50 dB) give no points.
  farray<float, 1, 1920> s;
  s.fill(1.0f);
  for (int i = 64; i <= 1152; ++i) s(i) = 100.0f;
  for (int i = 1153; i <= 1273; ++i) s(i) = 1000.0f;
  for (int i = 1274; i <= 1280; ++i) s(i) = 100000.0f;
  farray<float, 1, 1920> sbase;
  ft8::baseline(s, 200, 4000, sbase);

  std::vector<double> x, y;
  for (int i = 64; i <= 1062; ++i) {
    x.push_back(i - 608);
    y.push_back(20.0);
  }
  x.push_back(1273 - 608);
  y.push_back(30.0);
  double a[5] = {0, 0, 0, 0, 0}, chisqr = 0.0;
  polyfit(x.data(), y.data(), y.data(), static_cast<int>(x.size()), 5, 0, a, chisqr);
  for (int i : {64, 500, 1000, 1200, 1273, 1280}) {
    const double t = i - 608;
    const double want = a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))) + 0.65;
    EXPECT_NEAR(sbase(i), want, 1e-3) << i;
  }
  EXPECT_GT(sbase(1280), 21.0f);  // the overwriting point bends the end of the fit
}

TEST(SpectrumBaseline, BandsOutsideTheContractNeverLeaveTheSpectrum) {
  // Inverted, narrower than ten bins, and beyond 6000 Hz: no crash, no
  // NaN; a band with no fit points gets the flat 0.65 dB lift.
  struct row {
    int nfa, nfb;
  };
  for (const row& r : {row{3000, 200}, row{1000, 1010}, row{5000, 9000}, row{-300, 50}}) {
    SCOPED_TRACE(testing::Message() << r.nfa << ".." << r.nfb);
    auto s = sloped_spectrum();
    farray<float, 1, 1920> sbase;
    ft8::baseline(s, r.nfa, r.nfb, sbase);
    for (int i = 1; i <= 1920; ++i) ASSERT_TRUE(std::isfinite(sbase(i))) << i;
  }
  auto s = sloped_spectrum();
  farray<float, 1, 1920> sbase;
  ft8::baseline(s, 1000, 1010, sbase);  // bins 320..323: no segment
  EXPECT_FLOAT_EQ(sbase(321), 0.65f);
}

TEST(SpectrumBaseline, WhiteNoisePeriodGivesAFlatBaseline) {
  const unsigned seed = 5106;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (float& v : ft8_mod1.dd8) v = g(rng);
  farray<float, 1, 1920> sbase;
  int nfa = 50, nfb = 5500;
  get_spectrum_baseline(nfa, nfb, sbase);
  EXPECT_EQ(nfa, 100);  // the caller decodes with the confined band
  EXPECT_EQ(nfb, 4910);
  EXPECT_EQ(sbase(31), 0.0f);
  EXPECT_EQ(sbase(1572), 0.0f);
  const float mid = sbase(800);
  for (int i = 40; i <= 1560; i += 40) EXPECT_NEAR(sbase(i), mid, 1.0f) << i;
  // Silence in the band is measured without trouble as well.
  ft8_mod1.dd8.fill(0.0f);
  nfa = 200;
  nfb = 3000;
  get_spectrum_baseline(nfa, nfb, sbase);
}

}  // namespace
}  // namespace zv
