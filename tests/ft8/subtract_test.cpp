// Signal subtraction round trips: a synthesised signal subtracted with its
// true tones leaves only a small residual, for every smoothing window, at
// the start positions where the signal runs over either end of the period,
// and when several sections subtract at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dsp/dsp.h"
#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

constexpr long kFrame = 79 * 1920;

// Periods are kept on the heap (720 kB each).
using period = farray<float, 1, ft8::kNdd8>;
std::unique_ptr<period> copy_of_dd8() { return std::make_unique<period>(ft8_mod1.dd8); }
std::unique_ptr<period> silent_period() {
  auto p = std::make_unique<period>();
  p->fill(0.0f);
  return p;
}

class Subtract : public ::testing::Test {
 protected:
  void SetUp() override {
    init_tables();
    ft8_mod1.dd8.fill(0.0f);
    ft8_mod1.lagcc = false;
  }
};

// Residual energy over the signal's energy, in dB.
double suppression_db(const period& before, const period& noise) {
  double es = 0.0, er = 0.0;
  for (int n = 1; n <= ft8::kNdd8; ++n) {
    const double s = static_cast<double>(before(n)) - noise(n);
    const double r = static_cast<double>(ft8_mod1.dd8(n)) - noise(n);
    es += s * s;
    er += r * r;
  }
  return 10.0 * std::log10(er / es);
}

TEST_F(Subtract, EveryWindowRemovesAStrongSignal) {
  // The smoothing window follows lagcc, lrepeat and the SNR estimate.
  struct row {
    bool lagcc, lrepeat;
    float snr;
    const char* kernel;
  };
  const row rows[] = {
      {true, false, 2.5f, "cos2 3890"},  {true, false, 2.0f, "cos2 3920"}, {true, true, -8.0f, "cos 3700"},
      {false, true, 30.0f, "Welch 1350"}, {false, false, 12.9f, "cos2 4000"},
      {false, false, 13.0f, "flat-top 5500"}, {false, false, 23.0f, "Welch 1350"},
  };
  const unsigned seed = 5110;
  std::mt19937 rng(seed);
  const auto tones = random_tones(rng);
  const auto zero = silent_period();
  for (const row& r : rows) {
    SCOPED_TRACE(r.kernel);
    ft8_mod1.dd8.fill(0.0f);
    add_signal(ft8_mod1.dd8.span(), tones, 1234.5f, 0.5f, 100.0f);
    const auto before = copy_of_dd8();
    ft8_mod1.lagcc = r.lagcc;
    subtractft8(tones, 1234.5f, 0.5f, r.snr, r.lrepeat);
    const double db = suppression_db(*before, *zero);
    std::printf("%-14s clean signal removed to %.1f dB\n", r.kernel, db);
    EXPECT_LT(db, -30.0);
  }
}

// The subtraction worked out step by step with one given kernel: what
// subtractft8 must leave in dd8 when it smooths with that kernel.
struct kernel_choice {
  const char* name;
  const cfloat* k;
  int A, B;
};

std::vector<kernel_choice> subtraction_kernels() {
  const ft8_mod1_t& m = ft8_mod1;
  return {{"cw3890x2", m.cw3890x2.data(), 119, 118}, {"cw3920x2", m.cw3920x2.data(), 119, 118},
          {"cw3700", m.cw3700.data(), 105, 104},     {"cw4000x2", m.cw4000x2.data(), 78, 77},
          {"cw5500ft70", m.cw5500ft70.data(), 113, 112}, {"cw1350w", m.cw1350w.data(), 121, 120}};
}

std::unique_ptr<period> subtracted_with(const period& in, const farray<int, 1, 79>& itone, float f0, float xdt,
                                        const kernel_choice& kc) {
  constexpr int N = 153600;
  const long nstart = static_cast<long>(12000.0f * xdt + 1.0f);  // toward zero
  std::vector<cfloat> cref(kFrame), cfilt(N, cfloat(0.0f, 0.0f));
  gen_ft8cwave(itone.span(), 79, 1920, f0, fspan<cfloat>(cref.data(), 1, kFrame), kFrame);
  const auto inside = [](long n) { return n >= 1 && n <= ft8::kNdd8; };
  for (long i = 1; i <= kFrame; ++i)
    if (inside(nstart + i - 1)) cfilt[i - 1] = in(nstart + i - 1) * std::conj(cref[i - 1]);
  four2a(cfilt.data(), N, 1, -1, 1);
  for (int b = 0; b < N; ++b) {
    if (b < kc.A) cfilt[b] *= kc.k[b];
    else if (b >= N - kc.B) cfilt[b] *= kc.k[kc.A + b - (N - kc.B)];
    else cfilt[b] = 0.0f;
  }
  four2a(cfilt.data(), N, 1, 1, 1);
  for (int k = 0; k <= 2000; ++k) {
    cfilt[k] *= ft8_mod1.ec4000(k);
    cfilt[kFrame - 1 - k] *= ft8_mod1.ec4000(k);
  }
  auto out = std::make_unique<period>(in);
  for (long i = 1; i <= kFrame; ++i)
    if (inside(nstart + i - 1)) (*out)(nstart + i - 1) -= 2.0f * (cfilt[i - 1] * cref[i - 1]).real();
  return out;
}

double max_difference(const period& a, const period& b) {
  double d = 0.0;
  for (int n = 1; n <= ft8::kNdd8; ++n) d = std::max(d, std::fabs(static_cast<double>(a(n)) - b(n)));
  return d;
}

// Which smoothing window the subtraction takes, told apart by what it
// leaves of a fading signal in noise: on either side of every SNR
// threshold (the thresholds themselves included), for repeats, and with
// receiver gain compensation, where neither the repeat flag nor the
// thresholds of the plain case count.
TEST_F(Subtract, WindowFollowsGainCompensationRepeatAndSnr) {
  struct row {
    bool lagcc, lrepeat;
    float snr;
    const char* kernel;
  };
  const float below13 = std::nextafter(13.0f, 0.0f), below23 = std::nextafter(23.0f, 0.0f);
  const float above2 = std::nextafter(2.0f, 3.0f), above_m8 = std::nextafter(-8.0f, 0.0f);
  const row rows[] = {
      {false, false, -30.0f, "cw4000x2"},   {false, false, below13, "cw4000x2"},
      {false, false, 13.0f, "cw5500ft70"},  {false, false, below23, "cw5500ft70"},
      {false, false, 23.0f, "cw1350w"},     {false, false, 60.0f, "cw1350w"},
      {false, true, -20.0f, "cw1350w"},     {false, true, 15.0f, "cw1350w"},
      {true, false, 30.0f, "cw3890x2"},     {true, false, above2, "cw3890x2"},
      {true, false, 2.0f, "cw3920x2"},      {true, false, above_m8, "cw3920x2"},
      {true, false, -8.0f, "cw3700"},       {true, false, -25.0f, "cw3700"},
      {true, true, 25.0f, "cw3890x2"},      {true, true, 0.0f, "cw3920x2"},
      {true, true, -10.0f, "cw3700"},       {true, false, 13.0f, "cw3890x2"},
  };
  const unsigned seed = 5116;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const auto tones = random_tones(rng);
  // A signal fading by half over a few seconds, 10 dB above the noise, at
  // a start time between samples.
  const float f0 = 1234.5f, xdt = 0.53337f;
  auto in = silent_period();
  add_noise(in->span(), 1.0f, seed);
  {
    auto sig = silent_period();
    add_signal(sig->span(), tones, f0, xdt, amplitude_for(10.0f));
    for (int n = 1; n <= ft8::kNdd8; ++n)
      (*in)(n) += (*sig)(n) * (0.75f + 0.25f * std::sin(2.0f * static_cast<float>(M_PI) * 0.3f * n / 12000.0f));
  }
  std::map<std::string, std::unique_ptr<period>> want;
  for (const auto& kc : subtraction_kernels()) want[kc.name] = subtracted_with(*in, tones, f0, xdt, kc);
  // The windows leave residuals far apart compared with the rounding of
  // one computation against the other.
  double apart = 1e9;
  for (const auto& [a, pa] : want)
    for (const auto& [b, pb] : want)
      if (a < b) apart = std::min(apart, max_difference(*pa, *pb));
  std::printf("the residuals of the two closest windows differ by up to %.2e\n", apart);
  const double tol = 1e-4;
  ASSERT_GT(apart, 10.0 * tol);
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "lagcc " << r.lagcc << ", repeat " << r.lrepeat << ", snr " << r.snr);
    ft8_mod1.dd8 = *in;
    ft8_mod1.lagcc = r.lagcc;
    subtractft8(tones, f0, xdt, r.snr, r.lrepeat);
    std::string nearest;
    double dmin = 1e9;
    for (const auto& [name, p] : want) {
      const double d = max_difference(ft8_mod1.dd8, *p);
      if (d < dmin) {
        dmin = d;
        nearest = name;
      }
    }
    EXPECT_EQ(nearest, r.kernel);
    EXPECT_LT(dmin, tol);
  }
}

// The start sample is 12000 xdt + 1 truncated toward zero, also before
// the period: a start one sample off leaves another residual.
TEST_F(Subtract, StartSampleTruncatesTowardZero) {
  const unsigned seed = 5117;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const auto tones = random_tones(rng);
  const kernel_choice kc = subtraction_kernels()[3];  // cw4000x2
  for (float xdt : {0.53337f, -0.10004f, 2.99996f}) {
    SCOPED_TRACE(xdt);
    auto in = silent_period();
    add_noise(in->span(), 1.0f, seed);
    add_signal(in->span(), tones, 700.0f, xdt, amplitude_for(10.0f));
    const auto want = subtracted_with(*in, tones, 700.0f, xdt, kc);
    const auto off = subtracted_with(*in, tones, 700.0f, xdt + (xdt < 0.0f ? -1.0f : 1.0f) / 12000.0f, kc);
    ASSERT_GT(max_difference(*want, *off), 0.02);
    ft8_mod1.dd8 = *in;
    subtractft8(tones, 700.0f, xdt, 0.0f, false);
    EXPECT_LT(max_difference(ft8_mod1.dd8, *want), 1e-4);
  }
}

TEST_F(Subtract, StrongSignalInNoise) {
  const unsigned seed = 5111;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  const auto tones = random_tones(rng);
  const auto noise = silent_period();
  add_noise(noise->span(), 1.0f, seed);
  for (float snr : {10.0f, 0.0f}) {
    SCOPED_TRACE(snr);
    ft8_mod1.dd8 = *noise;
    add_signal(ft8_mod1.dd8.span(), tones, 1500.0f, 0.7f, amplitude_for(snr));
    const auto before = copy_of_dd8();
    subtractft8(tones, 1500.0f, 0.7f, snr, false);
    const double db = suppression_db(*before, *noise);
    std::printf("signal at %+.0f dB in noise: residual %.1f dB of its power\n", snr, db);
    EXPECT_LT(db, snr > 5.0f ? -20.0 : -10.0);
  }
}

TEST_F(Subtract, SignalsOverTheEndsOfThePeriod) {
  // xdt 0.5: nstart 6001; -0.1: nstart -1199 (first 1200 samples before
  // the period); 3.0: nstart 36001 (the last 7680 samples after it).
  struct row {
    float xdt;
    long nstart;
  };
  std::mt19937 rng(5112);
  const auto tones = random_tones(rng);
  const auto zero = silent_period();
  for (const row& r : {row{0.5f, 6001}, row{-0.1f, -1199}, row{3.0f, 36001}}) {
    SCOPED_TRACE(r.xdt);
    ft8_mod1.dd8.fill(0.0f);
    add_signal(ft8_mod1.dd8.span(), tones, 900.0f, r.xdt, 100.0f);
    const long lo = std::max(1L, r.nstart), hi = std::min<long>(ft8::kNdd8, r.nstart + kFrame - 1);
    ASSERT_NE(ft8_mod1.dd8(lo + 1), 0.0f);  // the signal's first sample is ramped to 0
    ASSERT_NE(ft8_mod1.dd8(hi - 1), 0.0f);
    const auto before = copy_of_dd8();
    subtractft8(tones, 900.0f, r.xdt, 0.0f, false);
    // Nothing outside the signal's span is touched.
    for (long n = 1; n < lo; ++n) ASSERT_EQ(ft8_mod1.dd8(n), 0.0f) << n;
    for (long n = hi + 1; n <= ft8::kNdd8; ++n) ASSERT_EQ(ft8_mod1.dd8(n), 0.0f) << n;
    EXPECT_LT(suppression_db(*before, *zero), -20.0);
  }
}

TEST_F(Subtract, WeakSignalBesideAStrongOneIsFoundAfterwards) {
  // A strong signal and a weak one 12.5 Hz above it: once the strong one
  // is subtracted with its tones, the search no longer finds it and still
  // finds the weak one.
  const unsigned seed = 5115;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  const auto strong = random_tones(rng);
  const auto weak = random_tones(rng);
  add_signal(ft8_mod1.dd8.span(), strong, 1000.0f, 0.5f, amplitude_for(10.0f));
  add_signal(ft8_mod1.dd8.span(), weak, 1012.5f, 1.3f, amplitude_for(-14.0f));
  add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 3000;
  auto near = [](const ft8_candidates& c, int n, float f, float dt) {
    float sync = 0.0f;
    for (int k = 1; k <= n; ++k)
      if (std::fabs(c(1, k) - f) <= 3.125f && std::fabs(c(2, k) - dt) <= 0.0401f) sync = std::max(sync, c(3, k));
    return sync;
  };
  search_args a;
  ft8_candidates cand;
  int n = run_sync8(a, cand);
  const float strong_before = near(cand, n, 1000.0f, 0.0f);
  EXPECT_GT(strong_before, 3.0f);
  subtractft8(strong, 1000.0f, 0.5f, 10.0f, false);
  n = run_sync8(a, cand);
  EXPECT_EQ(near(cand, n, 1000.0f, 0.0f), 0.0f);
  EXPECT_GT(near(cand, n, 1012.5f, 0.8f), 1.5f);
}

TEST_F(Subtract, StartsBeyondThePeriodChangeNothing) {
  std::mt19937 rng(5113);
  const auto tones = random_tones(rng);
  add_noise(ft8_mod1.dd8.span(), 1.0f, 5113);
  const auto before = copy_of_dd8();
  for (float xdt : {-13.0f, 15.1f, 1e9f, -1e9f, std::nanf("")}) {
    SCOPED_TRACE(xdt);
    subtractft8(tones, 1000.0f, xdt, 0.0f, false);
    for (int n = 1; n <= ft8::kNdd8; n += 37) ASSERT_EQ(ft8_mod1.dd8(n), (*before)(n));
  }
}

TEST_F(Subtract, ConcurrentSubtractionsAreAllKept) {
  // Four sections subtract overlapping signals of their own sub-bands at
  // once; every subtraction must survive the others.
  const unsigned seed = 5114;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  std::vector<farray<int, 1, 79>> tones;
  const float f0[4] = {600.0f, 1100.0f, 1700.0f, 2300.0f};
  const float t0[4] = {0.5f, 0.9f, 1.3f, 0.2f};
  for (int k = 0; k < 4; ++k) {
    tones.push_back(random_tones(rng));
    add_signal(ft8_mod1.dd8.span(), tones[k], f0[k], t0[k], 100.0f);
  }
  const auto before = copy_of_dd8();
  std::vector<std::thread> th;
  for (int k = 0; k < 4; ++k) th.emplace_back([&, k] { subtractft8(tones[k], f0[k], t0[k], 0.0f, false); });
  for (auto& t : th) t.join();
  EXPECT_LT(suppression_db(*before, *silent_period()), -30.0);
}

}  // namespace
}  // namespace zv
