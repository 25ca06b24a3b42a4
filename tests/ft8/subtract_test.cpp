// Signal subtraction round trips: a synthesised signal subtracted with its
// true tones leaves only a small residual, for every smoothing window, at
// the start positions where the signal runs over either end of the period,
// and when several sections subtract at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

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
