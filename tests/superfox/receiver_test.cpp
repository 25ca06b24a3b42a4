// The SuperFox receiver on synthesised periods: whole frames through the
// receive driver, and the signal steps on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "state/ft8_mod1.h"
#include "state/sfox_mod.h"
#include "superfox/sfox_synth.h"
#include "superfox/superfox.h"

namespace zv {
namespace {

constexpr int kN = sfox::kNpts;

void prepare_tables() {
  ft8_mod1.twopi = 6.2831855f;
  ft8_mod1.pivalue = 3.1415927f;
  sfox_init(7, 127, 50, 12000.0f, 24);
}

// Fills dd8 with Gaussian noise of rms 100 (or silence) plus the frame.
void make_period(const std::string& text, float fsync, float dt, float snr, unsigned seed,
                 bool noise = true) {
  std::vector<float> audio(kN, 0.0f);
  std::mt19937_64 rng(seed);
  if (noise) {
    std::normal_distribution<float> g(0.0f, 100.0f);
    for (float& v : audio) v = g(rng);
  }
  if (!text.empty()) {
    sfox::message m;
    sfox::frame f;
    std::string error;
    ASSERT_TRUE(sfox::parse_message(text, m, error)) << error;
    ASSERT_TRUE(sfox::make_frame(m, f, error)) << error;
    sfox::add_frame(f, fsync, dt, snr, 1.0f, audio);
  }
  for (int i = 0; i < kN; ++i) ft8_mod1.dd8(i + 1) = audio[static_cast<std::size_t>(i)];
}

std::vector<std::string> decode(int nfqso = 750, int nutc = 123400) {
  std::vector<std::string> lines;
  sfrx_decode(-1, nutc, nfqso, 100, [&](const std::string& l) { lines.push_back(l); });
  return lines;
}

TEST(SfoxReceiver, StandardMessagesRoundTrip) {
  prepare_tables();
  struct c {
    const char* text;
    float fsync, dt, snr;
    std::vector<std::string> want;
  };
  const std::vector<c> cases = {
      {"K1ABC W9XYZ RR73 G4DEF -10 JA1AA RR73", 750.0f, 0.0f, -12.0f,
       {"W9XYZ K1ABC RR73", "JA1AA K1ABC RR73", "G4DEF K1ABC -10", "$VERIFY$ K1ABC 000000"}},
      {"VK9XY W1AW RR73 W2AW RR73 W3AW RR73 W4AW RR73 W5AW RR73 W6AW -18 W7AW +12 W8AW +0 W9AW RR73",
       760.0f, -0.4f, -11.0f,
       {"W1AW VK9XY RR73", "W2AW VK9XY RR73", "W3AW VK9XY RR73", "W4AW VK9XY RR73", "W5AW VK9XY RR73",
        "W6AW VK9XY -18", "W7AW VK9XY +12", "W8AW VK9XY +00", "W9AW VK9XY RR73",
        "$VERIFY$ VK9XY 000000"}},
      {"R3ZTO K6LQX -5 N8MCD -15 CQ SIG=1048575", 690.0f, 0.9f, -12.0f,
       {"K6LQX R3ZTO -05", "N8MCD R3ZTO -15", "CQ R3ZTO        ", "$VERIFY$ R3ZTO 1048575"}},
      {"DL1ABC OH2XJB RR73 SP7HQR +7 KD0WEF -1 CQ SIG=17", 1020.0f, -1.2f, -12.0f,
       {"OH2XJB DL1ABC RR73", "SP7HQR DL1ABC +07", "KD0WEF DL1ABC -01", "CQ DL1ABC       ",
        "$VERIFY$ DL1ABC 000017"}},
  };
  unsigned seed = 100;
  for (const auto& k : cases) {
    std::printf("seed %u: %s\n", seed, k.text);
    make_period(k.text, k.fsync, k.dt, k.snr, seed++);
    const auto lines = decode(static_cast<int>(k.fsync));
    ASSERT_EQ(lines.size(), k.want.size()) << k.text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].substr(23), k.want[i]);
      EXPECT_EQ(lines[i].substr(0, 6), "123400");
      // Time offset to the nearest 0.1 s; the frequency is the sync tone's.
      EXPECT_NEAR(std::stof(lines[i].substr(10, 5)), k.dt, 0.11f) << lines[i];
      EXPECT_NEAR(std::stoi(lines[i].substr(15, 5)), k.fsync, 3) << lines[i];
    }
  }
}

// Frames near the print floor: the estimated SNR follows the true one,
// and a frame whose payload checks but whose estimate is below -16.5 dB
// is refused (the estimate is set, the decode flag is not).
TEST(SfoxReceiver, PrintFloorOnTheEstimatedSnr) {
  prepare_tables();
  const struct {
    float snr;      // as sent
    int crc_ok;
    float lo, hi;   // range of the estimate [dB]
  } cases[] = {
      {-15.0f, 1, -16.0f, -14.0f},
      {-17.0f, 1, -16.5f, -16.0f},    // just above the floor
      {-17.25f, 0, -17.0f, -16.5f},   // just below it
  };
  const unsigned seed = 1;
  for (const auto& k : cases) {
    std::printf("seed %u at %.2f dB\n", seed, k.snr);
    make_period("K1ABC W9XYZ RR73 G4DEF -10", 750.0f, 0.1f, k.snr, seed);
    std::vector<cfloat> c0(kN);
    sfox_ana(kN, c0.data(), kN);
    std::uint8_t xdec[50];
    int crc_ok = -1;
    float snrsync = 0.0f, fbest = 0.0f, tbest = 0.0f, est = 99.0f;
    qpc_decode2(c0.data(), 750.0f, 100.0f, xdec, 3, 0.5f, 1.0f, crc_ok, snrsync, fbest, tbest, est);
    EXPECT_EQ(crc_ok, k.crc_ok) << k.snr << " dB, estimate " << est;
    EXPECT_GE(est, k.lo) << k.snr << " dB";
    EXPECT_LT(est, k.hi) << k.snr << " dB";
  }
}

TEST(SfoxReceiver, NoiseAndSilenceGiveNoLine) {
  prepare_tables();
  for (unsigned seed : {1u, 2u, 3u}) {
    std::printf("seed %u\n", seed);
    make_period("", 750.0f, 0.0f, 0.0f, seed);
    EXPECT_TRUE(decode().empty()) << seed;
  }
  make_period("", 750.0f, 0.0f, 0.0f, 0, false);
  EXPECT_TRUE(decode().empty());
}

TEST(SfoxReceiver, FrameFoundFarFromTheQsoFrequency) {
  prepare_tables();
  // Outside +-100 Hz: only the third, +-750 Hz search finds it.
  make_period("K1ABC W9XYZ RR73", 1200.0f, 0.2f, -10.0f, 42);
  const auto lines = decode(750);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(23), "W9XYZ K1ABC RR73");
}

TEST(SfoxReceiver, DepthZeroOnlySynchronises) {
  prepare_tables();
  make_period("K1ABC W9XYZ RR73", 752.0f, 0.3f, -10.0f, 77);
  std::vector<cfloat> c0(kN);
  sfox_ana(kN, c0.data(), kN);
  std::uint8_t xdec[50] = {};
  int crc_ok = -1;
  float snrsync = 0, fbest = 0, tbest = 0, snr = 123.0f;
  qpc_decode2(c0.data(), 750.0f, 100.0f, xdec, 0, 0.5f, 1.0f, crc_ok, snrsync, fbest, tbest, snr);
  EXPECT_EQ(crc_ok, 0);
  EXPECT_GT(snrsync, 4.0f);
  EXPECT_NEAR(fbest - 750.0f, 752.0f, 2.0f);
  EXPECT_NEAR(tbest, 0.3f, 0.01f);
  EXPECT_EQ(snr, 123.0f);  // set only on a match
  // Depth 3 decodes the same signal.
  qpc_decode2(c0.data(), 750.0f, 100.0f, xdec, 3, 0.5f, 1.0f, crc_ok, snrsync, fbest, tbest, snr);
  EXPECT_EQ(crc_ok, 1);
  EXPECT_NEAR(snr, -10.0f, 2.5f);  // the estimate scatters by a dB or two
}

TEST(SfoxSignal, AnalyticSignalOfAFullScaleCosine) {
  prepare_tables();
  for (int i = 0; i < kN; ++i) ft8_mod1.dd8(i + 1) = static_cast<float>(32767.0 * std::cos(2.0 * M_PI * 1000.0 * i / 12000.0));
  std::vector<cfloat> c0(kN);
  sfox_ana(kN, c0.data(), kN);
  for (int i : {1000, 90000, 170000}) EXPECT_NEAR(std::abs(c0[static_cast<std::size_t>(i)]), 1.0f, 1e-3f) << i;
}

TEST(SfoxSignal, NarrowCarrierIsRemovedFromTheFirst14Seconds) {
  prepare_tables();
  auto carrier = [](std::vector<cfloat>& c0, float f) {
    for (int n = 0; n < kN; ++n) c0[static_cast<std::size_t>(n)] += std::polar(0.5f, 6.2831853f * f * n / 12000.0f);
  };
  std::vector<cfloat> c0(kN, cfloat(0.0f, 0.0f));
  carrier(c0, 1100.0f);
  sfox_remove_tone(c0.data(), 750.0f, 100.0f);
  EXPECT_LT(std::abs(c0[90000]), 0.01f);
  EXPECT_NEAR(std::abs(c0[179000]), 0.5f, 1e-3f);  // the last 0.6 s keeps it

  // A QSO frequency above 1400 Hz turns the search off.
  std::vector<cfloat> c1(kN, cfloat(0.0f, 0.0f));
  carrier(c1, 1500.0f);
  sfox_remove_tone(c1.data(), 1401.0f, 100.0f);
  EXPECT_NEAR(std::abs(c1[90000]), 0.5f, 1e-4f);
  sfox_remove_tone(c1.data(), 1400.0f, 100.0f);
  EXPECT_LT(std::abs(c1[90000]), 0.01f);
}

TEST(SfoxSignal, BroadPeakIsLeftInPlace) {
  prepare_tables();
  // Tones at 996, 1000 and 1004 Hz: one peak of RMS width 3.3 Hz, all of
  // it inside the +-7 Hz that the search then blanks.
  std::vector<cfloat> c0(kN, cfloat(0.0f, 0.0f));
  for (int k = -4; k <= 4; k += 4)
    for (int n = 0; n < kN; ++n)
      c0[static_cast<std::size_t>(n)] += std::polar(0.1f, static_cast<float>(2.0 * M_PI * (1000.0 + k) * n / 12000.0));
  const std::vector<cfloat> before = c0;
  sfox_remove_tone(c0.data(), 750.0f, 100.0f);
  // The later searches still take out what rounding leaves elsewhere in
  // the band (there is no level threshold): changes of 1e-4, where taking
  // out one of the tones would change samples by 0.1.
  float dmax = 0.0f;
  for (int n = 0; n < kN; ++n) dmax = std::max(dmax, std::abs(c0[static_cast<std::size_t>(n)] - before[static_cast<std::size_t>(n)]));
  EXPECT_LT(dmax, 1e-3f);
}

TEST(SfoxSignal, SilentBandLeavesTheSignalAlone) {
  prepare_tables();
  // Zero spectrum: the centroid and width sums are empty; nothing may
  // become NaN.
  std::vector<cfloat> c0(kN, cfloat(0.0f, 0.0f));
  sfox_remove_tone(c0.data(), 750.0f, 100.0f);
  for (int i : {0, 90000, 179999}) EXPECT_EQ(c0[static_cast<std::size_t>(i)], cfloat(0.0f, 0.0f));
  float f0 = 0, t0 = 0, snrsync = 0;
  qpc_sync(c0.data(), 12000.0f, sfox::isync.data(), 750.0f, 10.0f, f0, t0, snrsync);
  EXPECT_TRUE(std::isfinite(f0));
  EXPECT_LT(snrsync, 4.0f);
}

// Demodulator input: a tone at data tone `tone` (sync at 738.28 Hz after
// the shift) in the given number of slots, on a flat floor.
TEST(SfoxSignal, InterferenceTonesAreBlankedAboveTwelveSlots) {
  prepare_tables();
  for (int nslots : {12, 13}) {
    std::vector<cfloat> c(kN, cfloat(0.0f, 0.0f));
    std::mt19937 rng(5);
    std::normal_distribution<float> g(0.0f, 1.0f);
    for (auto& v : c) v = cfloat(g(rng), g(rng));
    const float f = 750.0f + 11.71875f * 40;  // data tone 40
    const int i0 = 6000;
    int used = 0;
    for (int j = 3; j <= 151 && used < nslots; ++j) {
      bool sync = false;
      for (int s : sfox::isync) sync = sync || s == j;
      if (sync) continue;
      ++used;
      for (int n = 0; n < 1024; ++n) {
        const int i = i0 + (j - 1) * 1024 + n;
        c[static_cast<std::size_t>(i)] += std::polar(30.0f, 6.2831853f * f * i / 12000.0f);
      }
    }
    auto s2 = std::make_unique<sfox_s2>();
    auto s3 = std::make_unique<sfox_s3>();
    sfox_demod(c.data(), 1500.0f, 0.0f, sfox::isync.data(), *s2, *s3);
    float top = 0.0f;
    for (int j = 1; j <= 127; ++j) top = std::max(top, (*s3)(40, j));
    if (nslots == 12) {
      EXPECT_GT(top, 100.0f);
    } else {
      EXPECT_LT(top, 2.0f);  // every column holds the median level
    }
  }
}

// Four adjacent tones that together are the strongest of more than 20
// slots (each of them 12 or fewer): eight tones from one below them are
// set to the median level, held inside the 128 tones at both ends.
TEST(SfoxSignal, BandOfInterferenceTonesIsBlanked) {
  prepare_tables();
  struct c {
    int first_tone;                 // of the four
    std::array<int, 4> slots;       // slots in which each is the strongest
    int blank_from;                 // -1: nothing blanked
  };
  const std::vector<c> cases = {
      {40, {6, 5, 5, 5}, 39},
      {40, {5, 5, 5, 5}, -1},
      {1, {7, 7, 7, 0}, 0},       // tone 0 never counts: the band starts at 0
      {122, {6, 5, 5, 5}, 120},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("tones from " + std::to_string(k.first_tone));
    // No noise: a slot without a tone has no strongest tone but tone 0,
    // which never counts, so the counts are exactly the ones set here.
    std::vector<cfloat> c(kN, cfloat(0.0f, 0.0f));
    const int i0 = 6000;
    int slot = 2;
    for (int t = 0; t < 4; ++t) {
      const float f = 750.0f + 11.71875f * static_cast<float>(k.first_tone + t);
      for (int used = 0; used < k.slots[static_cast<std::size_t>(t)];) {
        ++slot;
        if (std::find(sfox::isync.begin(), sfox::isync.end(), slot) != sfox::isync.end()) continue;
        ++used;
        for (int n = 0; n < 1024; ++n) {
          const int i = i0 + (slot - 1) * 1024 + n;
          c[static_cast<std::size_t>(i)] += std::polar(30.0f, 6.2831853f * f * i / 12000.0f);
        }
      }
    }
    auto s2 = std::make_unique<sfox_s2>();
    auto s3 = std::make_unique<sfox_s3>();
    sfox_demod(c.data(), 1500.0f, 0.0f, sfox::isync.data(), *s2, *s3);
    // A blanked tone holds the median level in every slot.
    auto blanked = [&](int tone) {
      for (int j = 0; j <= 151; ++j)
        if ((*s2)(tone, j) != 1.0f) return false;
      return true;
    };
    for (int tone = 0; tone <= 127; ++tone) {
      const bool want = k.blank_from >= 0 && tone >= k.blank_from && tone < k.blank_from + 8;
      EXPECT_EQ(blanked(tone), want) << "tone " << tone;
    }
  }
}

TEST(SfoxSignal, FrameStartingBeforeTheBufferLeavesDefinedColumns) {
  prepare_tables();
  std::vector<cfloat> c(kN, cfloat(1.0f, 0.0f));
  auto s2 = std::make_unique<sfox_s2>();
  auto s3 = std::make_unique<sfox_s3>();
  s2->fill(std::nanf(""));
  s3->fill(std::nanf(""));
  sfox_demod(c.data(), 1500.0f, -1.4f, sfox::isync.data(), *s2, *s3);
  for (float v : *s2) ASSERT_FALSE(std::isnan(v));
  for (float v : *s3) ASSERT_FALSE(std::isnan(v));
}

TEST(SfoxSignal, SmallRoutines) {
  // twkfreq2 with no shift copies; smo121a keeps the ends.
  std::vector<cfloat> a = {{1, 2}, {3, 4}, {5, 6}}, b(3);
  twkfreq2(a.data(), b.data(), 3, 12000.0f, 0.0f);
  EXPECT_EQ(a, b);
  float x[5] = {0, 9, 0, 9, 0};
  smo121a(x, 5, 1.0f, 0.5f);
  EXPECT_FLOAT_EQ(x[0], 0.0f);
  EXPECT_FLOAT_EQ(x[1], 4.5f);
  EXPECT_FLOAT_EQ(x[2], 4.5f);
  EXPECT_FLOAT_EQ(x[4], 0.0f);
  // Likelihoods: a zero column is uniform.
  auto s3 = std::make_unique<sfox_s3>();
  auto py = std::make_unique<qpc_pdfs>();
  s3->fill(1.0f);
  for (int v = 0; v < 128; ++v) (*s3)(v, 0) = 0.0f;
  qpc_likelihoods2(*py, *s3, 3.16f, 1.0f);
  EXPECT_FLOAT_EQ((*py)(77, 0), 1.0f / 128);
}

}  // namespace
}  // namespace zv
