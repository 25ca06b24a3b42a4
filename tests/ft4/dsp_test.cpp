// FT4 signal routines: candidate search, downsampling, the sync metric at
// the edges of the baseband, bit metrics and their sync check, the
// waveform, subtraction, and the time windows of the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <vector>

#include "ft4/ft4_search.h"
#include "ft4_test_util.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

// ---------------------------------------------------------- candidates --

TEST(Ft4Candidates, NoBaselineLeavesTheListAlone) {
  // Silence, audio that is not a number, and a band ending below the
  // lowest fitted bin (201 Hz) have no baseline to divide by.
  struct c {
    const char* what;
    float sample;
    float fb;
  } cases[] = {{"silence", 0.0f, 3000.0f}, {"NaN", std::nanf(""), 3000.0f}, {"band below 201 Hz", 50.0f, 150.0f}};
  for (const c& k : cases) {
    for (int i = 1; i <= kNmax; ++i) ft4_mod1.dd4(i) = (i % 7 == 0) ? k.sample : 0.5f * k.sample;
    candidates cand;
    cand.fill(7.0f);
    int ncand = -5;
    getcandidates4(100.0f, k.fb, 1.2f, 1500, 100, cand, ncand);
    EXPECT_EQ(ncand, -5) << k.what;
    EXPECT_EQ(cand(1, 1), 7.0f) << k.what;
  }
}

TEST(Ft4Candidates, BandOfFewBinsStillFindsTheSignal) {
  // Six bins: the baseline segments are empty and the fit has no points.
  load_period({sig(1000.0f, 0.0f, -5, "CQ K1ABC FN42")}, 13);
  candidates c;
  c.fill(0.0f);
  int ncand = 0;
  getcandidates4(1020.0f, 1050.0f, 1.2f, 1500, 100, c, ncand);
  ASSERT_GE(ncand, 1);
  EXPECT_NEAR(c(1, 1), 1000.0f, 3.0f);
}

TEST(Ft4Candidates, SignalsFoundNearQsoFrequencyFirstAndListCapped) {
  const std::uint64_t seed = 11;
  SCOPED_TRACE("seed " + std::to_string(seed));
  load_period({sig(600, 0, -8, "CQ K1ABC FN42"), sig(1200, 0.2, -8, "K1ABC W9XYZ -12"),
               sig(1800, -0.1, -8, "W9XYZ K1ABC R-09")},
              seed);
  candidates c;
  c.fill(0.0f);
  int ncand = 0;
  getcandidates4(200.0f, 3000.0f, 1.2f, 1810, 100, c, ncand);
  ASSERT_GE(ncand, 3);
  EXPECT_NEAR(c(1, 1), 1800.0f, 3.0f);  // within 20 Hz of 1810: first
  std::vector<float> found;
  for (int n = 2; n <= ncand; ++n) {
    EXPECT_GE(c(2, n), 1.2f);
    if (n > 2) {
      EXPECT_GT(c(1, n), c(1, n - 1));  // the far group in increasing frequency
    }
    found.push_back(c(1, n));
  }
  auto has = [&](float f) {
    for (float x : found)
      if (std::abs(x - f) <= 3.0f) return true;
    return false;
  };
  EXPECT_TRUE(has(600.0f));
  EXPECT_TRUE(has(1200.0f));

  // Two places: the scan stops at the second peak, so 1800 is lost.
  c.fill(0.0f);
  getcandidates4(200.0f, 3000.0f, 1.2f, 1810, 2, c, ncand);
  EXPECT_EQ(ncand, 2);
  EXPECT_LT(c(1, 1), 1700.0f);
  EXPECT_LT(c(1, 2), 1700.0f);
  EXPECT_EQ(c(1, 3), 0.0f);
}

// The near group reaches 20 Hz from the QSO frequency on either side.
TEST(Ft4Candidates, NearGroupReachesTwentyHertz) {
  const std::uint64_t seed = 11;
  SCOPED_TRACE("seed " + std::to_string(seed));
  load_period({sig(600, 0, -8, "CQ K1ABC FN42"), sig(1800, -0.1, -8, "W9XYZ K1ABC R-09")}, seed);
  candidates c;
  c.fill(0.0f);
  int ncand = 0;
  getcandidates4(200.0f, 3000.0f, 1.2f, 100, 100, c, ncand);
  // Position (1-based) of the strongest candidate within 10 Hz of f_hz.
  auto position = [&](float f_hz) {
    int best = 0;
    for (int n = 1; n <= ncand; ++n)
      if (std::abs(c(1, n) - f_hz) <= 10.0f && (best == 0 || c(2, n) > c(2, best))) best = n;
    return best;
  };
  ASSERT_GT(position(600.0f), 0);
  ASSERT_GT(position(1800.0f), 0);
  const float f = c(1, position(1800.0f));
  // The far group is in increasing frequency, so the 600-Hz candidate
  // comes first unless f is in the near group.
  const struct {
    int nfqso;
    bool near;
  } cases[] = {
      {static_cast<int>(std::floor(f)) + 20, true},  // 20 - frac(f) above it
      {static_cast<int>(std::floor(f)) + 21, false},
      {static_cast<int>(std::ceil(f)) - 20, true},
      {static_cast<int>(std::ceil(f)) - 21, false},
  };
  for (const auto& k : cases) {
    c.fill(0.0f);
    getcandidates4(200.0f, 3000.0f, 1.2f, k.nfqso, 100, c, ncand);
    int at = 0;
    for (int n = 1; n <= ncand; ++n)
      if (c(1, n) == f) at = n;
    ASSERT_GT(at, 0);
    EXPECT_EQ(at < position(600.0f), k.near) << "QSO frequency " << k.nfqso << ", candidate " << f;
  }
}

// ---------------------------------------------------------- downsampling --

TEST(Ft4Downsample, ToneAtTheCandidateIsSteadyAndOneToneUpTurnsPerSample) {
  // 1500 Hz is exactly bin 9216 of the period transform.
  const double df = 12000.0 / 73728.0;
  struct c {
    double f;
    double dphase;  // expected phase step per baseband sample
  } cases[] = {{9216 * df, 0.0}, {(9216 + 128) * df, 2.0 * M_PI / 32.0}};
  for (const c& k : cases) {
    for (int i = 1; i <= kNmax; ++i) ft4_mod1.dd4(i) = static_cast<float>(100.0 * std::cos(2.0 * M_PI * k.f * (i - 1) / 12000.0));
    baseband a, b;
    ft4_downsample(1, 1500.0f, a);
    ft4_downsample(0, 1500.0f, b);
    for (int n = 0; n < 4096; ++n) ASSERT_EQ(a(n), b(n)) << n;  // kept spectrum reused exactly
    for (int n = 1000; n < 3000; ++n) {
      const double step = std::arg(std::complex<double>(a(n + 1)) * std::conj(std::complex<double>(a(n))));
      ASSERT_NEAR(step, k.dphase, 1e-3) << "f " << k.f << " n " << n;
      ASSERT_NEAR(std::abs(a(n)), std::abs(a(1000)), 1e-3 * std::abs(a(1000)));
    }
  }
}

// ------------------------------------------------------------- sync4d ---

// Reference sample k (1..64) of sync group g (1..4), from its definition:
// phase steps of pi*tone/8 per sample, 16 samples per symbol.
std::complex<double> ref(int k, int g) {
  const int tones[4][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}};
  double phi = 0.0;
  for (int j = 1; j < k; ++j) phi += M_PI * tones[g - 1][(j - 1) / 16] / 8.0;
  return std::polar(1.0, phi);
}

TEST(Ft4Sync4d, GroupsAtTheEdgesOfTheBaseband) {
  tweak ones;
  ones.fill(cfloat(1.0f, 0.0f));
  // The baseband holds group g's reference where the start i0 would read
  // it; the metric counts the samples that are summed.
  struct c {
    int i0;
    int g;
    int first;   // baseband sample of the first reference sample placed
    int kfirst;  // that reference sample
    int count;   // samples placed
    int summed;  // samples the metric sums
  } cases[] = {
      {3968, 1, 3968, 1, 64, 64},  // group 1 just fits
      {3969, 1, 3969, 1, 64, 0},   // one past: dropped
      {-93, 1, 0, 47, 18, 18},     // early start: the last 18 samples
      {-94, 1, 0, 48, 17, 0},      // earlier: dropped
      {894, 4, 4062, 1, 17, 17},   // late start: the first 17 of group 4
      {895, 4, 4063, 1, 16, 0},    // later: dropped
  };
  for (const c& k : cases) {
    baseband cd0;
    cd0.fill(cfloat(0.0f, 0.0f));
    for (int j = 0; j < k.count; ++j) {
      const std::complex<double> r = ref(k.kfirst + j, k.g);
      cd0(k.first + 2 * j) = cfloat(static_cast<float>(r.real()), static_cast<float>(r.imag()));
    }
    float sync = -1.0f;
    sync4d(cd0, k.i0, ones, 1, sync);
    EXPECT_NEAR(sync, k.summed / 64.0f, 1e-4f) << "i0 " << k.i0;
  }
}

TEST(Ft4Sync4d, ScanOfManyStartsEqualsSingleEvaluations) {
  const std::uint64_t seed = 12;
  SCOPED_TRACE("seed " + std::to_string(seed));
  load_period({sig(1000.0f, 0.2f, -5, "CQ K1ABC FN42")}, seed);
  baseband cd0;
  ft4_downsample(1, 1000.0f, cd0);
  tweak tw;
  for (int k = 1; k <= 64; ++k) tw(k) = std::polar(1.0f, 0.01f * static_cast<float>(k));
  sync_references refs;
  sync4d_refs(tw, 1, refs);
  for (int step : {1, 4}) {
    const int first = -480, n = 2500 / step;
    std::vector<float> scan(static_cast<std::size_t>(n));
    sync4d_scan(cd0, first, step, n, refs, scan.data());
    for (int j = 0; j < n; ++j) {
      float one = -1.0f;
      sync4d(cd0, first + j * step, tw, 1, one);
      ASSERT_EQ(scan[static_cast<std::size_t>(j)], one) << "start " << first + j * step;
    }
  }
}

// ---------------------------------------------------------- bit metrics --

// An ideal frame whose first `wrong` sync symbols carry a tone that is
// not theirs, and optionally one symbol silenced (all four tones tie).
frame_samples frame_with_sync_damage(int wrong, int silent_symbol = 0) {
  tones t = tones_of("K1ABC W9XYZ RR73");
  const int syncs[16] = {1, 2, 3, 4, 34, 35, 36, 37, 67, 68, 69, 70, 100, 101, 102, 103};
  for (int i = 0; i < wrong; ++i) t(syncs[i]) = (t(syncs[i]) + 1) % 4;
  frame_samples cd = ideal_frame(t);
  if (silent_symbol > 0)
    for (int n = 0; n < 32; ++n) cd(32 * (silent_symbol - 1) + n) = cfloat(0.0f, 0.0f);
  return cd;
}

TEST(Ft4BitMetrics, SyncCheckPassesEightMatchingSymbolsAndRejectsSeven) {
  // With the first eight sync symbols wrong, eight still match.  A tie
  // reads as the lowest tone: silencing symbol 102 (sync tone 0) keeps
  // its match, silencing symbol 103 (sync tone 1) loses it.
  struct c {
    int wrong;
    int silent;
    int badsync;
  } cases[] = {{8, 0, 0}, {9, 0, 1}, {8, 102, 0}, {8, 103, 1}, {0, 0, 0}};
  for (const c& k : cases) {
    bit_metrics bm;
    bm.fill(42.0f);
    int bad = -1;
    get_ft4_bitmetrics(frame_with_sync_damage(k.wrong, k.silent), bm, bad);
    EXPECT_EQ(bad, k.badsync) << "wrong " << k.wrong << " silent " << k.silent;
    if (bad == 1) {
      for (float v : bm) ASSERT_EQ(v, 42.0f);  // untouched
    } else {
      for (int col = 1; col <= 3; ++col) {
        double ss = 0;
        for (int i = 1; i <= 206; ++i) ss += static_cast<double>(bm(i, col)) * bm(i, col);
        EXPECT_NEAR(ss / 206.0, 1.0, 1e-4) << "column " << col;
      }
    }
  }
  frame_samples zero;
  zero.fill(cfloat(0.0f, 0.0f));
  bit_metrics bm;
  int bad = -1;
  get_ft4_bitmetrics(zero, bm, bad);
  EXPECT_EQ(bad, 1);
}

TEST(Ft4BitMetrics, HardDecisionsOfEveryColumnGiveTheCodeBits) {
  const tones t = tones_of("CQ K1ABC FN42");
  bit_metrics bm;
  int bad = -1;
  get_ft4_bitmetrics(ideal_frame(t), bm, bad);
  ASSERT_EQ(bad, 0);
  const int bits_of_tone[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int col = 1; col <= 3; ++col)
    for (int k = 1; k <= 103; ++k)
      for (int b = 0; b < 2; ++b)
        ASSERT_EQ(bm(2 * k - 1 + b, col) > 0.0f ? 1 : 0, bits_of_tone[t(k)][b])
            << "column " << col << " symbol " << k;
}

// ------------------------------------------------------------- waveform --

TEST(Ft4Waveform, SmoothEndsAndToneFrequencies) {
  const tones t = tones_of("CQ K1ABC FN42");
  const int nwave = 105 * 576;
  std::vector<cfloat> c(nwave);
  std::vector<float> w(nwave, 5.0f), r(nwave);
  const float f0 = 1000.0f;
  gen_ft4wave(t.data(), 103, 576, 12000.0f, f0, c.data(), w.data(), 1, nwave);
  for (float v : w) ASSERT_EQ(v, 0.0f);
  gen_ft4wave(t.data(), 103, 576, 12000.0f, f0, nullptr, r.data(), 0, nwave);
  for (int i = 0; i < nwave; ++i) ASSERT_NEAR(r[i], c[i].imag(), 1e-6f);

  EXPECT_EQ(std::abs(c[0]), 0.0f);
  EXPECT_LT(std::abs(c[100]), std::abs(c[400]));
  EXPECT_NEAR(std::abs(c[576]), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(c[104 * 576 - 1]), 1.0f, 1e-5f);
  EXPECT_GT(std::abs(c[104 * 576 + 100]), std::abs(c[104 * 576 + 400]));
  EXPECT_LT(std::abs(c[nwave - 1]), 1e-4f);
  // Mid-symbol frequency: f0 + tone * 12000/576.
  for (int k = 1; k <= 103; ++k) {
    const int i = k * 576 + 288;  // 0-based sample in the middle of symbol k
    const double step = std::arg(std::complex<double>(c[i + 1]) * std::conj(std::complex<double>(c[i])));
    const double f = step * 12000.0 / (2.0 * M_PI);
    ASSERT_NEAR(f, f0 + t(k) * 12000.0 / 576.0, 0.5) << "symbol " << k;
  }
}

// ----------------------------------------------------------- subtraction --

double energy(int first, int last) {
  double e = 0;
  for (int i = first; i <= last; ++i) e += static_cast<double>(ft4_mod1.dd4(i)) * ft4_mod1.dd4(i);
  return e;
}

TEST(Ft4Subtract, RemovesTheSignalAlsoWhenItStartsAtTheBufferStart) {
  // The amplitude filter spans 1401 samples: it cannot follow the rising
  // and falling ends fully, so the interior is removed far more deeply.
  struct c {
    float dt;
  } cases[] = {{0.1f}, {-0.5f}};
  for (const c& k : cases) {
    load_period({sig(1234.5f, k.dt, 10, "K1ABC W9XYZ RR73")}, 1, false);
    const int first = std::max(1, static_cast<int>((0.5f + k.dt) * 12000.0f) - 576 + 1);
    const int last = static_cast<int>((0.5f + k.dt) * 12000.0f) + 104 * 576;
    const double before = energy(1, kNmax), inner_before = energy(first + 2000, last - 2000);
    subtractft4(tones_of("K1ABC W9XYZ RR73"), 1234.5f, 0.5f + k.dt);
    const double ratio = energy(1, kNmax) / before;
    const double inner = energy(first + 2000, last - 2000) / inner_before;
    std::printf("dt %.2f: residual %.1f dB, away from the ends %.1f dB\n", k.dt, 10 * std::log10(ratio),
                10 * std::log10(inner));
    EXPECT_LT(ratio, 0.003) << "dt " << k.dt;
    EXPECT_LT(inner, 1e-8) << "dt " << k.dt;
  }
}

// A signal whose amplitude grows steadily: the low-pass filter follows a
// straight line exactly, so what is left is the filter's time placement
// alone.  The smoothed amplitude runs one sample ahead of the audio, which
// leaves audio(n) * (1 - a(n+1)/a(n)) behind; a kernel placed a sample
// earlier or later leaves nothing or twice that.
TEST(Ft4Subtract, FollowsAChangingAmplitudeOneSampleAhead) {
  const tones t = tones_of("K1ABC W9XYZ RR73");
  std::vector<cfloat> cwave(kNwaveSub);
  gen_ft4wave(t.data(), kNsym, kNsps, 12000.0f, 1234.5f, cwave.data(), nullptr, 1, kNwaveSub);
  const float dt = 0.1f;
  const long start = std::lround((0.5f + dt) * 12000.0f) - kNsps;  // wave sample 1 at start + 1
  auto amp = [](long i) { return 200.0 + 2800.0 * static_cast<double>(i) / kNmax; };
  ft4_mod1.dd4.fill(0.0f);
  for (int n = 1; n <= kNwaveSub; ++n) {
    const long i = start + n;
    ft4_mod1.dd4(i) = static_cast<float>(amp(i) * cwave[static_cast<std::size_t>(n - 1)].real());
  }
  const auto before = ft4_mod1.dd4;
  subtractft4(t, 1234.5f, 0.5f + dt);
  double e_expected = 0, e_diff = 0;
  for (long i = start + 3000; i <= start + kNwaveSub - 3000; ++i) {
    const double expected = before(i) * (1.0 - amp(i + 1) / amp(i));
    e_expected += expected * expected;
    e_diff += (ft4_mod1.dd4(i) - expected) * (ft4_mod1.dd4(i) - expected);
  }
  std::printf("residual off the one-sample-ahead prediction: %.1f dB of it\n", 10 * std::log10(e_diff / e_expected));
  EXPECT_LT(e_diff, 0.1 * e_expected);
}

// ------------------------------------------------------- search windows --

TEST(Ft4Search, SegmentWindowsFromTheAverageTimeOffset) {
  struct c {
    float avexdt;
    bool lswl;
    int w[3][2];
  } cases[] = {
      {0.0f, false, {{194, 730}, {731, 1266}, {-344, 193}}},
      {1.0e-7f, false, {{194, 730}, {731, 1266}, {-344, 193}}},
      {0.0f, true, {{179, 823}, {824, 1467}, {-467, 178}}},
      {1.0e-6f, false, {{158, 647}, {648, 1137}, {-333, 157}}},  // ndt = -333
      {0.2f, true, {{424, 1046}, {1047, 1669}, {-200, 423}}},  // ndt = -200
      {1.0e9f, false, {{1000491, 1000980}, {1000981, 1001470}, {1000000, 1000490}}},  // held
  };
  for (const c& k : cases) {
    segment_window w[3];
    ft4_segment_windows(k.avexdt, k.lswl, w);
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(w[s].first, k.w[s][0]) << k.avexdt << " segment " << s + 1;
      EXPECT_EQ(w[s].last, k.w[s][1]) << k.avexdt << " segment " << s + 1;
    }
  }
}

}  // namespace
}  // namespace zv
