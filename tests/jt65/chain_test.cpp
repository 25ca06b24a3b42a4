// Pieces of the candidate chain and of the driver's reporting that the
// round trips cannot pin down: the search on flat input, subtraction at
// the edges of the audio, and the reported SNR at its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "jt65/candidate_chain.h"
#include "jt65/filbig.h"
#include "jt65/spectra.h"
#include "jt65/report_snr.h"
#include "jt65/subtract65.h"
#include "jt65/variant_scale.h"
#include "jt65_test_util.h"
#include "state/jt65_mod2.h"
#include "state/jt65_mod4.h"

namespace zv::jt65test {
namespace {

double energy(int from, int to) {
  double e = 0.0;
  for (int i = from; i <= to; ++i) e += static_cast<double>(jt65_mod6.dd(i)) * jt65_mod6.dd(i);
  return e;
}

TEST(Jt65Chain, FrequencySearchEndsOnFlatAndConstantInput) {
  for (float level : {0.0f, 1.0f}) {
    std::vector<cfloat> c(9646, cfloat(level, 0.0f));
    float a[2] = {9.0f, 9.0f};
    float syncpk = -1.0f, dtpk = -1.0f;
    jt65::afc65b(c.data(), 9646, 172.265625f, a, syncpk, dtpk);
    EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1])) << level;
    EXPECT_LE(std::abs(a[0]) + std::abs(a[1]), 200.0f) << level;
    EXPECT_TRUE(std::isfinite(syncpk) && std::isfinite(dtpk)) << level;
  }
}

// The sync figure of one candidate after the spectra of the given variant.
float sync_figure(int nfdistort, float freq) {
  jt65::spectrogram ss, ss22;
  jt65::symspec65(ss, ss22, nfdistort);
  std::vector<cfloat> c4a(90000), cslow(9646);
  int nc4a = 0, ncslow = 0;
  float sqref = 0.0f, a[2], syncpk = 0.0f, dtpk = 0.0f;
  filbig(freq, true, c4a.data(), nc4a, sqref, cslow.data(), ncslow);
  jt65::afc65b(cslow.data(), ncslow, 172.265625f, a, syncpk, dtpk);
  return syncpk;
}

// The sync figure of one candidate is free of the audio level, and each
// spectrum variant keeps the scale its thresholds were set on: at noise rms
// 100 the power passes' figure lies near 1/3.3 of the magnitude passes'
// (a figure lifted to the magnitude scale makes the soft-decoding and hint
// gates of those passes 5 dB easier), the |Re| + |Im| passes' near 0.8 of
// it.  With its own report factor every variant reads the SNR right.
TEST(Jt65Chain, SyncFigureKeepsEachVariantsScaleAtEveryLevel) {
  load_period({{1200.0f, 0.0f, -16.0f, "CQ K1JRW FN42"}}, 41);
  const std::vector<float> audio(jt65_mod6.dd.begin(), jt65_mod6.dd.end());
  float at100[4] = {};
  for (int v : {1, 2, 3}) at100[v] = sync_figure(v, 1200.0f);
  ASSERT_GT(at100[2], 0.0f);
  std::printf("  figure at rms 100: power %.0f, magnitude %.0f, |Re|+|Im| %.0f\n", at100[1],
              at100[2], at100[3]);
  EXPECT_NEAR(at100[1] / at100[2], 1.0f / 3.28f, 0.03f);
  EXPECT_NEAR(at100[3] / at100[2], 2.61f / 3.28f, 0.05f);
  for (int v : {1, 2, 3}) {
    const float sync2 = 0.00015f * at100[v] / 1.732f;
    EXPECT_NEAR(jt65::report_snr(sync2 * jt65::report_scale(v)), -16, 1) << "variant " << v;
  }
  for (float gain : {0.1f, 10.0f}) {
    std::transform(audio.begin(), audio.end(), jt65_mod6.dd.begin(),
                   [gain](float x) { return gain * x; });
    for (int v : {1, 2, 3})
      EXPECT_NEAR(sync_figure(v, 1200.0f) / at100[v], 1.0f, 0.01f)
          << "gain " << gain << " variant " << v;
  }
}

// SNR is a ratio: the same period at any receive level (noise rms 10 to
// 1000) gives the same messages with the same reports, in every pass.  A
// whitening that leaves the sync figure tied to the level moves the
// reports by about 10 dB per decade and shifts every gate built on it.
TEST(Jt65Chain, SamePeriodDecodesAlikeAtEveryAudioLevel) {
  const std::vector<jt65::synth_signal> sent = {
      {700.0f, 0.3f, -22.0f, "K1JRW G4XRT IO91"},
      {1300.0f, -0.2f, -17.0f, "CQ DL3MKA JO62"},
      {2100.0f, 0.8f, -11.0f, "N5TXB JA7QVC R-07"},
  };
  const std::uint64_t seed = 61;
  std::vector<std::vector<line>> heard;
  for (float gain : {0.1f, 1.0f, 10.0f}) {
    SCOPED_TRACE(testing::Message() << "noise rms " << 100.0f * gain);
    load_period(sent, seed, true, gain);
    collecting_decoder d;
    std::vector<line> lines = decode(d);
    std::sort(lines.begin(), lines.end(),
              [](const line& a, const line& b) { return a.freq < b.freq; });
    ASSERT_EQ(lines.size(), sent.size());
    for (std::size_t k = 0; k < sent.size(); ++k) {
      std::printf("  %s: %d dB (sent %.0f)\n", lines[k].msg.c_str(), lines[k].snr,
                  sent[k].snr_db);
      EXPECT_EQ(lines[k].msg, sent[k].message);
      EXPECT_NEAR(lines[k].snr, sent[k].snr_db, 2.0) << sent[k].message;
    }
    heard.push_back(lines);
  }
  for (std::size_t g = 0; g < heard.size(); g += 2)
    for (std::size_t k = 0; k < sent.size(); ++k)
      EXPECT_NEAR(heard[g][k].snr, heard[1][k].snr, 1.0) << heard[g][k].msg;
}

TEST(Jt65Chain, DtWindowByItsCode) {
  const struct {
    int code;
    float dtmin, dtmax;
  } cases[] = {{0, 0.0f, 0.0f},  {1, -0.5f, 1.0f}, {3, -1.5f, 3.0f},
               {4, -2.5f, 4.0f}, {5, -3.5f, 5.0f}, {6, -0.5f, 6.0f}};
  for (const auto& c : cases) {
    float lo = 99.0f, hi = 99.0f;
    jt65::dt_window(c.code, lo, hi);
    EXPECT_EQ(lo, c.dtmin) << c.code;
    EXPECT_EQ(hi, c.dtmax) << c.code;
  }
}

// Weak candidates early in the period are taken for artefacts; each of the
// three sync limits holds only before its own time.
TEST(Jt65Chain, WeakAndEarlyCandidates) {
  const struct {
    float syncfig, dtx;
    bool early;
  } cases[] = {
      {9999.0f, 0.99f, true},  {10000.0f, 0.99f, false}, {9999.0f, 1.0f, false},
      {1999.0f, 1.49f, true},  {2000.0f, 1.49f, false},  {1999.0f, 1.5f, false},
      {499.0f, 1.99f, true},   {500.0f, 1.99f, false},   {499.0f, 2.0f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jt65::weak_and_early(c.syncfig, c.dtx), c.early) << c.syncfig << " " << c.dtx;
}

// The 501st candidate of an interval says the audio is distorted, once,
// and decodes nothing; the 500th is still decoded.
TEST(Jt65Chain, CandidateLimitOfTheInterval) {
  load_period({{1200.0f, 0.0f, -10.0f, "CQ K1JRW FN42"}}, 43);
  jt65::spectrogram ss, ss22;
  jt65::symspec65(ss, ss22, 2);
  for (int before : {499, 500}) {
    jt65::chain_args a;
    a.freq = 1200.0f;
    a.nvec = 1000;
    a.njt65dtwin = 3;
    a.npass1 = true;
    a.ncand = 1;
    a.mycall = "K9ABC";
    jt65::chain_io io;
    io.ncandcount = before;
    jt65::chain_result r;
    testing::internal::CaptureStdout();
    jt65::decode65a(a, io, r);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(io.ncandcount, before + 1);
    if (before == 500) {
      EXPECT_EQ(out, " input audio signal is distorted\n");
      EXPECT_TRUE(r.x.decoded.is_blank());
    } else {
      EXPECT_EQ(out.find("distorted"), std::string::npos);
      EXPECT_EQ(r.x.decoded, "CQ K1JRW FN42");
    }
  }
}

// Sets the decoded channel tones of a message as the extraction would.
void set_correct(const char* msg) {
  farray<int, 1, 12> dat;
  fstr<22> sent;
  farray<int, 1, 126> tones;
  std::string error;
  ASSERT_TRUE(jt65::synth_message(msg, dat, sent, tones, error));
  int j = 0;
  for (int k = 1; k <= 126; ++k)
    if (!jt65_mod4.prc(k)) jt65_mod2.correct(++j) = tones(k) - 2;
  ASSERT_EQ(j, 63);
}

TEST(Jt65Chain, SubtractionRemovesACleanSignal) {
  const float dt = 0.4f;
  load_period({{1300.0f, dt, 0.0f, "CQ K1JRW FN42"}}, 31, false);
  set_correct("CQ K1JRW FN42");
  const double before = energy(1, 624000);
  const bool bc[2] = {false, false};
  jt65::subtract65(1300.0f, 1.0f + dt + kShiftS, 0.0f, 1600, bc);
  const double after = energy(1, 624000);
  std::printf("residual %.4f of the signal energy\n", after / before);
  EXPECT_LT(after, 0.01 * before);
}

TEST(Jt65Chain, SubtractionOfAFrameRunningPastTheEndStaysInsideDd) {
  const float dt = 3.9f;  // the frame ends about 1 s after the audio
  load_period({{900.0f, dt, 0.0f, "K1JRW G4XRT IO91"}}, 32, false);
  set_correct("K1JRW G4XRT IO91");
  for (int i = 1; i <= 100; ++i) jt65_mod6.dd(i) = 7.0f;  // before the frame
  const double before = energy(30000, 624000);
  const bool bc[2] = {false, false};
  jt65::subtract65(900.0f, 1.0f + dt + kShiftS, 0.0f, 1600, bc);
  EXPECT_LT(energy(30000, 624000), 0.01 * before);
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(jt65_mod6.dd(i), 7.0f);
}

TEST(Jt65Chain, ReportedSnrStaysInItsRangeForAnySync) {
  const struct {
    float sync2;
    int snr;
  } cases[] = {
      {0.001f, -30},  // -30 dB corrected to -32.7, limited
      {1.0f, -1},     {5.0f, -1},
      {0.0f, -30},    {-1.0f, -30},
      {std::numeric_limits<float>::quiet_NaN(), -30},
      {0.01f, -22},   // -20 dB corrected by -2.4
  };
  for (const auto& c : cases) EXPECT_EQ(jt65::report_snr(c.sync2), c.snr) << c.sync2;
}

// The small-signal correction grows by at most a few tenths of a dB from
// one dB of 10 log10(sync2) to the next, so as the sync strength falls the
// report falls one dB at a time through every value from -1 to -30, never
// rises, and holds each value between -2 and -29 over 0.7 to 1 dB of sync
// strength.  A correction entry off by most of a dB makes the report jump
// back, skip a value or hold one for nearly 2 dB at one of its edges.
TEST(Jt65Chain, ReportedSnrFallsOneDbAtATimeWithTheSyncStrength) {
  constexpr float kStepDb = 0.001f;
  std::map<int, int> steps;  // steps of kStepDb spent at each report
  int prev = jt65::report_snr(1.0f);
  EXPECT_EQ(prev, -1);
  for (int i = 1; i <= 36000; ++i) {
    const float db = -kStepDb * static_cast<float>(i);
    const int snr = jt65::report_snr(std::pow(10.0f, db / 10.0f));
    ASSERT_TRUE(snr == prev || snr == prev - 1)
        << "at " << db << " dB: " << prev << " then " << snr;
    ++steps[snr];
    prev = snr;
  }
  EXPECT_EQ(prev, -30);
  for (int v = -29; v <= -2; ++v) {
    EXPECT_GE(steps[v] * kStepDb, 0.69f) << v << " dB";
    EXPECT_LE(steps[v] * kStepDb, 1.01f) << v << " dB";
  }
}

}  // namespace
}  // namespace zv::jt65test
