// Downsampler round trips through synthesised signals: the 200-Hz
// baseband carries the right tones at the right time, the saved spectrum
// is rebuilt exactly when it must be, carriers are notched or removed from
// the audio, and the optional outputs and the live tail follow their rules.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

struct ds_call {
  int newdat = 1;
  int ndtsrc = 1;
  bool lweaksync = false, lsubtracted = false, lfirstds = false, lqsothread = false;
  int nsub = 0, nfqso = 3000;
  farray<float, 1, 200> freqsub{};
  float xbase = 1.0f, xdt = 0.0f;
  ft8_baseband cd0, cd0p, cd0m;

  void run(float f0) {
    ft8_downsample(newdat, f0, ndtsrc, cd0, cd0p, cd0m, lweaksync, lsubtracted, nsub, freqsub, nfqso,
                   lfirstds, lqsothread, xbase, xdt);
  }
};

// Tone decided for each symbol: the strongest of the eight 6.25-Hz tones
// over the symbol's 32 baseband samples starting at index i0.
int tone_at(const ft8_baseband& cd0, int i0) {
  int best = -1;
  float pbest = -1.0f;
  for (int t = 0; t < 8; ++t) {
    std::complex<double> z = 0.0;
    for (int j = 0; j < 32; ++j) {
      const double ph = -2.0 * M_PI * 6.25 * t * j / 200.0;
      z += std::complex<double>(cd0(i0 + j)) * std::polar(1.0, ph);
    }
    if (std::abs(z) > pbest) {
      pbest = static_cast<float>(std::abs(z));
      best = t;
    }
  }
  return best;
}

double band_energy(const ft8_baseband& c, int lo = 0, int hi = 3199) {
  double e = 0.0;
  for (int k = lo; k <= hi; ++k) e += std::norm(c(k));
  return e;
}

class Downsample : public ::testing::Test {
 protected:
  void SetUp() override {
    init_tables();
    ft8_mod1.dd8.fill(0.0f);
    ft8_mod1.live = false;
  }
};

TEST_F(Downsample, BasebandCarriesTheTonesAtTheirTimes) {
  const unsigned seed = 5108;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  struct row {
    float f0, t0;
  };
  for (const row& r : {row{1000.0f, 0.8f}, row{1234.5f, 0.3f}, row{2871.9f, 2.1f}, row{7.5f, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << r.f0 << " Hz at " << r.t0 << " s");
    const auto tones = random_tones(rng);
    ft8_mod1.dd8.fill(0.0f);
    add_signal(ft8_mod1.dd8.span(), tones, r.f0, r.t0, amplitude_for(0.0f));
    add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
    ds_call c;
    c.run(r.f0);
    EXPECT_EQ(c.newdat, 0);
    const int i0 = static_cast<int>(std::lround(r.t0 * 200.0f));
    int errors = 0;
    for (int k = 1; k <= 79; ++k) errors += tone_at(c.cd0, i0 + 32 * (k - 1)) != tones(k);
    EXPECT_EQ(errors, 0);
    for (int k = -800; k <= -1; ++k) ASSERT_EQ(c.cd0(k), cfloat(0.0f, 0.0f));
    for (int k = 3200; k <= 4000; ++k) ASSERT_EQ(c.cd0(k), cfloat(0.0f, 0.0f));
  }
}

TEST_F(Downsample, SpectrumIsRebuiltForNearbySubtractionsOnly) {
  std::mt19937 rng(11);
  add_signal(ft8_mod1.dd8.span(), random_tones(rng), 1000.0f, 0.5f, 1.0f);
  ds_call c;
  c.run(1000.0f);  // builds the spectrum
  const double full = band_energy(c.cd0);
  ASSERT_GT(full, 0.0);
  ft8_mod1.dd8.fill(0.0f);  // a (pretend) subtraction of everything

  struct row {
    float freq_subtracted, f0;
    bool rebuilt;
  };
  // |f0 - freqsub| must be below 50 Hz; newdat 0 otherwise keeps the old
  // spectrum (and the list of subtractions).
  for (const row& r : {row{1050.0f, 1000.0f, false}, row{1030.0f, 1000.0f, true}}) {
    SCOPED_TRACE(r.freq_subtracted);
    c.newdat = 0;
    c.lsubtracted = true;
    c.nsub = 1;
    c.freqsub(1) = r.freq_subtracted;
    c.run(r.f0);
    EXPECT_EQ(c.lsubtracted, !r.rebuilt);
    EXPECT_EQ(c.nsub, r.rebuilt ? 0 : 1);
    if (r.rebuilt) {
      EXPECT_EQ(band_energy(c.cd0), 0.0);
    } else {
      EXPECT_NEAR(band_energy(c.cd0), full, 1e-6 * full);
    }
  }
}

TEST_F(Downsample, HalfSampleVersionsOnlyWhenAsked) {
  std::mt19937 rng(12);
  add_signal(ft8_mod1.dd8.span(), random_tones(rng), 1500.0f, 0.5f, 1.0f);
  const cfloat mark(7.0f, 7.0f);
  for (int ndtsrc : {1, 2, 3}) {
    SCOPED_TRACE(ndtsrc);
    ds_call c;
    c.ndtsrc = ndtsrc;
    c.cd0p.fill(mark);
    c.cd0m.fill(mark);
    c.run(1500.0f);
    EXPECT_EQ(c.cd0p(100) == mark, ndtsrc < 2);
    EXPECT_EQ(c.cd0m(100) == mark, ndtsrc < 3);
    if (ndtsrc >= 2) {
      EXPECT_EQ(c.cd0p(100), (c.cd0(100) + c.cd0(101)) / 2.0f);
      EXPECT_EQ(c.cd0p(3199), c.cd0(3199) / 2.0f);
      EXPECT_EQ(c.cd0p(-1), cfloat(0.0f, 0.0f));
    }
    if (ndtsrc == 3) {
      EXPECT_EQ(c.cd0m(0), c.cd0(0) / 2.0f);
      EXPECT_EQ(c.cd0m(100), (c.cd0(99) + c.cd0(100)) / 2.0f);
      EXPECT_EQ(c.cd0m(3200), cfloat(0.0f, 0.0f));
    }
  }
}

TEST_F(Downsample, UnreceivedTailOfALiveDecodeIsFaded) {
  std::mt19937 rng(13);
  add_signal(ft8_mod1.dd8.span(), random_tones(rng), 1500.0f, 0.5f, 1.0f);
  ds_call ref;
  ref.run(1500.0f);
  struct row {
    int kin;
    float xdt;
    int first;  // first faded sample, 0: none
  };
  // The fade applies only when the signal would run past the received
  // audio: nlast = nint((xdt + 0.5) * 200) + 2536 above the limit.
  const row rows[] = {{158976, 0.5f, 2650}, {169344, 2.0f, 2823}, {176256, 2.0f, 2938},
                      {158976, -0.1f, 0},   {169344, 0.5f, 0},    {180000, 2.0f, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kin " << r.kin << " xdt " << r.xdt);
    ft8_mod1.live = true;
    ft8_mod1.kin = r.kin;
    ds_call c;
    c.xdt = r.xdt;
    c.run(1500.0f);
    for (int n = 0; n <= 3199; ++n) {
      const bool faded = r.first > 0 && n >= r.first;
      const cfloat want = faded ? ref.cd0(n) * (1.0f / 256.0f) : ref.cd0(n);
      ASSERT_EQ(c.cd0(n), want) << n;
    }
  }
  ft8_mod1.live = false;
}

TEST_F(Downsample, SteadyCarrierIsNotchedAwayFromTheQsoFrequency) {
  // The same power as a steady carrier and as an FT8 signal in the band:
  // the signal passes, the carrier loses its main lobe (what remains are
  // the sidelobes of the period's 15-s rectangle, about 5%).
  std::mt19937 rng(14);
  const float amp = 1.0f;
  ds_call sig;
  add_signal(ft8_mod1.dd8.span(), random_tones(rng), 1500.0f, 0.5f, amp);
  sig.run(1500.0f);
  ft8_mod1.dd8.fill(0.0f);
  for (int n = 1; n <= ft8::kNdd8; ++n)
    ft8_mod1.dd8(n) = amp * std::cos(2.0f * static_cast<float>(M_PI) * 1520.0f * static_cast<float>(n) / 12000.0f);
  ds_call car;
  car.run(1500.0f);
  const double ratio = band_energy(car.cd0) / band_energy(sig.cd0);
  std::printf("notched carrier keeps %.2e of a signal's energy\n", ratio);
  EXPECT_LT(ratio, 0.1);
}

// Band spectrum of npts bins with Gaussian power peaks (centre bin,
// RMS width in Hz at 0.0625 Hz per bin, peak power).
struct peak_def {
  int centre;
  float width_hz, power;
};
std::vector<cfloat> band_with_peaks(std::initializer_list<peak_def> peaks, int npts = 1023) {
  std::vector<cfloat> c1(npts, cfloat(0.0f, 0.0f));
  for (const auto& p : peaks) {
    const double sigma = p.width_hz / 0.0625;
    for (int j = 1; j <= npts; ++j) {
      const double d = j - p.centre;
      const double pw = p.power * std::exp(-d * d / (2.0 * sigma * sigma));
      c1[j - 1] += cfloat(static_cast<float>(std::sqrt(pw)), 0.0f);
    }
  }
  return c1;
}

// Band bins (1-based) whose value the carrier search changed.
std::vector<int> changed_bins(const std::vector<cfloat>& before, const std::vector<cfloat>& after) {
  std::vector<int> out;
  for (size_t j = 0; j < before.size(); ++j)
    if (before[j] != after[j]) out.push_back(static_cast<int>(j) + 1);
  return out;
}

TEST_F(Downsample, NotchWidthFollowsTheCarriersWidth) {
  // One narrow carrier: a notch of 2h+1 bins centred on it, h by its
  // measured width; the tapered ends keep 0.9045, 0.6545, 0.3455 of
  // the spectrum, the inside is cleared.
  struct row {
    float width_hz;
    int h;
  };
  const row rows[] = {{0.2f, 4},   {0.32f, 6},  {0.36f, 10}, {0.415f, 14}, {0.48f, 20},
                      {0.565f, 25}, {0.665f, 30}, {0.775f, 33}, {0.9f, 39}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "width " << r.width_hz << " Hz");
    const int c = 300;
    const auto before = band_with_peaks({{c, r.width_hz, 1.0f}});
    auto after = before;
    bool lfirstds = true;
    ft8_remove_tone(after.data(), 1023, 0.0625f, 1000.0f, 3000, lfirstds, false, 1.0f);
    const auto ch = changed_bins(before, after);
    ASSERT_EQ(ch.size(), static_cast<size_t>(2 * r.h + 1));
    EXPECT_EQ(ch.front(), c - r.h);
    EXPECT_EQ(ch.back(), c + r.h);
    const float taper[3] = {0.9045085f, 0.6545085f, 0.3454915f};
    for (int q = 0; q < 3; ++q) {
      EXPECT_EQ(after[c - r.h + q - 1], before[c - r.h + q - 1] * taper[q]);
      EXPECT_EQ(after[c + r.h - q - 1], before[c + r.h - q - 1] * taper[q]);
    }
    for (int j = c - r.h + 3; j <= c + r.h - 3; ++j) EXPECT_EQ(after[j - 1], cfloat(0.0f, 0.0f)) << j;
    EXPECT_TRUE(lfirstds);  // away from the QSO frequency the audio is left alone
  }
}

TEST_F(Downsample, SecondCarrierSearch) {
  // After the first peak the search looks once more: a second narrow
  // carrier far from the first is notched as well, one within 239 bins
  // is not; a broad first peak (a signal) is left whole and only the
  // carrier beside it is notched.
  struct row {
    const char* what;
    peak_def first, second;
    std::vector<int> notched;  // centres notched, 9-bin notches
  };
  const row rows[] = {
      {"two far carriers", {300, 0.2f, 1.0f}, {700, 0.2f, 0.5f}, {300, 700}},
      {"second within 239 bins", {300, 0.2f, 1.0f}, {520, 0.2f, 0.5f}, {300}},
      {"broad first peak", {300, 1.2f, 1.0f}, {700, 0.2f, 0.5f}, {700}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const auto before = band_with_peaks({r.first, r.second});
    auto after = before;
    bool lfirstds = true;
    ft8_remove_tone(after.data(), 1023, 0.0625f, 1000.0f, 3000, lfirstds, false, 1.0f);
    std::vector<int> expected;
    for (int c : r.notched)
      for (int j = c - 4; j <= c + 4; ++j) expected.push_back(j);
    EXPECT_EQ(changed_bins(before, after), expected);
  }
}

TEST_F(Downsample, CarrierAtTheQsoFrequencyIsRemovedFromTheAudioOnce) {
  auto carrier_power = [](float f) {
    std::complex<double> z = 0.0;
    for (int n = 1; n <= ft8::kNdd8; ++n)
      z += static_cast<double>(ft8_mod1.dd8(n)) * std::polar(1.0, -2.0 * M_PI * f * n / 12000.0);
    return std::norm(z);
  };
  const float fc = 1503.0f;
  for (int n = 1; n <= ft8::kNdd8; ++n)
    ft8_mod1.dd8(n) = 10.0f * std::cos(2.0f * static_cast<float>(M_PI) * fc * static_cast<float>(n) / 12000.0f);
  add_noise(ft8_mod1.dd8.span(), 1.0f, 15);
  const double before = carrier_power(fc);
  ds_call c;
  c.nfqso = 1500;
  c.lqsothread = true;
  c.lfirstds = true;
  c.xbase = 1.0f;
  c.run(1500.0f);
  EXPECT_FALSE(c.lfirstds);
  const double after = carrier_power(fc);
  std::printf("carrier removed from the audio by %.1f dB\n", 10.0 * std::log10(before / after));
  EXPECT_LT(after, before * 0.1);
  // Not the QSO section, or already used: the audio stays as it is.
  const auto snapshot = ft8_mod1.dd8;
  for (int variant = 0; variant < 2; ++variant) {
    ds_call d;
    d.nfqso = 1500;
    d.lqsothread = variant == 0 ? false : true;
    d.lfirstds = variant == 0 ? true : false;
    d.run(1500.0f);
    for (int n = 1; n <= ft8::kNdd8; n += 97) ASSERT_EQ(ft8_mod1.dd8(n), snapshot(n));
  }
}

TEST_F(Downsample, FrequenciesOutsideTheSpectrumGiveAnEmptyBaseband) {
  add_noise(ft8_mod1.dd8.span(), 1.0f, 16);
  for (float f0 : {-200.0f, 6100.0f, 9000.0f}) {
    SCOPED_TRACE(f0);
    ds_call c;
    c.run(f0);
    EXPECT_EQ(band_energy(c.cd0, -800, 4000), 0.0);
  }
}

}  // namespace
}  // namespace zv
