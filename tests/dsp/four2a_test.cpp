// The FFT front end: transforms of each kind, the plan cache's keys and
// limits, planning that must not disturb the caller's data, and many
// threads planning at once.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

#include "dsp/dsp.h"
#include "state/prog_args.h"

namespace zv {
namespace {

// Direct DFT in double, exponent sign `sign`.
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>>& in, int sign) {
  const int n = static_cast<int>(in.size());
  std::vector<std::complex<double>> out(n);
  for (int k = 0; k < n; ++k) {
    std::complex<double> s = 0;
    for (int t = 0; t < n; ++t) {
      const double ph = sign * 2.0 * M_PI * static_cast<double>((1LL * k * t) % n) / n;
      s += in[t] * std::complex<double>(std::cos(ph), std::sin(ph));
    }
    out[k] = s;
  }
  return out;
}

// Unnormalised: forward then backward gives 8 times the impulse.
TEST(Four2a, ImpulseForwardThenBackward) {
  std::vector<cfloat> a(8, cfloat(0, 0));
  a[0] = 1.0f;
  four2a(a.data(), 8, 1, -1, 1);
  for (const auto& v : a) EXPECT_EQ(v, cfloat(1.0f, 0.0f));
  four2a(a.data(), 8, 1, 1, 1);
  EXPECT_EQ(a[0], cfloat(8.0f, 0.0f));
  for (int i = 1; i < 8; ++i) EXPECT_EQ(a[i], cfloat(0.0f, 0.0f)) << i;
}

// Every kind against a direct DFT, and back again (unnormalised: x n).
TEST(Four2a, RoundTripsOfEachKindMatchDirectTransform) {
  const unsigned seed = 20261217;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int n : {16, 30, 97, 512}) {
    SCOPED_TRACE("nfft " + std::to_string(n));
    // Complex forward and backward.
    std::vector<cfloat> c(n);
    std::vector<std::complex<double>> cd(n);
    for (int i = 0; i < n; ++i) {
      c[i] = cfloat(u(gen), u(gen));
      cd[i] = c[i];
    }
    const auto want = dft(cd, -1);
    four2a(c.data(), n, 1, -1, 1);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(c[k].real(), want[k].real(), 1e-4 * n);
      EXPECT_NEAR(c[k].imag(), want[k].imag(), 1e-4 * n);
    }
    four2a(c.data(), n, 1, 1, 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(c[i].real(), n * cd[i].real(), 1e-4 * n);
      EXPECT_NEAR(c[i].imag(), n * cd[i].imag(), 1e-4 * n);
    }
    // Real to complex: n reals in, n/2+1 complex values out in place.
    std::vector<float> r(2 * (n / 2 + 1), 0.0f);
    std::vector<std::complex<double>> rd(n);
    for (int i = 0; i < n; ++i) {
      r[i] = u(gen);
      rd[i] = r[i];
    }
    const auto rwant = dft(rd, -1);
    four2a(r.data(), n, 1, -1, 0);
    const cfloat* rc = reinterpret_cast<const cfloat*>(r.data());
    for (int k = 0; k <= n / 2; ++k) {
      EXPECT_NEAR(rc[k].real(), rwant[k].real(), 1e-4 * n);
      EXPECT_NEAR(rc[k].imag(), rwant[k].imag(), 1e-4 * n);
    }
    // Complex to real gives n times the input back.
    four2a(r.data(), n, 1, 1, -1);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r[i], n * rd[i].real(), 1e-4 * n);
  }
}

TEST(Four2a, RealToComplexOf16LeavesNineValues) {
  // A cosine at bin 3: only bin 3 carries power, 16/2 = 8 in amplitude,
  // and the two reals after the ninth value hold the Nyquist term.
  std::vector<float> r(18, -7.0f);
  for (int i = 0; i < 16; ++i) r[i] = std::cos(2.0f * static_cast<float>(M_PI) * 3.0f * i / 16.0f);
  four2a(r.data(), 16, 1, -1, 0);
  const cfloat* c = reinterpret_cast<const cfloat*>(r.data());
  for (int k = 0; k <= 8; ++k) EXPECT_NEAR(std::abs(c[k]), k == 3 ? 8.0f : 0.0f, 1e-5f) << k;
}

// Plans are shared by buffers of one alignment class, so per-call and stack
// buffers do not fill the cache; another class gets its own entry.
TEST(Four2a, CacheKeyIsLengthDirectionKindAndAlignmentClass) {
  const int n = 44;
  std::vector<float> raw(2 * n + 64, 0.0f);
  float* base = raw.data();
  while (fftwf_alignment_of(base) != 0) ++base;
  const int before = four2a_nplan();
  four2a(base, n, 1, -1, 1);
  EXPECT_EQ(four2a_nplan(), before + 1);
  std::vector<float> other(2 * n + 64, 0.0f);
  float* same = other.data();
  while (fftwf_alignment_of(same) != 0) ++same;
  four2a(same, n, 1, -1, 1);  // same class, other address: no new entry
  EXPECT_EQ(four2a_nplan(), before + 1);
  four2a(base + 1, n, 1, -1, 1);  // shifted by one real: another class
  EXPECT_EQ(four2a_nplan(), before + 2);
  four2a(base, n, 1, 1, 1);  // other direction
  four2a(base, n, 1, -1, 0);  // other kind
  four2a(base, n + 2, 1, -1, 1);  // other length
  EXPECT_EQ(four2a_nplan(), before + 5);
  // A misaligned buffer gets a correct transform from its own plan.
  base[1] = 1.0f;  // impulse at position 0 of the buffer starting at base+1
  for (int i = 2; i < 2 * n + 1; ++i) base[i] = 0.0f;
  cfloat* c = reinterpret_cast<cfloat*>(base + 1);
  four2a(c, n, 1, -1, 1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(c[k], cfloat(1.0f, 0.0f)) << k;
}

// A measuring planner overwrites the arrays it plans on; the caller's data
// must still be transformed, for short and long transforms alike.
TEST(Four2a, MeasuringPlannerLeavesCallerDataIntact) {
  const int saved = patience.npatience;
  patience.npatience = 2;
  for (int n : {1000, 20000}) {
    SCOPED_TRACE("nfft " + std::to_string(n));
    std::vector<cfloat> a(n, cfloat(0, 0));
    a[0] = 1.0f;
    four2a(a.data(), n, 1, -1, 1);
    for (int k = 0; k < n; k += 97) EXPECT_EQ(a[k], cfloat(1.0f, 0.0f)) << k;
    std::vector<float> r(n + 2, 0.0f);
    r[0] = 2.0f;
    four2a(r.data(), n, 1, -1, 0);
    for (int k = 0; k <= n / 2; k += 97) EXPECT_EQ(r[2 * k], 2.0f) << k;
  }
  patience.npatience = saved;
}

TEST(Four2aDeathTest, UnsupportedRequestStops) {
  std::vector<cfloat> a(8);
  EXPECT_EXIT(four2a(a.data(), 8, 1, -1, -1), testing::ExitedWithCode(1),
              "Unsupported request in four2a");
  EXPECT_EXIT(four2a(a.data(), 8, 1, 1, 0), testing::ExitedWithCode(1),
              "Unsupported request in four2a");
}

TEST(Four2aDeathTest, TooManyPlansStops) {
  // Four kinds of each short length: 2099 keys fill the cache, the next
  // one stops the process.
  auto fill = [] {
    patience.npatience = 0;
    std::vector<cfloat> a(600);
    for (int n = 1; n <= 600; ++n) {
      four2a(a.data(), n, 1, -1, 1);
      four2a(a.data(), n, 1, 1, 1);
      four2a(a.data(), n, 1, -1, 0);
      four2a(a.data(), n, 1, 1, -1);
    }
  };
  EXPECT_EXIT(fill(), testing::ExitedWithCode(1), "Too many FFTW plans requested.");
}

TEST(Four2a, DestroyAllEmptiesTheCacheAndPlanningStartsAgain) {
  four2a_destroy_all();
  EXPECT_EQ(four2a_nplan(), 0);
  four2a(static_cast<float*>(nullptr), -1, 1, 1, 1);  // empty cache: nothing happens
  EXPECT_EQ(four2a_nplan(), 0);
  std::vector<cfloat> a(8, cfloat(0, 0));
  a[0] = 1.0f;
  four2a(a.data(), 8, 1, -1, 1);
  EXPECT_EQ(four2a_nplan(), 1);
  EXPECT_EQ(a[5], cfloat(1.0f, 0.0f));
  four2a(a.data(), -1, 1, 1, 1);
  EXPECT_EQ(four2a_nplan(), 0);
}

// Many threads ask for new and shared sizes at once; every result must be
// right and every key must get exactly one entry.  Plain threads, whose
// start and join the thread checker sees, so that any ordering four2a
// leaves to its critical sections alone would show up as a race.
TEST(Four2a, ConcurrentPlanningOfNewSizes) {
  four2a_destroy_all();
  const int nthreads = 16;
  const int nsizes = 24;
  std::vector<int> bad(nthreads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < nthreads; ++t) {
    pool.emplace_back([t, &bad] {
      std::vector<cfloat> a;
      for (int rep = 0; rep < 3; ++rep) {
        for (int s = 0; s < nsizes; ++s) {
          const int n = 100 + ((s + t) % nsizes) * 7;
          a.assign(n, cfloat(0, 0));
          a[1] = 1.0f;  // impulse at 1: X(k) = exp(-2 pi i k / n)
          four2a(a.data(), n, 1, -1, 1);
          for (int k = 0; k < n; ++k) {
            const float ph = -2.0f * static_cast<float>(M_PI) * k / n;
            if (std::abs(a[k] - cfloat(std::cos(ph), std::sin(ph))) > 1e-4f) ++bad[t];
          }
        }
      }
    });
  }
  for (auto& th : pool) th.join();
  for (int t = 0; t < nthreads; ++t) EXPECT_EQ(bad[t], 0) << "thread " << t;
  // std::vector's allocations are at least 16-byte aligned: one class.
  EXPECT_EQ(four2a_nplan(), nsizes);
}

}  // namespace
}  // namespace zv
