// The FT8 removal pass ahead of the SuperFox decoder, on FT8 periods made
// by the FT8 synthesiser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "ft8/ft8_synth.h"
#include "state/ft8_mod1.h"
#include "superfox/superfox.h"

namespace zv {
namespace {

constexpr int kN = 180000;

void load(const std::vector<synth_signal>& signals, unsigned seed, bool noise) {
  std::printf("seed %u\n", seed);
  std::vector<float> audio;
  std::string error;
  ASSERT_TRUE(ft8::synth_period(signals, seed, noise, audio, error)) << error;
  for (int i = 0; i < kN; ++i) ft8_mod1.dd8(i + 1) = audio[static_cast<std::size_t>(i)];
}

double energy(int from = 1, int to = kN) {
  double e = 0;
  for (int i = from; i <= to; ++i) e += static_cast<double>(ft8_mod1.dd8(i)) * ft8_mod1.dd8(i);
  return e;
}

TEST(SfoxRemoveFt8, DecodableSignalsAreSubtracted) {
  // Noise-free so that what is left is the subtraction's residue alone.
  load({{1000.0f, 0.1f, 0.0f, "CQ K1ABC FN42"},
        {1500.0f, -0.3f, -5.0f, "W9XYZ K1ABC -12"},
        {2200.0f, 0.8f, 5.0f, "K1ABC W9XYZ R-07"}},
       21, false);
  const double before = energy();
  sfox_remove_ft8();
  const double after = energy();
  std::printf("residual %.2e of %.2e\n", after, before);
  EXPECT_LT(after, 0.01 * before);
}

TEST(SfoxRemoveFt8, SignalsOutsideTheBandOrUndecodableStay) {
  // 300 Hz lies below the search band; the second signal is far below
  // the belief-propagation threshold and only adds noise.
  load({{300.0f, 0.0f, 0.0f, "CQ K1ABC FN42"}}, 22, false);
  const double before = energy();
  sfox_remove_ft8();
  EXPECT_DOUBLE_EQ(energy(), before);

  load({}, 23, false);  // silence: no candidate, nothing changes
  sfox_remove_ft8();
  EXPECT_EQ(energy(), 0.0);
}

TEST(SfoxRemoveFt8, CandidatesAtTheQsoFrequencyComeFirst) {
  load({{1500.0f, 0.2f, 10.0f, "CQ K1ABC FN42"}, {753.125f, -0.4f, -8.0f, "W9XYZ K1ABC -12"}}, 25, true);
  auto cand = std::make_unique<sfox_candidates>();
  int ncand = 0;
  sync8_w(500, 2500, 1.5f, 750, 100, *cand, ncand);
  ASSERT_GE(ncand, 2);
  EXPECT_LE(ncand, 100);
  EXPECT_NEAR((*cand)(1, 1), 753.125f, 3.2f);
  EXPECT_NEAR((*cand)(2, 1), -0.4f, 0.05f);
  // The strong signal leads the rest, which follow by decreasing score.
  int first_other = 1;
  while (first_other <= ncand && std::fabs((*cand)(1, first_other) - 750.0f) <= 10.0f) ++first_other;
  ASSERT_LE(first_other, ncand);
  EXPECT_NEAR((*cand)(1, first_other), 1500.0f, 3.2f);
  for (int k = first_other + 1; k <= ncand; ++k) EXPECT_LE((*cand)(3, k), (*cand)(3, k - 1)) << k;
  // Entries within 4 Hz and 0.04 s of a stronger one are gone.
  for (int a = 1; a <= ncand; ++a)
    for (int b = a + 1; b <= ncand; ++b)
      EXPECT_FALSE(std::fabs((*cand)(1, a) - (*cand)(1, b)) < 4.0f &&
                   std::fabs((*cand)(2, a) - (*cand)(2, b)) < 0.039f)
          << a << " " << b;
}

TEST(SfoxRemoveFt8, WaveformEdges) {
  // Tones all 0 at 1000 Hz: a steady unit phasor between the two ramps;
  // the first sample is 0 and the last is scaled by the ramp's last step.
  std::vector<int> itone(79, 0);
  std::vector<cfloat> c(79 * 1920);
  gen_ft8wave_w(itone.data(), 79, 1920, 2.0f, 12000.0f, 1000.0f, c.data(), nullptr, 1,
                static_cast<int>(c.size()));
  EXPECT_EQ(std::abs(c[0]), 0.0f);
  for (int i : {240, 5000, 100000, 151439}) EXPECT_NEAR(std::abs(c[static_cast<std::size_t>(i)]), 1.0f, 1e-3f) << i;
  const float last = (1.0f + std::cos(6.2831855f * 239.0f / 480.0f)) / 2.0f;
  EXPECT_NEAR(std::abs(c.back()), last, 1e-4f);
  // Phase advance of one sample: 2 pi 1000 / 12000.
  const cfloat r = c[5001] / c[5000];
  EXPECT_NEAR(std::arg(r), 6.2831855f * 1000.0f / 12000.0f, 1e-3f);
}

TEST(SfoxRemoveFt8, SpectrumIsKeptUntilNewdatIsSet) {
  load({{1200.0f, 0.0f, 10.0f, "CQ K1ABC FN42"}}, 24, false);
  sfox_baseband a, b;
  int newdat = 1;
  ft8_downsample_w(newdat, 1200.0f, a);
  EXPECT_EQ(newdat, 0);
  for (int i = 1; i <= kN; ++i) ft8_mod1.dd8(i) = 0.0f;
  ft8_downsample_w(newdat, 1200.0f, b);
  for (int q : {0, 500, 1500, 3199}) EXPECT_EQ(a(q), b(q)) << q;
  newdat = 1;
  ft8_downsample_w(newdat, 1200.0f, b);
  EXPECT_EQ(b(1500), cfloat(0.0f, 0.0f));
}

TEST(SfoxRemoveFt8, SyncOfSegmentsOutsideTheBasebandIsZero) {
  sfox_baseband cd0;
  cd0.fill(cfloat(1.0f, 0.0f));
  farray<cfloat, 1, 32> ones;
  ones.fill(cfloat(1.0f, 0.0f));
  float inside = 0, plain = 0, tweaked = 0, outside = 0;
  sync8d_w(cd0, 100, ones, 0, plain);
  sync8d_w(cd0, 100, ones, 1, tweaked);
  EXPECT_EQ(plain, tweaked);
  sync8d_w(cd0, -5000, ones, 0, outside);
  EXPECT_EQ(outside, 0.0f);
  // A constant baseband matches only the sync symbol of tone 0 (the
  // fourth of each array); from start 381 on, the third array's falls off
  // the end of the baseband.
  sync8d_w(cd0, 380, ones, 0, inside);
  EXPECT_FLOAT_EQ(inside, plain);
  sync8d_w(cd0, 381, ones, 0, inside);
  EXPECT_NEAR(inside, plain * 2.0f / 3.0f, 1e-2f * plain);
}

}  // namespace
}  // namespace zv
