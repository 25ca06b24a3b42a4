// Receiver-gain compensation of the JT, FT4 and FT8 buffers, and the FT8
// time-offset estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

constexpr unsigned kSeed = 1912;

class GainComp : public testing::Test {
 protected:
  static void SetUpTestSuite() { ft8_mod1.twopi = 6.2831855f; }
  std::mt19937 gen{kSeed};
  std::normal_distribution<float> gauss{0.0f, 1.0f};
};

// Ratio before/after of each sample in first..last, or -1 when they differ
// from one sample to the next (more than rounding).
template <typename A>
float common_ratio(const std::vector<float>& before, const A& after, long first, long last) {
  const float r = before[first] / after(first);
  for (long i = first; i <= last; ++i) {
    if (before[i] == 0.0f && after(i) == 0.0f) continue;
    if (std::fabs(before[i] / after(i) - r) > 1e-4f * r) return -1.0f;
  }
  return r;
}

template <typename A>
std::vector<float> snapshot(const A& a) {
  std::vector<float> v(a.hi + 1);
  for (long i = a.lo; i <= a.hi; ++i) v[i] = a(i);
  return v;
}

// The level the routines must find, computed apart from them: samples
// first..first+n-1 of buf times scale * window (in 32-bit reals, as the
// routines do), a direct transform in 64-bit reals, the amplitudes
// sqrt|X(k)| of bins lo..hi sorted ascending, and the one of the given
// rank.  Also reports the relative gap to the neighbouring ranks, so a
// test can check that a wrong rank would show.
struct rank_level {
  double level;
  double gap;
};
template <typename A, typename W>
rank_level level_at_rank(const A& buf, long first, int n, const W& window, float scale, int lo, int hi,
                         int rank) {
  std::vector<double> x(n), c(n), s(n);
  for (int i = 1; i <= n; ++i) x[i - 1] = scale * window(i) * buf(first + i - 1);
  for (int t = 0; t < n; ++t) {
    c[t] = std::cos(2.0 * M_PI * t / n);
    s[t] = std::sin(2.0 * M_PI * t / n);
  }
  std::vector<double> amp;
  for (int k = lo; k <= hi; ++k) {
    double re = 0, im = 0;
    for (int t = 0; t < n; ++t) {
      const int m = static_cast<int>((1LL * k * t) % n);
      re += x[t] * c[m];
      im -= x[t] * s[m];
    }
    amp.push_back(std::sqrt(std::hypot(re, im)));
  }
  std::sort(amp.begin(), amp.end());
  const double v = amp[rank - 1];
  const double gap = std::min(v - amp[rank - 2], amp[rank] - v) / v;
  return {v, gap};
}

// Band 2 (1249.5 to 1350.6 Hz) carries a dense set of tones whose level
// falls 16-fold in amplitude (4-fold in the square-root band sums) between
// blocks 29 and 30; bands 1 and 3 hold steady noise.
TEST_F(GainComp, AgccStepInOneBandScalesTheHead) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  auto& dd = jt65_mod6.dd;
  std::uniform_real_distribution<float> ph(0.0f, 6.2831855f);
  std::vector<float> phase(60);
  for (auto& p : phase) p = ph(gen);
  // The windowed blocks overlap: a step at this sample makes the drop from
  // block 29 to block 30 the largest.
  const long step_at = 66000;
  for (long i = 1; i <= 624000; ++i) {
    float tone = 0.0f;
    for (int t = 0; t < 60; ++t)
      tone += std::sin(6.2831855f * (1255.0f + 1.5f * t) * static_cast<float>(i % 120000) / 12000.0f + phase[t]);
    dd(i) = 30.0f * gauss(gen) + (i < step_at ? 16.0f : 1.0f) * 100.0f * tone;
  }
  const auto before = snapshot(dd);
  agcc(65, 65);
  const float r = common_ratio(before, dd, 1, 66870);
  EXPECT_GT(r, 2.0f * 3.5f);  // divided by 2r with r near 4
  EXPECT_LT(r, 2.0f * 4.5f);
  EXPECT_EQ(dd(66871), before[66871]);
  EXPECT_EQ(dd(624000), before[624000]);  // no rise at the end
}

// A 16-fold rise from sample 590,000: the end ratio is near 4 and the tail
// is divided from a sample that depends on the modes.
TEST_F(GainComp, AgccRiseAtTheEndScalesTheTail) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  auto& dd = jt65_mod6.dd;
  struct Case {
    int nmode, ntxmode;
    long first;
  };
  const Case cases[] = {{65, 65, 605708}, {74, 65, 605708}, {9, 9, 605520}, {10, 65, 605520}, {74, 9, 624000}};
  std::vector<float> noise(624001);
  for (long i = 1; i <= 624000; ++i) noise[i] = 50.0f * gauss(gen) * (i >= 590000 ? 16.0f : 1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE("nmode " + std::to_string(c.nmode) + " ntxmode " + std::to_string(c.ntxmode));
    for (long i = 1; i <= 624000; ++i) dd(i) = noise[i];
    agcc(c.nmode, c.ntxmode);
    EXPECT_EQ(dd(c.first - 1), noise[c.first - 1]);
    const float r = common_ratio(noise, dd, c.first, 624000);
    EXPECT_GT(r, 2.0f * 3.5f);
    EXPECT_LT(r, 2.0f * 4.5f);
    EXPECT_EQ(dd(1), noise[1]);
  }
}

TEST_F(GainComp, Agccft4ZeroHeadStaysZeroAndTailIsNormalised) {
  auto& dd4 = ft4_mod1.dd4;
  for (long i = 1; i <= 73728; ++i) dd4(i) = i <= 8192 ? 0.0f : 400.0f * gauss(gen);
  const auto before = snapshot(dd4);
  agccft4();
  for (long i = 1; i <= 8192; ++i) ASSERT_EQ(dd4(i), 0.0f);
  EXPECT_EQ(dd4(8193), before[8193]);
  EXPECT_EQ(dd4(64384), before[64384]);
  EXPECT_GT(common_ratio(before, dd4, 64385, 73728), 1.0f);
}

// Head and tail block are each divided by their median amplitude, rank
// 1707 of the 3413 bins 1..3413; the shifted window's last two values are
// negative.
TEST_F(GainComp, Agccft4LevelsAreTheMedianAmplitudes) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  auto& dd4 = ft4_mod1.dd4;
  for (long i = 1; i <= 73728; ++i) dd4(i) = (i <= 8192 ? 3000.0f : 400.0f) * gauss(gen);
  const auto before = snapshot(dd4);
  farray<float, 1, 73728> orig;
  for (long i = 1; i <= 73728; ++i) orig(i) = before[i];
  agccft4();
  farray<float, 1, 8192> w11;
  for (int i = 1; i <= 8192; ++i)
    w11(i) = std::sin(static_cast<float>(i + 2) * 3.14159265f / 8192.0f);
  EXPECT_LT(w11(8191), 0.0f);
  EXPECT_LT(w11(8192), 0.0f);
  struct Case {
    long block_first, first, last;
  };
  for (const Case c : {Case{1, 1, 8192}, Case{64385, 64385, 73728}}) {
    SCOPED_TRACE("block at " + std::to_string(c.block_first));
    const rank_level want = level_at_rank(orig, c.block_first, 8192, w11, 0.0007f, 1, 3413, 1707);
    ASSERT_GT(want.gap, 1.0e-5);
    EXPECT_NEAR(common_ratio(before, dd4, c.first, c.last), want.level, 1.0e-5 * want.level);
  }
  EXPECT_EQ(dd4(8193), before[8193]);
  EXPECT_EQ(dd4(64384), before[64384]);
}

// Noise of one level in every 1024-sample block, one block quieter.
void fill_blocks(std::mt19937& gen, int quiet_block, float quiet_gain) {
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  for (long i = 1; i <= 180000; ++i) {
    const long j = (i - 1) / 1024 + 1;
    ft8_mod1.dd8(i) = 1000.0f * gauss(gen) * (j == quiet_block ? quiet_gain : 1.0f);
  }
}

TEST_F(GainComp, Agccft8TimeOffsetFromTheQuietestBlock) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  struct Case {
    int quiet_block;
    float gain;
    float want;
  };
  const Case cases[] = {{100, 0.1f, 15.0f * 100 / 175 - 15.0f}, {80, 0.1f, 15.0f * 80 / 175}, {1, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.quiet_block));
    fill_blocks(gen, c.quiet_block, c.gain);
    if (c.gain == 0.0f) ft8_mod1.dd8.fill(0.0f);  // nothing above 0.001
    const auto before = snapshot(ft8_mod1.dd8);
    ft8_mod1.lagccbail = true;
    float forcedt = 99.0f;
    agccft8(200, 3000, true, forcedt);
    EXPECT_NEAR(forcedt, c.want, 1e-5f);
    EXPECT_TRUE(ft8_mod1.lagccbail);
    EXPECT_EQ(snapshot(ft8_mod1.dd8), before);
  }
}

// nfb above 4999 stops at bin 426: a loud tone at 5500 Hz (bin 469) in the
// quiet block must not count.
TEST_F(GainComp, Agccft8BandEndsAt4992Hz) {
  fill_blocks(gen, 50, 0.1f);
  for (long i = 49 * 1024 + 1; i <= 50 * 1024; ++i)
    ft8_mod1.dd8(i) += 1.0e5f * std::sin(6.2831855f * 5500.0f * i / 12000.0f);
  float forcedt = 0.0f;
  agccft8(200, 6000, true, forcedt);
  EXPECT_NEAR(forcedt, 15.0f * 50 / 175, 1e-5f);
}

TEST_F(GainComp, Agccft8BailsOnEvenOrWeakLevelsAndNarrowBands) {
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  struct Case {
    const char* what;
    long quiet_first, quiet_last;
    float quiet_gain;
    int nfa, nfb;
  };
  const Case cases[] = {
      {"even levels", 0, -1, 1.0f, 200, 3000},
      {"one weak block", 3841, 4864, 1.0e-4f, 200, 3000},
      {"two-bin band", 0, -1, 1.0f, 1000, 1010},
      {"band above 5000 Hz", 0, -1, 1.0f, 5200, 5900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill_blocks(gen, 0, 1.0f);
    for (long i = c.quiet_first; i <= c.quiet_last; ++i) ft8_mod1.dd8(i) *= c.quiet_gain;
    const auto before = snapshot(ft8_mod1.dd8);
    ft8_mod1.lagccbail = false;
    float forcedt = 0.0f;
    agccft8(c.nfa, c.nfb, false, forcedt);
    EXPECT_TRUE(ft8_mod1.lagccbail);
    EXPECT_EQ(forcedt, 0.0f);
    EXPECT_EQ(snapshot(ft8_mod1.dd8), before);
  }
}

// A loud head: each 960-sample block of the head and of the tail stretch
// is divided by its own level, the end of the period is silenced.
TEST_F(GainComp, Agccft8CompensatesHeadAndTail) {
  fill_blocks(gen, 0, 1.0f);
  for (long i = 1; i <= 9600; ++i) ft8_mod1.dd8(i) *= 9.0f;
  const auto before = snapshot(ft8_mod1.dd8);
  ft8_mod1.lagccbail = true;
  float forcedt = 0.0f;
  agccft8(200, 3000, false, forcedt);
  EXPECT_FALSE(ft8_mod1.lagccbail);
  std::vector<float> lev(179, 0.0f);
  for (int j = 1; j <= 178; ++j) {
    if (j > 10 && j < 169) continue;
    lev[j] = common_ratio(before, ft8_mod1.dd8, 960L * (j - 1) + 1, 960L * j);
    EXPECT_GT(lev[j], 0.0f) << j;
  }
  EXPECT_GT(lev[5] / lev[170], 2.5f);  // sqrt of 9 in amplitude
  // Each divisor is the amplitude of rank nh = (ib - ia) / 2, just below the
  // median: band 200..3000 Hz is bins 18..256, nh 119.
  farray<float, 1, 1024> w11;
  for (int i = 1; i <= 1024; ++i) w11(i) = std::sin(ft8_mod1.twopi * static_cast<float>(i) / 2048.0f);
  farray<float, 1, 180000> orig;
  for (long i = 1; i <= 180000; ++i) orig(i) = before[i];
  for (int j : {1, 4, 10, 169, 175, 178}) {
    const rank_level want = level_at_rank(orig, 960L * (j - 1) + 1, 1024, w11, 0.0011f, 18, 256, 119);
    ASSERT_GT(want.gap, 1.0e-4) << j;  // a neighbouring rank would be seen
    EXPECT_NEAR(lev[j], want.level, 1.0e-5 * want.level) << j;
  }
  EXPECT_FLOAT_EQ(common_ratio(before, ft8_mod1.dd8, 170881, 171650), lev[178]);
  EXPECT_EQ(ft8_mod1.dd8(9601), before[9601]);
  EXPECT_EQ(ft8_mod1.dd8(161280), before[161280]);
  for (long i = 171651; i <= 180000; ++i) ASSERT_EQ(ft8_mod1.dd8(i), 0.0f) << i;
}

}  // namespace
}  // namespace zv
