// How the JT65 driver handles each decode it reports: an exact repeat of
// an earlier decode is not printed again but is still taken out of the
// audio, texts with "...." are never printed, free text is marked by its
// distance from the QSO frequency, a hinted decode next to one of the
// same calls is not printed, and neither is a signal of another
// submode's tone spacing; the SNR it prints is the one the signal was sent
// at, whichever spectrum variant the pass that found it searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "call3_test_dir.h"
#include "jt65_test_util.h"

namespace zv::jt65test {
namespace {

int count(const std::vector<line>& lines, const std::string& msg) {
  int n = 0;
  for (const line& l : lines) n += l.msg == msg ? 1 : 0;
  return n;
}

const line* find(const std::vector<line>& lines, const std::string& msg) {
  for (const line& l : lines)
    if (l.msg == msg) return &l;
  return nullptr;
}

// Two stations send the same CQ.  The copy at 1200 Hz is decoded first;
// the one at 800 Hz repeats it, so it is not printed, yet it must still be
// subtracted: a weak reply 30 Hz above it is found only in the audio
// without it.
TEST(Jt65DriverReport, ExactRepeatIsPrintedOnceButStillSubtracted) {
  for (std::uint64_t seed : {41u, 42u}) {
    load_period({{800.0f, 0.1f, 0.0f, "CQ K1JRW FN42"},
                 {1200.0f, 0.2f, -3.0f, "CQ K1JRW FN42"},
                 {830.0f, 0.6f, -21.0f, "K1JRW G4XRT IO91"}},
                seed);
    collecting_decoder d;
    const auto lines = decode(d);
    EXPECT_EQ(count(lines, "CQ K1JRW FN42"), 1) << seed;
    EXPECT_EQ(count(lines, "K1JRW G4XRT IO91"), 1) << seed;
    EXPECT_EQ(lines.size(), 2u) << seed;
  }
}

TEST(Jt65DriverReport, DottedTextsHiddenAndFreeTextMarkedByDistance) {
  const std::uint64_t seed = 43;
  load_period({{1800.0f, 0.3f, -15.0f, "TNX BOB ....7"},
               {2100.0f, 0.3f, -15.0f, "A....B"},
               {1500.0f, 0.4f, -15.0f, "TNX BOB 73 GL"},
               {2400.0f, 0.4f, -15.0f, "HELLO WORLD"}},
              seed);
  collecting_decoder d;
  settings s;
  s.nfqso = 1500;
  const auto lines = decode(d, s);
  // "...." in characters 2..5 or 9..12 is never shown.
  EXPECT_EQ(count(lines, "TNX BOB ....7"), 0);
  EXPECT_EQ(count(lines, "A....B"), 0);
  // Free text: ',' within the hinted window around the QSO frequency,
  // '.' elsewhere.
  const line* near = find(lines, "TNX BOB 73 GL");
  ASSERT_NE(near, nullptr);
  EXPECT_EQ(near->servis, ',');
  const line* far = find(lines, "HELLO WORLD");
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->servis, '.');
  EXPECT_EQ(lines.size(), 2u);
}

// The receive windows as the driver applies them: a filtered request
// decodes only the 400 Hz around the QSO frequency and shows what lies
// within 50 Hz; a QSO-only request shows what lies within 25 Hz.
TEST(Jt65DriverReport, ReceiveWindowsOfFilteredAndQsoOnlyRequests) {
  const struct {
    bool lfilter, lqsoonly;
    float freq;
    bool shown;
  } cases[] = {{true, false, 1545.0f, true},  {true, false, 1557.0f, false},
               {true, false, 1455.0f, true},  {false, true, 1521.0f, true},
               {false, true, 1530.0f, false}, {false, true, 1475.0f, true},
               {false, false, 1900.0f, true}};
  std::uint64_t seed = 51;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " filter " << c.lfilter << " qso-only "
                                    << c.lqsoonly << " at " << c.freq << " Hz");
    load_period({{c.freq, 0.3f, -14.0f, "K1JRW G4XRT IO91"}}, seed++);
    collecting_decoder d;
    d.decode(collect, 1200, 200, 2800, 1500, c.lqsoonly ? 1 : 0, 3, 3, false, fstr<12>("K9ABC"),
             fstr<12>(), fstr<6>(), 0, false, c.lfilter, false, 0, 1, false, 65, 5000, 1, false);
    EXPECT_EQ(d.lines.size(), c.shown ? 1u : 0u);
  }
}

// A hinted decode whose first ten characters match a decode within 10 Hz
// is taken for the hint decoders lifting that signal and is not shown.
// The partner is heard at the QSO frequency; in the next interval his
// plain RRR lies a few hertz off it, and his hint-only roger-report at it
// shares "K9ABC W9XY".  Farther off, the report is his own and shown.
TEST(Jt65DriverReport, HintedDecodeNearADecodeOfTheSameCallsIsNotShown) {
  test::call3_dir dir;
  const struct {
    float offset;
    bool reply_shown;
  } cases[] = {{7.0f, false}, {-5.0f, false}, {14.0f, true}};
  std::uint64_t seed = 300;
  int nutc = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seeds " << seed << ", " << seed + 1 << " RRR offset "
                                    << c.offset << " Hz");
    collecting_decoder d;
    auto run = [&](int utc) {
      d.lines.clear();
      d.decode(collect, utc, 200, 2800, 1500, 0, 3, 3, true, fstr<12>("K9ABC"), fstr<12>("W9XYZ"),
               fstr<6>("EN37"), 0, false, false, false, 2, 1, false, 65, 5000, 1, false);
      return d.lines;
    };
    load_period({{1500.0f, 0.2f, -20.0f, "K9ABC W9XYZ EN37"}}, seed++);
    ASSERT_EQ(run(nutc).size(), 1u);
    load_period({{1500.0f + c.offset, 0.6f, -14.0f, "K9ABC W9XYZ RRR"},
                 {1500.0f, 0.2f, -27.0f, "K9ABC W9XYZ R-21"}},
                seed++);
    const auto lines = run(nutc + 2);
    nutc += 10;  // the next case lies beyond this one's history
    EXPECT_EQ(count(lines, "K9ABC W9XYZ RRR"), 1);
    EXPECT_EQ(count(lines, "K9ABC W9XYZ R-21"), c.reply_shown ? 1 : 0);
    EXPECT_EQ(lines.size(), c.reply_shown ? 2u : 1u);
  }
}

// One period holding a signal sent at `mult` times the JT65 tone spacing
// (another submode) at f0, beside a plain JT65 signal at 1800 Hz.
void load_wide_spacing_period(float f0, float snr, int mult, std::uint64_t seed) {
  std::printf("period seed %llu\n", static_cast<unsigned long long>(seed));
  farray<int, 1, 12> dat;
  fstr<22> sent;
  farray<int, 1, 126> tones;
  std::string error;
  ASSERT_TRUE(jt65::synth_message("K1JRW G4XRT IO91", dat, sent, tones, error));
  std::vector<float> audio(jt65::kSynthPeriodSamples, 0.0f);
  const double symbol_s = 4096.0 / 11025.0, spacing = mult * 11025.0 / 4096.0;
  const double amp = synth_amplitude(snr);
  const long first = std::lround(1.3 * kSynthRate);
  const long last = first + std::lround(126 * symbol_s * kSynthRate);
  double phi = 0;
  for (long i = first; i < last; ++i) {
    const int k = std::min(126, 1 + static_cast<int>((i - first) / (symbol_s * kSynthRate)));
    audio[i] += static_cast<float>(amp * std::cos(phi));
    phi = std::fmod(phi + 2.0 * M_PI * (f0 + spacing * tones(k)) / kSynthRate, 2.0 * M_PI);
  }
  ASSERT_TRUE(jt65::add_signals({{1800.0f, 0.1f, -14.0f, "CQ W9XYZ EN37"}}, seed, audio.data(),
                                jt65::kSynthPeriodSamples, error));
  std::mt19937_64 rng(seed);
  add_synth_noise(audio, rng);
  std::copy(audio.begin(), audio.end(), jt65_mod6.dd.begin());
  jt65_mod6.nnmode = 65;
  process_dd(false, 65, 65, 0);
}

// A signal of twice or three times the tone spacing is decoded by the
// wide-spacing retry only so that it can be subtracted: it is not a
// JT65 signal of this submode and is never shown.
TEST(Jt65DriverReport, SignalsOfWiderToneSpacingAreNotShown) {
  const struct {
    int mult;
    float snr;
  } cases[] = {{2, -4.0f}, {3, -14.0f}};
  std::uint64_t seed = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " spacing x" << c.mult);
    load_wide_spacing_period(1200.0f, c.snr, c.mult, seed++);
    collecting_decoder d;
    const auto lines = decode(d);
    EXPECT_EQ(count(lines, "K1JRW G4XRT IO91"), 0);
    EXPECT_EQ(count(lines, "CQ W9XYZ EN37"), 1);
    EXPECT_EQ(lines.size(), 1u);
  }
}

// Reported SNR against the SNR each signal was sent at (in 2500 Hz, as the
// report is meant).  Single lines round either way, so each may be 1 dB
// off; their mean must lie within 0.5 dB, which it does not when the
// report factor of the variant that found them is off by 1 dB.
class snr_errors {
 public:
  void add(const std::vector<line>& lines, const std::vector<jt65::synth_signal>& sent) {
    for (const jt65::synth_signal& s : sent) {
      const line* l = find(lines, s.message);
      if (l == nullptr) {
        ADD_FAILURE() << s.message << " not decoded";
        continue;
      }
      const double e = l->snr - static_cast<double>(s.snr_db);
      EXPECT_LE(std::abs(e), 1.0) << s.message << " sent at " << s.snr_db << " dB";
      sum_ += e;
      ++n_;
    }
  }
  void expect_mean_within(double tol) const {
    ASSERT_GT(n_, 0);
    std::printf("  mean SNR error %+.2f dB over %d decodes\n", sum_ / n_, n_);
    EXPECT_NEAR(sum_ / n_, 0.0, tol);
  }

 private:
  double sum_ = 0.0;
  int n_ = 0;
};

const char* const kTexts[] = {"CQ K1JRW FN42",  "K1JRW G4XRT IO91", "N5TXB JA7QVC R-07",
                              "CQ DL3MKA JO62", "G4XRT F5LUG -12",  "W9XYZ K4ZUP RRR",
                              "CQ EA4BXR IN80", "I2WMO N5TXB 73"};

// The first pass searches the magnitude spectra and makes nearly every
// decode.  Two periods of eight signals, -24 to -3 dB and -23 to -2 dB in
// 3-dB steps, so that the small-signal correction is read at 16 levels.
TEST(Jt65DriverReport, FirstPassPrintsTheSnrTheSignalWasSentAt) {
  snr_errors err;
  for (int period = 0; period < 2; ++period) {
    const std::uint64_t seed = 21 + static_cast<std::uint64_t>(period);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::vector<jt65::synth_signal> sent;
    for (int i = 0; i < 8; ++i)
      sent.push_back({400.0f + 280.0f * static_cast<float>(i), 0.1f * static_cast<float>(i % 5),
                      static_cast<float>(-24 + period + 3 * ((3 * i) % 8)), kTexts[i]});
    load_period(sent, seed);
    collecting_decoder d;
    const auto lines = decode(d);
    EXPECT_EQ(lines.size(), sent.size());
    err.add(lines, sent);
  }
  err.expect_mean_within(0.5);
}

// A signal at the receive frequency (1500 Hz) outside the band of the
// general passes (200-1000 Hz) is left to the passes that search only the
// receive frequency: pass 4 on the power spectra, then pass 5 on
// |Re| + |Im|, then pass 6 on the magnitude.  Pass 4 decodes one that
// starts on time.  One that starts early inside the DT window (before
// -1.17 s with a sync figure under 500, before -1.67 s with one under
// 2000) is taken for a weak artefact and given up; the power passes'
// figure is about 0.4 of the |Re| + |Im| passes' for the same signal, so
// at the levels used here pass 4 gives it up and pass 5 decodes it.
// Three seeds at each of two SNRs per variant.
struct rx_case {
  float dt;
  int njt65dtwin;
  float snr;
};

void expect_true_snrs_at_the_receive_frequency(const rx_case (&cases)[2]) {
  snr_errors err;
  for (const rx_case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " dt " << c.dt << " snr " << c.snr);
      const std::vector<jt65::synth_signal> sent = {{1500.0f, c.dt, c.snr, kTexts[seed]}};
      load_period(sent, seed);
      settings s;
      s.nf1 = 200;
      s.nf2 = 1000;
      s.nfqso = 1500;
      s.njt65dtwin = c.njt65dtwin;
      collecting_decoder d;
      const auto lines = decode(d, s);
      EXPECT_EQ(lines.size(), 1u);
      err.add(lines, sent);
    }
  }
  err.expect_mean_within(0.5);
}

TEST(Jt65DriverReport, PowerPassPrintsTheSnrTheSignalWasSentAt) {
  expect_true_snrs_at_the_receive_frequency({{0.3f, 3, -18.0f}, {0.3f, 3, -8.0f}});
}

TEST(Jt65DriverReport, AbsReImPassPrintsTheSnrTheSignalWasSentAt) {
  expect_true_snrs_at_the_receive_frequency({{-1.3f, 3, -12.0f}, {-2.0f, 4, -7.0f}});
}

}  // namespace
}  // namespace zv::jt65test
