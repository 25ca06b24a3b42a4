// Synthesised test periods: noise level, signal level against the noise
// in 2500 Hz, placement in time, and a synthesised signal found by the
// candidate search at its frequency and offset and demodulated back to
// its tones.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_synth.h"
#include "state/prog_args.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Averages over the half-open range from..to-1, so to must exceed from or the division is by zero.
// The sum runs in double, so 180000 squared samples add up without float rounding loss.
double mean_square(const std::vector<float>& a, int from, int to) {
  double s = 0;
  for (int i = from; i < to; ++i) s += static_cast<double>(a[static_cast<std::size_t>(i)]) * a[static_cast<std::size_t>(i)];
  return s / (to - from);
}

// The first three fields are frequency, time offset and SNR; what follows them is the message,
// inner blanks kept.
TEST(Synth, ParsesSignals) {
  ft8::synth_signal s;
  std::string error;
  ASSERT_TRUE(ft8::parse_synth_signal("1500 0.2 -15 CQ K1ABC FN42", s, error)) << error;
  EXPECT_FLOAT_EQ(s.freq_hz, 1500.0f);
  EXPECT_FLOAT_EQ(s.dt_s, 0.2f);
  EXPECT_FLOAT_EQ(s.snr_db, -15.0f);
  EXPECT_EQ(s.message, "CQ K1ABC FN42");
  // Each entry breaks one rule: missing fields, a number with letters in or after it, a frequency
  // of -10 or 6000 Hz, an offset of 9 s, an SNR that is not a number, or a 40-character text where
  // a message holds 37.
  for (const char* bad : {"", "1500", "1500 0.2 -15", "x 0.2 -15 CQ K1ABC", "1500 0.2x -15 CQ",
                          "-10 0 0 CQ K1ABC", "6000 0 0 CQ K1ABC", "1500 9 0 CQ K1ABC",
                          "1500 0 nan CQ K1ABC", "1500 0 0 0123456789012345678901234567890123456789"}) {
    EXPECT_FALSE(ft8::parse_synth_signal(bad, s, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Synth, NoiseAndSignalLevels) {
  const std::uint64_t seed = 12345;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::vector<float> noise, sig;
  std::string error;
  ASSERT_TRUE(ft8::synth_period({}, seed, true, noise, error)) << error;
  // 15 s at 12000 samples per second.
  ASSERT_EQ(noise.size(), 180000u);
  EXPECT_NEAR(std::sqrt(mean_square(noise, 0, 180000)), ft8::kSynthNoiseRms, 1.0);

  for (float snr : {-20.0f, 0.0f, 10.0f}) {
    // The false switches the noise off, so the mean square below is the signal's power alone.
    ASSERT_TRUE(ft8::synth_period({{1000.0f, 0.0f, snr, "CQ K1ABC FN42"}}, seed, false, sig, error));
    // Steady part of the signal: 1 s to 12 s into the period.
    const double psig = mean_square(sig, 12000, 144000);
    // White noise sampled at 12000 Hz spreads evenly over 0 to 6000 Hz, so a 2500-Hz band holds
    // 2500/6000, or about 0.417, of its power.
    const double pnoise_2500 = ft8::kSynthNoiseRms * ft8::kSynthNoiseRms * 2500.0 / 6000.0;
    EXPECT_NEAR(10.0 * std::log10(psig / pnoise_2500), snr, 0.05) << snr;
  }
}

TEST(Synth, SignalStartsAtItsOffset) {
  std::vector<float> a;
  std::string error;
  for (float dt : {-0.4f, 0.0f, 0.2f, 1.5f}) {
    ASSERT_TRUE(ft8::synth_period({{800.0f, dt, 0.0f, "K1ABC W9XYZ -12"}}, 3, false, a, error));
    // A frame nominally starts 0.5 s into the period: dt 0 gives sample 6000, dt -0.4 gives 1200.
    const long start = std::lround((0.5f + dt) * 12000.0f);
    int first = -1, last = -1;
    for (int i = 0; i < 180000; ++i)
      if (a[static_cast<std::size_t>(i)] != 0.0f) {
        if (first < 0) first = i;
        last = i;
      }
    EXPECT_EQ(first, start + 1) << dt;  // the first sample of the ramp is 0
    // The frame is 79 symbols of 1920 samples, 151680 in all, so dt 0 ends at 6000 + 151679 =
    // 157679. The min covers a frame cut off by the end of the period.
    EXPECT_EQ(last, std::min<long>(start + 151679, 179999)) << dt;
  }
  // Text that cannot be packed makes the call fail, and the error quotes it.
  ASSERT_FALSE(ft8::synth_period({{800.0f, 0.0f, 0.0f, "@@@@@"}}, 3, false, a, error));
  EXPECT_NE(error.find("@@@@@"), std::string::npos);
}

// The candidate search finds a synthesised signal where it was put, and
// the audio carries the message's tones.
TEST(Synth, SearchFindsAndDemodulatesTheSignal) {
  static std::once_flag once;
  std::call_once(once, [] {
    // The process id in the name keeps test processes running side by side out of each other's
    // directory. It must exist before cwfilter() runs and is removed only afterwards.
    const fs::path dir = fs::temp_directory_path() / ("zv_synth_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    prog_args.share_dir = dir.string();
    cwfilter();
    fs::remove_all(dir);
  });
  const std::uint64_t seed = 2718;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const float f0 = 1503.2f, dt = 0.24f;
  std::vector<float> a;
  std::string error;
  ASSERT_TRUE(ft8::synth_period({{f0, dt, -8.0f, "CQ K1ABC FN42"}}, seed, true, a, error));
  auto& m = ft8_mod1;
  // dd8 counts from 1, the vector from 0. Audio and band limits are set before the baseline and
  // the search are run.
  for (int i = 1; i <= 180000; ++i) m.dd8(i) = a[static_cast<std::size_t>(i - 1)];
  m.nfawide = 200;
  m.nfbwide = 3000;
  m.lagcc = false;
  int nfa = m.nfawide, nfb = m.nfbwide;
  get_spectrum_baseline(nfa, nfb, m.sbase);

  ft8_candidates cand;
  int ncand = 0;
  sync8(200, 3000, 1.5f, 1000, cand, ncand, -62, 62, false, 1, false, 100, false, 0, false, 1);
  bool found = false;
  // Row 1 of cand is the frequency, row 2 the offset. Any candidate may match, whatever its rank:
  // 3.2 Hz is about half the 6.25-Hz tone spacing, 0.05 s under a third of a 0.16-s symbol.
  for (int k = 1; k <= ncand; ++k)
    if (std::fabs(cand(1, k) - f0) < 3.2f && std::fabs(cand(2, k) - dt) < 0.05f) found = true;
  EXPECT_TRUE(found) << ncand << " candidates";

  fstr<77> c77;
  fstr<37> sent;
  farray<int, 1, 79> itone;
  ASSERT_TRUE(ft8::synth_message("CQ K1ABC FN42", c77, sent, itone, error));
  const long start = std::lround((0.5f + dt) * 12000.0f);
  int errors = 0;
  for (int j = 1; j <= 79; ++j) {
    int best = 0;
    double pbest = -1;
    for (int k = 0; k < 8; ++k) {
      std::complex<double> acc = 0;
      // Leaves out 240 samples at either end of the symbol, where the tone is still changing to or
      // from its neighbour's.
      for (int n = 240; n < 1680; ++n) {
        // With start at 8880, symbol 2 is read from 8880 + 1920 + 240 = 11040. Using i in the
        // phase below as well only turns acc by a constant angle, which the magnitude ignores.
        const long i = start + (j - 1) * 1920 + n;
        acc += static_cast<double>(a[static_cast<std::size_t>(i)]) *
               std::polar(1.0, -2.0 * M_PI * (f0 + 6.25 * k) * static_cast<double>(i) / 12000.0);
      }
      if (std::abs(acc) > pbest) {
        pbest = std::abs(acc);
        best = k;
      }
    }
    if (best != itone(j)) ++errors;
  }
  EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace zv
