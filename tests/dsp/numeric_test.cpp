// Sorting, percentile, fit, determinant and the small signal helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/dsp.h"
#include "support/fmath.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

// Wraps indexx for a whole vector. The result holds 1-based positions, so callers subtract 1
// before using an entry to index v.
std::vector<int> indexx_of(const std::vector<float>& v) {
  std::vector<int> ix(v.size());
  indexx(v.data(), static_cast<int>(v.size()), ix.data());
  return ix;
}

TEST(Indexx, WorkedExamples) {
  struct Case {
    std::vector<float> arr;
    std::vector<int> want;
  };
  // The wanted lists give positions, not ranks: for 3, 1, 2 the smallest value is at position 2,
  // the next at 3 and the largest at 1, hence {2, 3, 1}.
  const Case cases[] = {
      {{3.0f, 1.0f, 2.0f}, {2, 3, 1}},
      {{5.0f}, {1}},
      // Seven values are still sorted by insertion: ties keep their order.
      {{4, 1, 3, 1, 5, 9, 2}, {2, 4, 7, 3, 1, 5, 6}},
      // Eight take the partition path, which reorders equal keys.
      {{2, 2, 2, 2, 2, 2, 2, 2}, {6, 4, 7, 1, 5, 2, 3, 8}},
      // Longer runs with many ties: nested partitions, then insertion.
      {{3, 4, 3, 3, 4, 4, 1, 1, 4, 3, 5, 4, 1, 0, 3, 2, 1, 0, 4, 5},
       {14, 18, 7, 8, 13, 17, 16, 15, 10, 1, 3, 4, 5, 19, 12, 6, 2, 9, 11, 20}},
      {{0, 9, 6, 7, 9, 2, 9, 0, 8, 1, 0, 0, 3, 3, 9, 0, 7, 5, 7, 9,
        3, 8, 3, 4, 7, 0, 1, 7, 4, 6, 8, 1, 4, 5, 3, 8, 4, 0, 1, 9},
       {38, 12, 1, 8, 16, 11, 26, 39, 32, 27, 10, 6, 23, 14, 13, 35, 21, 37, 29, 33,
        24, 34, 18, 30, 3, 28, 4, 17, 19, 25, 9, 36, 31, 22, 20, 2, 15, 7, 5, 40}},
  };
  // Whole index lists are compared, so the order among equal keys is pinned too. A different sort
  // that is just as correct would fail here.
  for (const auto& c : cases) EXPECT_EQ(indexx_of(c.arr), c.want);
}

// Long random arrays, many ties: the result is a permutation in ascending
// key order.
TEST(Indexx, RandomArraysComeOutSorted) {
  const unsigned seed = 4242;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  for (int n : {2, 6, 7, 8, 50, 1000, 100000}) {
    // About n / 3 distinct keys for n values puts roughly three equal keys on each value: n = 1000
    // draws from 0..334.
    std::uniform_int_distribution<int> d(0, n / 3 + 1);
    std::vector<float> v(n);
    for (auto& x : v) x = static_cast<float>(d(gen));
    const auto ix = indexx_of(v);
    std::vector<int> seen(n + 1, 0);
    for (int i = 0; i < n; ++i) {
      // The two range checks must stay fatal and come first, because the entry is used as an index
      // into seen and v right after.
      ASSERT_GE(ix[i], 1);
      ASSERT_LE(ix[i], n);
      ++seen[ix[i]];
      if (i > 0) {
        ASSERT_LE(v[ix[i - 1] - 1], v[ix[i] - 1]) << "n " << n << " at " << i;
      }
    }
    // There are n slots after the unused slot 0, so n counts of exactly 1 mean that no position is
    // missing or repeated.
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n);
  }
}

TEST(Shell, SortsAndLeavesSortedAlone) {
  std::vector<float> a = {5, -1, 3, 3, 0, 14, 2, 8, 7, 6, 1, 9, 4, 11, 10};
  std::vector<float> want = a;
  std::sort(want.begin(), want.end());
  shell(static_cast<int>(a.size()), a.data());
  EXPECT_EQ(a, want);
  // The second pass gets input that is already in order and must leave it unchanged.
  shell(static_cast<int>(a.size()), a.data());
  EXPECT_EQ(a, want);
  float one = 3.5f;
  shell(1, &one);
  EXPECT_EQ(one, 3.5f);
}

TEST(Pctile, WorkedExamples) {
  const std::vector<float> x = {5, 1, 4, 2, 3};
  struct Case {
    int npct;
    float want;
  };
  // 50 gives 2, 70 gives 3 and 90 gives 4: 5 * 0.01 rounds below 0.05 in 32-bit
  // reals, so 2.5, 3.5 and 4.5 come out just below the half.
  const Case cases[] = {{50, 2.0f}, {0, 1.0f}, {100, 5.0f}, {101, 1.0f}, {-1, 1.0f}, {90, 4.0f}, {70, 3.0f}};
  for (const auto& c : cases) {
    // Preset to a value that is not in x, so a call that leaves xpct unwritten shows up.
    // Percentages outside 0..100 are expected to give the smallest value, 1.
    float xpct = -1.0f;
    pctile(x.data(), 5, c.npct, xpct);
    EXPECT_EQ(xpct, c.want) << "npct " << c.npct;
  }
  EXPECT_EQ(x, (std::vector<float>{5, 1, 4, 2, 3}));  // input untouched
  // Reset to 0 so that the 1 expected for a negative count must come from the call: the
  // smallest-value fallback covers a bad n as well as a bad npct.
  float xpct = 0.0f;
  pctile(x.data(), -1, 50, xpct);
  EXPECT_EQ(xpct, 1.0f);
}

// The percentile is the value a full sort puts at its rank, bit for bit,
// whatever the data: ties, both zeros, NaNs, infinities.
TEST(Pctile, SameValueAsTheSortedArray) {
  const unsigned seed = 11;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, 9);
  std::normal_distribution<float> g(0.0f, 1.0f);
  // The kinds build on each other: 0 is plain noise, 1 adds rounded values, 2 adds zeros of both
  // signs, 3 adds NaNs and negative infinities.
  for (int kind = 0; kind < 4; ++kind)
    for (int n : {1, 2, 7, 100, 1001}) {
      std::vector<float> x(static_cast<std::size_t>(n));
      for (float& v : x) {
        v = g(rng);
        const int p = pick(rng);
        if (kind >= 1 && p < 2) v = std::round(v);  // ties
        if (kind >= 2 && p == 2) v = 0.0f;
        if (kind >= 2 && p == 3) v = -0.0f;
        if (kind == 3 && p == 4) v = std::nanf("");
        if (kind == 3 && p == 5) v = -INFINITY;
      }
      for (int npct : {0, 10, 50, 90, 100}) {
        std::vector<float> sorted = x;
        // The reference order comes from shell, not std::sort: NaNs break the strict ordering
        // std::sort requires, and where they end up depends on the algorithm. A change to shell
        // therefore also moves the values expected of pctile.
        shell(n, sorted.data());
        // The grouping matters: n * 0.01 is rounded to 32 bits before npct multiplies it, which
        // can decide a rank lying near a half. For n = 1 and npct = 10 the product 0.1 rounds to
        // rank 0, which the clamp lifts to 1.
        int j = nint((static_cast<float>(n) * 0.01f) * static_cast<float>(npct));
        j = std::clamp(j, 1, n);
        const float want = sorted[static_cast<std::size_t>(j - 1)];
        float got = 0.0f;
        pctile(x.data(), n, npct, got);
        // Bits are compared because == would accept -0 for +0 and would reject a NaN that matches.
        std::uint32_t bw, bg;
        std::memcpy(&bw, &want, 4);
        std::memcpy(&bg, &got, 4);
        EXPECT_EQ(bg, bw) << "kind " << kind << " n " << n << " npct " << npct;
      }
    }
}

TEST(Polyfit, ExactLineAndSingularSystem) {
  const double x[] = {0.0, 1.0, 2.0};
  const double y[] = {1.0, 3.0, 5.0};
  const double sig[] = {1.0, 1.0, 1.0};
  double a[2];
  double chisqr = -1;
  polyfit(x, y, sig, 3, 2, 0, a, chisqr);
  // Coefficients come lowest power first: 1 + 2x passes through 1, 3 and 5.
  EXPECT_NEAR(a[0], 1.0, 1e-12);
  EXPECT_NEAR(a[1], 2.0, 1e-12);
  EXPECT_NEAR(chisqr, 0.0, 1e-12);
  // Weighted by 1/sigma^2 a quadratic is still exact.
  const double xq[] = {-1.0, 0.5, 2.0, 3.0};
  double yq[4];
  for (int i = 0; i < 4; ++i) yq[i] = 0.5 - xq[i] + 0.25 * xq[i] * xq[i];
  const double sq[] = {1.0, 2.0, 0.5, 1.0};
  double aq[3];
  polyfit(xq, yq, sq, 4, 3, 1, aq, chisqr);
  EXPECT_NEAR(aq[0], 0.5, 1e-10);
  EXPECT_NEAR(aq[1], -1.0, 1e-10);
  EXPECT_NEAR(aq[2], 0.25, 1e-10);
  // All x equal: the system is singular.
  const double xs[] = {2.0, 2.0, 2.0};
  polyfit(xs, y, sig, 3, 2, 0, a, chisqr);
  // a still held 1 and 2 from the first fit, so these zeros show that the singular case overwrites
  // the output.
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(a[1], 0.0);
  EXPECT_EQ(chisqr, 0.0);
}

TEST(Determ, WorkedExamples) {
  determ_matrix m;
  m.fill(0.0);
  m(1, 2) = 1.0;
  m(2, 1) = 1.0;
  EXPECT_EQ(determ(m, 2), -1.0);  // a column exchange negates
  m.fill(0.0);
  m(1, 1) = 2;  m(1, 2) = 1;  m(1, 3) = 4;
  m(2, 1) = 0;  m(2, 2) = 0;  m(2, 3) = 0;  // zero row
  m(3, 1) = 1;  m(3, 2) = 5;  m(3, 3) = 3;
  EXPECT_EQ(determ(m, 3), 0.0);
  m.fill(0.0);
  m(1, 1) = 2;  m(1, 2) = 1;  m(1, 3) = 4;
  m(2, 1) = 1;  m(2, 2) = 3;  m(2, 3) = 2;
  m(3, 1) = 1;  m(3, 2) = 5;  m(3, 3) = 3;
  // Expansion along the first row: -2 - 1 + 8 = 5.
  EXPECT_NEAR(determ(m, 3), 2 * (9 - 10) - 1 * (3 - 2) + 4 * (5 - 3), 1e-12);
  // Order 0 gives the empty product, 1.
  EXPECT_EQ(determ(m, 0), 1.0);
}

TEST(SmallHelpers, DbSmoothingPeakAndPulse) {
  EXPECT_EQ(db(1.0f), 0.0f);
  // The plain formula would give -100 here; the floor of -99 takes over somewhere between 1e-10
  // and 1e-9. Zero, negative and NaN inputs must end on the same floor.
  EXPECT_EQ(db(1.0e-10f), -99.0f);
  EXPECT_NEAR(db(1.0e-9f), -90.0f, 1e-5f);
  EXPECT_EQ(db(0.0f), -99.0f);
  EXPECT_EQ(db(-3.0f), -99.0f);
  EXPECT_EQ(db(std::nanf("")), -99.0f);

  std::vector<float> x = {0, 4, 0, 4};
  smo121(x.data(), 4);
  // The ends stay as they are and inner points become (left + 2 * middle + right) / 4 of the
  // original values. The third is (4 + 0 + 4) / 4 = 2; reusing the already smoothed neighbour 2
  // would give 1.5.
  EXPECT_EQ(x, (std::vector<float>{0, 2, 2, 4}));
  std::vector<float> two = {1, 9};
  smo121(two.data(), 2);
  EXPECT_EQ(two, (std::vector<float>{1, 9}));

  const struct { float ym, y0, yp, dx; } peaks[] = {
      {1, 2, 1, 0.0f},
      {0, 1, 1, 0.5f},
      {1, 1, 0, -0.5f},
      {1, 1, 1, 0.0f},  // flat: no vertex, the peak stays on the middle point
      {0, 1, 2, 0.0f},  // a slope: no vertex either
      {0, 0, 0, 0.0f},  // silence
  };
  // A parabola through the three points has its vertex at (ym - yp) / (2 * (ym + yp - 2 * y0))
  // from the middle: for 0, 1, 1 that is -1 / -2 = 0.5. On a flat or straight run the denominator
  // is 0, and the expected offset is 0.
  for (const auto& p : peaks) {
    float dx = -1;
    peakup(p.ym, p.y0, p.yp, dx);
    EXPECT_EQ(dx, p.dx) << p.ym << " " << p.y0 << " " << p.yp;
  }

  for (float t : {0.3f, 0.9f, 1.7f}) EXPECT_EQ(gfsk_pulse(2.0f, t), gfsk_pulse(2.0f, -t));
  EXPECT_GT(gfsk_pulse(1.0f, 0.0f), gfsk_pulse(1.0f, 0.3f));
  // The pulse integrates to one symbol.
  double area = 0;
  for (int i = -4000; i <= 4000; ++i) area += gfsk_pulse(1.0f, i / 1000.0f) / 1000.0;
  EXPECT_NEAR(area, 1.0, 1e-4);
  // The pulse constant is pi * sqrt(2 / ln 2) per unit of bt.
  const double c = M_PI * std::sqrt(2.0 / std::log(2.0));
  for (float bt : {0.5f, 1.0f, 2.0f}) {
    for (float t : {0.0f, 0.4f, 1.1f}) {
      const double want = 0.5 * (std::erf(c * bt * (t + 0.5)) - std::erf(c * bt * (t - 0.5)));
      EXPECT_NEAR(gfsk_pulse(bt, t), want, 2e-6) << bt << " " << t;
    }
  }

  const float src[3] = {1, 2, 3};
  float dst[3] = {0, 0, 9};
  move(src, dst, 2);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[1], 2);
  // The third element lies beyond the count of 2 and must keep its 9.
  EXPECT_EQ(dst[2], 9);
}

TEST(FrequencyShift, Twkfreq1) {
  ft8_mod1.twopi = 6.2831855f;
  std::vector<cfloat> ca(11), cb(11);
  for (int i = 0; i < 11; ++i) ca[i] = cfloat(i + 1.0f, -0.5f * i);
  twkfreq1(ca.data(), 0, 10, 10, 200.0f, 0.0f, cb.data());
  EXPECT_EQ(cb, ca);
  // 50 Hz at 200 samples/s: a quarter turn per position, position 0 one step.
  twkfreq1(ca.data(), 0, 10, 10, 200.0f, 50.0f, cb.data());
  for (int k = 0; k <= 10; ++k) {
    const cfloat w = std::pow(cfloat(0, 1), k + 1);
    EXPECT_NEAR(std::abs(cb[k] - ca[k] * w), 0.0f, 1e-4f) << k;
  }
  // Positions outside j1..j2 are skipped, the phase still advances.
  std::vector<cfloat> cc(5, cfloat(7, 7));
  // Input and output pointers both refer to position 3, so cc[0] belongs to position 3 and five
  // elements suffice for 3..7. The rotation still counts from position 0: position 3 is turned by
  // four quarter turns, back to its own value.
  twkfreq1(ca.data() + 3, 3, 10, 7, 200.0f, 50.0f, cc.data());
  for (int k = 3; k <= 7; ++k)
    EXPECT_NEAR(std::abs(cc[k - 3] - ca[k] * std::pow(cfloat(0, 1), k + 1)), 0.0f, 1e-4f) << k;
  twkfreq1(ca.data(), 0, -1, 10, 200.0f, 50.0f, cb.data());  // nothing
}

TEST(FrequencyShift, TwkfreqOffsetDriftAndCurvature) {
  const int npts = 64;
  const float fs = 200.0f;
  const float a[3] = {3.0f, 1.5f, -0.75f};
  // A constant input of 1 makes the output the bare rotation, so its real and imaginary parts are
  // the cosine and sine of the accumulated phase.
  std::vector<cfloat> c3(npts, cfloat(1, 0)), c4(npts);
  twkfreq(c3.data(), c4.data(), npts, fs, a);
  double phase = 0;
  for (int i = 1; i <= npts; ++i) {
    // x runs symmetrically about the middle of the block, from -31.5 / 32 to 31.5 / 32 for 64
    // points.
    const double x = (i - (npts + 1) * 0.5) * (2.0 / npts);
    // The frequency in Hz is a[0] plus a[1] times x plus a[2] times the second Legendre
    // polynomial. The phase advances before the comparison, so the first sample is already rotated
    // by one step, about 0.81 Hz / 200 of a turn.
    phase += ((1.5 * x * x - 0.5) * a[2] + x * a[1] + a[0]) * 2 * M_PI / fs;
    EXPECT_NEAR(c4[i - 1].real(), std::cos(phase), 1e-4) << i;
    EXPECT_NEAR(c4[i - 1].imag(), std::sin(phase), 1e-4) << i;
  }
}

}  // namespace
}  // namespace zv

TEST(Normalizebmet, UnitRmsSingleElementAndEmpty) {
  std::vector<float> b = {3.0f, -4.0f, 0.0f, 5.0f};
  zv::normalizebmet(b.data(), 4);
  float s = 0.0f;
  for (float v : b) s += v * v;
  // The scale is the root mean square about zero, without removing the mean: 50 / 4 = 12.5, so 3
  // becomes about 0.85. Dividing by the standard deviation (variance 11.5) would leave 1.087 here.
  EXPECT_NEAR(s / 4.0f, 1.0f, 1e-6f);
  EXPECT_GT(b[0], 0.0f);
  EXPECT_LT(b[1], 0.0f);

  float one = -0.25f;
  zv::normalizebmet(&one, 1);
  // A single value is divided by its own magnitude, so only its sign remains.
  EXPECT_EQ(one, -1.0f);

  float untouched[2] = {7.0f, 8.0f};
  zv::normalizebmet(untouched, 0);
  zv::normalizebmet(untouched, -3);
  EXPECT_EQ(untouched[0], 7.0f);
  EXPECT_EQ(untouched[1], 8.0f);
}
