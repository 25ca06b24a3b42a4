// Noise and signal level of the starting line: the parity averaging of the
// noise figure, the band limits and the window placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

constexpr unsigned kSeed = 31415;

template <typename A>
void fill_noise(A& a, float sigma, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> g(0.0f, sigma);
  for (long i = a.lo; i <= a.hi; ++i) a(i) = g(gen);
}

float db20(float a) { return 20.0f * std::log10(a); }

// The kept noise amplitudes make the order of calls matter, so the whole
// sequence from the first call of the process is one test.  Doubling the
// audio doubles the amplitude a exactly, which lets the expected averages be
// written from the first result.
TEST(Getsnr, NoiseFigureAveragesWithThePreviousPeriodOfTheSameParity) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  ft8_mod1.twopi = 6.2831855f;
  auto& dd8 = ft8_mod1.dd8;
  fill_noise(dd8, 100.0f, kSeed);
  float snoise = 0, ssnr = 0;
  getsnr(8, 200, 3000, 20, 120015, snoise, ssnr);  // first call, odd period: plain
  const float a1 = std::pow(10.0f, snoise / 20.0f);
  ASSERT_GT(a1, 64.0f);
  EXPECT_TRUE(std::isfinite(ssnr));
  EXPECT_GE(ssnr, 0.0f);

  getsnr(8, 200, 3000, 20, 120030, snoise, ssnr);  // even: averages with 64
  EXPECT_NEAR(snoise, db20((64.0f + a1) / 2.0f), 1e-3f);

  for (long i = 1; i <= 180000; ++i) dd8(i) *= 2.0f;
  getsnr(8, 200, 3000, 20, 120007, snoise, ssnr);  // neither: plain, nothing kept
  EXPECT_NEAR(snoise, db20(2.0f * a1), 1e-3f);
  getsnr(8, 200, 3000, 20, 120045, snoise, ssnr);  // odd: with the first call's a1
  EXPECT_NEAR(snoise, db20(1.5f * a1), 1e-3f);
  getsnr(8, 200, 3000, 20, 120100, snoise, ssnr);  // even: with a1 of the 30 s call
  EXPECT_NEAR(snoise, db20(1.5f * a1), 1e-3f);

  // FT4: second 22 is odd (22 mod 15 = 7), second 45 even, 10 neither.
  auto& dd4 = ft4_mod1.dd4;
  fill_noise(dd4, 100.0f, kSeed + 1);
  getsnr(4, 200, 3000, 10, 123010, snoise, ssnr);
  const float a4 = std::pow(10.0f, snoise / 20.0f);
  getsnr(4, 200, 3000, 10, 123022, snoise, ssnr);  // odd; kept odd value 2 a1
  EXPECT_NEAR(snoise, db20((2.0f * a1 + a4) / 2.0f), 1e-3f);
  getsnr(4, 200, 3000, 10, 123045, snoise, ssnr);  // even; kept even value 2 a1
  EXPECT_NEAR(snoise, db20((2.0f * a1 + a4) / 2.0f), 1e-3f);

  // JT modes: the minute's parity.
  auto& dd = jt65_mod6.dd;
  fill_noise(dd, 100.0f, kSeed + 2);
  getsnr(65, 200, 3000, 100, 1233, snoise, ssnr);  // odd; kept a4
  const float aj = 2.0f * std::pow(10.0f, snoise / 20.0f) - a4;
  getsnr(65, 200, 3000, 100, 1235, snoise, ssnr);  // odd again; kept aj
  EXPECT_NEAR(snoise, db20(aj), 1e-3f);

  // Silence: the amplitude is 0, and with no noise to compare with the
  // ratio takes its floor, 0 dB.  So does a short period: audio up to
  // the power window, silence in the second noise window.
  dd.fill(0.0f);
  getsnr(65, 200, 3000, 100, -1, snoise, ssnr);  // -1 mod 2 is -1: neither
  EXPECT_EQ(snoise, 0.0f);
  EXPECT_EQ(ssnr, 0.0f);
  fill_noise(dd, 100.0f, kSeed + 3);
  for (long i = 3456L * 100 - 511; i <= 3456L * 100; ++i) dd(i) = 0.0f;
  getsnr(65, 200, 3000, 100, -1, snoise, ssnr);
  EXPECT_EQ(ssnr, 0.0f);
}

// In-band power over noise: a tone in the power window raises ssnr only
// when its bin lies in ia..ib.  Window C starts after 1728 * nsnrblock.
class GetsnrBand : public testing::Test {
 protected:
  static void SetUpTestSuite() { ft8_mod1.twopi = 6.2831855f; }
  // Noise everywhere; a tone of frequency f in the power window of block 40.
  static float ssnr_with_tone(float f, int nfa, int nfb, int nsnrblock = 40) {
    auto& dd = jt65_mod6.dd;
    fill_noise(dd, 10.0f, kSeed);
    for (long i = 1728L * 40 + 1; i <= 1728L * 40 + 512; ++i)
      dd(i) += 100.0f * std::sin(6.2831855f * f * static_cast<float>(i) / 12000.0f);
    float snoise = 0, ssnr = 0;
    getsnr(9, nfa, nfb, nsnrblock, 1, snoise, ssnr);
    return ssnr;
  }
};

TEST_F(GetsnrBand, BandEdgesAndTheTopAt4992Hz) {
  const float bin = 12000.0f / 512.0f;
  const float quiet = ssnr_with_tone(0.0f, 200, 4000);
  // nfa 200, nfb 4000: bins 9 (211 Hz) to 170 (3984 Hz).
  EXPECT_GT(ssnr_with_tone(9 * bin, 200, 4000), quiet + 6.0f);
  EXPECT_GT(ssnr_with_tone(170 * bin, 200, 4000), quiet + 6.0f);
  EXPECT_LT(ssnr_with_tone(5 * bin, 200, 4000), quiet + 1.0f);
  EXPECT_LT(ssnr_with_tone(174 * bin, 200, 4000), quiet + 1.0f);
  // nfb 6000 is treated as 4999: bin 213 (4992 Hz) is the top.
  EXPECT_GT(ssnr_with_tone(212 * bin, 200, 6000), quiet + 6.0f);
  EXPECT_LT(ssnr_with_tone(240 * bin, 200, 6000), quiet + 1.0f);
  EXPECT_EQ(ssnr_with_tone(240 * bin, 200, 6000), ssnr_with_tone(240 * bin, 200, 4999));
  // The window follows nsnrblock: at block 60 the tone is not seen.
  EXPECT_LT(ssnr_with_tone(50 * bin, 200, 4000, 60), quiet + 1.0f);
}

// Values the record may carry outside the routine's range are taken to the
// nearest valid ones: block 1..180 for dd, a band of at least three bins.
TEST_F(GetsnrBand, OutOfRangeBlocksAndBandsStayInsideTheBuffer) {
  const float f = 1000.0f;
  EXPECT_EQ(ssnr_with_tone(f, 200, 4000, 1000), ssnr_with_tone(f, 200, 4000, 180));
  EXPECT_EQ(ssnr_with_tone(f, 200, 4000, -7), ssnr_with_tone(f, 200, 4000, 1));
  // 1000..1000 Hz is bin 43 alone: widened to bins 43..45, as 1000..1055.
  EXPECT_EQ(ssnr_with_tone(f, 1000, 1000), ssnr_with_tone(f, 1000, 1055));
  // Bands below 0 Hz or above the top do not index outside the spectrum.
  EXPECT_FALSE(std::isnan(ssnr_with_tone(f, -5000, 100)));
  EXPECT_FALSE(std::isnan(ssnr_with_tone(f, 9000, 12000)));
}

// Windows A and B carry a spectrum whose in-band powers are chosen: the
// samples are the wanted windowed signal divided by the window, so bin
// ia + k of both noise windows holds a cosine of the k-th power, in a
// shuffled order.  Then snoise shows the power at the chosen rank and ssnr
// the trimmed total.  The powers q(r) = 100 * 1.03^r, a few of them
// perturbed, make the rank rule's choice differ from the middle rank nh,
// from the choice of a rule that compares each d with the smallest so far,
// and from the choices with the other spacings np; the band widths sit on
// both sides of each np threshold.
TEST(GetsnrRanks, TrimmedTotalAndLevelRankFollowTheSortedPowers) {
  ft8_mod1.twopi = 6.2831855f;
  struct Case {
    int nbins;
    std::vector<std::pair<int, double>> perturb;  // rank, relative change
    int kbest;
  };
  const Case cases[] = {
      {30, {{8, -0.001}, {13, 0.011}, {14, 0.003}, {16, 0.005}, {18, -0.009}, {20, -0.006}}, 16},
      {50, {{18, 0.003}, {24, 0.011}, {25, 0.003}, {27, 0.005}, {29, -0.009}, {30, -0.007}}, 25},
      {51, {{20, 0.01}, {22, -0.011}, {27, 0.001}, {30, -0.007}, {31, -0.004}, {32, 0.001}}, 27},
      {100, {{43, -0.006}, {44, -0.007}, {46, -0.008}, {47, 0.008}, {48, -0.01}, {51, 0.002}}, 51},
      {101, {{46, -0.005}, {47, 0.001}, {49, -0.006}, {54, -0.003}, {55, -0.003}, {56, 0.011}}, 52},
  };
  const double scale = 1.0e4;
  const unsigned seed = 2718;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  for (const auto& c : cases) {
    SCOPED_TRACE("nbins " + std::to_string(c.nbins));
    const int n = c.nbins;
    std::vector<double> q(n + 1);
    for (int r = 1; r <= n; ++r) q[r] = 100.0 * std::pow(1.03, r);
    for (const auto& [r, e] : c.perturb) q[r] *= 1.0 + e;
    // nfa 200 gives ia = 9; the smallest nfb whose top bin is ia + n - 1.
    const int ia = 9;
    const int ib = ia + n - 1;
    const int nfb = (ib * 12000 + 511) / 512;
    std::vector<int> perm(n);
    for (int k = 0; k < n; ++k) perm[k] = k + 1;
    std::shuffle(perm.begin(), perm.end(), gen);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<double> y(512, 0.0);
    for (int k = 0; k < n; ++k) {
      const double amp = std::sqrt(scale * q[perm[k]]) / 256.0;  // a real cosine: N/2 per unit
      const double ph = phase(gen);
      for (int t = 0; t < 512; ++t) y[t] += amp * std::cos(2.0 * M_PI * (ia + k) * t / 512.0 + ph);
    }
    auto& dd8 = ft8_mod1.dd8;
    dd8.fill(0.0f);
    const int nsnrblock = 10;  // B: 34,049..34,560; C: 17,281..17,792
    for (int i = 1; i <= 512; ++i) {
      const float w1 = 0.017f * std::sin(ft8_mod1.twopi * static_cast<float>(i) / 1024.0f);
      const float x = static_cast<float>(y[i - 1] / w1);
      dd8(i) = x;
      dd8(3456 * nsnrblock - 512 + i) = x;
      dd8(1728 * nsnrblock + i) = 2.0f * x;  // power window: 4 times the powers
    }
    float snoise = 0, ssnr = 0;
    getsnr(8, 200, nfb, nsnrblock, 120007, snoise, ssnr);  // neither parity: plain value
    EXPECT_NEAR(snoise, 20.0 * std::log10(13.5 * std::sqrt(scale * q[c.kbest])), 0.002);
    double all = 0, trimmed = 0;
    for (int r = 1; r <= n; ++r) {
      all += q[r];
      if (r >= 3 && r <= n - 2) trimmed += q[r];
    }
    EXPECT_NEAR(ssnr, 10.0 * std::log10(4.0 * all / ((1.0 + 4.0 / n) * trimmed)), 0.002);
  }
}

}  // namespace
}  // namespace zv
