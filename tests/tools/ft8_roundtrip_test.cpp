// FT8 round trips through the real engine: periods made by the test-signal
// generator (fixed seeds, white noise at a known SNR, chosen frequencies and
// time offsets), decoded by the engine behind the front-end stand-in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"
#include "float_wav.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct sig {
  int f0;           // Hz
  float dt;         // s, a multiple of 0.1 so that the line's one decimal shows it exactly
  float snr;        // dB
  std::string msg;
};

struct decoded {
  int snr;
  float dt;
  int freq;
  std::string msg;
  bool ap;  // marked as an a-priori decode
};

class Ft8RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv-ft8rt-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path synth(const std::vector<sig>& sigs, unsigned seed, bool noise = true) {
    std::printf("seed %u\n", seed);
    const fs::path out = dir_ / "period.wav";
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--seed",
                                     std::to_string(seed), "-o", out.string()};
    if (!noise) args.insert(args.begin() + 1, "--no-noise");
    for (const sig& s : sigs) {
      std::ostringstream o;
      o << s.f0 << " " << s.dt << " " << s.snr << " " << s.msg;
      args.push_back(o.str());
    }
    const auto r = testing::run_process(args, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  std::vector<decoded> decode(const fs::path& wav, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8",
                                     "--data", dir_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(wav.string());
    const auto r = testing::run_process(args, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<decoded> out;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
      if (l.size() < 23 || l[21] != '~') continue;
      decoded d;
      d.snr = std::stoi(l.substr(6, 4));
      d.dt = std::stof(l.substr(10, 5));
      d.freq = std::stoi(l.substr(15, 5));
      std::string m = l.substr(23, 26);
      m.erase(m.find_last_not_of(' ') + 1);
      d.msg = m;
      d.ap = l.size() > 49 && l[49] == '*';
      out.push_back(d);
    }
    return out;
  }

  // Every signal decoded with its exact text, frequency within 1 Hz and
  // time offset within 0.05 s.
  static void expect_all(const std::vector<sig>& sigs, const std::vector<decoded>& got) {
    for (const sig& s : sigs) {
      const decoded* hit = nullptr;
      for (const decoded& d : got)
        if (d.msg == s.msg) hit = &d;
      ASSERT_NE(hit, nullptr) << "not decoded: " << s.msg << " at " << s.f0 << " Hz, " << s.snr
                              << " dB";
      EXPECT_LE(std::abs(hit->freq - s.f0), 1) << s.msg;
      EXPECT_NEAR(hit->dt, s.dt, 0.001f) << s.msg;
    }
  }

  fs::path dir_;
};

TEST_F(Ft8RoundTrip, SeparatedSignalsAtModerateAndNearThresholdLevels) {
  const std::vector<sig> sigs = {{600, 0.0f, -10, "CQ K1ABC FN42"},
                                 {1150, 0.5f, -10, "W9XYZ K1ABC -07"},
                                 {2310, -0.3f, -10, "G4ABC DL1XYZ R-11"},
                                 {900, 0.2f, -17, "JA1XYZ VK2ABC QF56"},
                                 {1740, 0.8f, -17, "CQ DX EA4XYZ IN80"},
                                 {2720, 1.0f, -17, "K1ABC W9XYZ RR73"}};
  const auto got = decode(synth(sigs, 11));
  expect_all(sigs, got);
  EXPECT_EQ(got.size(), sigs.size());  // nothing invented
}

TEST_F(Ft8RoundTrip, TwentySeparatedSignalsAllDecode) {
  std::vector<sig> sigs;
  const char* calls[] = {"K1AA", "W2BB", "N3CC", "G4DD", "F5EE", "DL6FF", "JA7GG",
                         "VK8HH", "EA9II", "I0JJ"};
  for (int i = 0; i < 20; ++i) {
    const std::string c1 = std::string(calls[i % 10]) + "A", c2 = std::string(calls[(i + 3) % 10]) + "B";
    const std::string msg = i % 3 == 0 ? "CQ " + c1 + " FN" + std::to_string(20 + i)
                                       : c1 + " " + c2 + " -" + std::to_string(10 + i);
    sigs.push_back({300 + 125 * i, 0.1f * static_cast<float>(i % 8) - 0.2f, -12, msg});
  }
  const auto got = decode(synth(sigs, 23));
  expect_all(sigs, got);
}

TEST_F(Ft8RoundTrip, WeakSignalBesideAStrongOneDecodesAfterSubtraction) {
  const std::vector<sig> sigs = {{1500, 0.1f, 5, "CQ K1ABC FN42"},
                                 {1510, 0.4f, -12, "W9XYZ G4ABC IO91"}};
  expect_all(sigs, decode(synth(sigs, 31)));
}

// Strong signals on either side of the SNR thresholds at which the
// subtraction changes its smoothing window, each with a weak signal 15-30
// Hz away that is decoded only after the strong one is subtracted.  What
// the window leaves of the strong signal shows in the weak one's line, so
// every line is compared in full.  Strong signals are at synthesised
// SNRs whose subtraction estimates fall about half a dB from a threshold:
// 12.6 and 13.5 dB, 22.8 and 23.7 dB without receiver gain compensation;
// 1.5 and 2.7 dB, -8.7 and -7.5 dB with it.  One section, so that the
// order of subtractions is fixed.
TEST_F(Ft8RoundTrip, WeakSignalsBesideStrongOnesAtTheSubtractionWindowThresholds) {
  struct period {
    const char* what;
    unsigned seed;
    std::vector<std::string> extra;
    std::vector<sig> sigs;
    std::vector<decoded> want;
  };
  const period periods[] = {
      {"plain",
       450,
       {},
       {{500, 0.1f, 13.2f, "CQ K1ABC FN42"},
        {526, 0.4f, -14, "W9XYZ G4ABC IO91"},
        {1100, 0.0f, 14.0f, "CQ DL1XYZ JO62"},
        {1083, 0.3f, -17, "G4ABC K1ABC -07"},
        {1700, 0.0f, 23.3f, "CQ JA1XYZ PM95"},
        {1717, 0.5f, -16, "VK2ABC W9XYZ R-11"},
        {2300, 0.1f, 24.3f, "CQ EA4XYZ IN80"},
        {2274, 0.4f, -12, "K1ABC JA1XYZ RR73"}},
       {{7, 0.1f, 500, "CQ K1ABC FN42", false},
        {-15, 0.4f, 526, "W9XYZ G4ABC IO91", false},
        {8, 0.0f, 1100, "CQ DL1XYZ JO62", false},
        {-16, 0.3f, 1083, "G4ABC K1ABC -07", false},
        {10, 0.0f, 1700, "CQ JA1XYZ PM95", false},
        {-19, 0.5f, 1717, "VK2ABC W9XYZ R-11", false},
        {15, 0.1f, 2300, "CQ EA4XYZ IN80", false},
        {-13, 0.4f, 2275, "K1ABC JA1XYZ RR73", false}}},
      {"receiver gain compensation",
       7094,
       {"--set", "lagcc=1"},
       {{500, 0.1f, 2.2f, "CQ K1ABC FN42"},
        {482, 0.5f, -18, "W9XYZ G4ABC IO91"},
        {1100, 0.1f, 3.3f, "CQ DL1XYZ JO62"},
        {1078, 0.3f, -18, "G4ABC K1ABC -07"},
        {1700, 0.0f, -8.2f, "CQ JA1XYZ PM95"},
        {1721, 0.5f, -19, "VK2ABC W9XYZ R-11"},
        {2300, 0.0f, -7.1f, "CQ EA4XYZ IN80"},
        {2327, 0.3f, -16, "K1ABC JA1XYZ RR73"}},
       {{0, 0.1f, 500, "CQ K1ABC FN42", false},
        {-18, 0.5f, 482, "W9XYZ G4ABC IO91", false},
        {1, 0.1f, 1100, "CQ DL1XYZ JO62", false},
        {-19, 0.3f, 1078, "G4ABC K1ABC -07", false},
        {-9, 0.0f, 1700, "CQ JA1XYZ PM95", false},
        {-20, 0.5f, 1722, "VK2ABC W9XYZ R-11", false},
        {-8, 0.0f, 2300, "CQ EA4XYZ IN80", false},
        {-16, 0.3f, 2327, "K1ABC JA1XYZ RR73", false}}},
  };
  for (const period& p : periods) {
    SCOPED_TRACE(p.what);
    std::vector<std::string> extra = {"--threads", "1"};
    extra.insert(extra.end(), p.extra.begin(), p.extra.end());
    std::vector<decoded> got = decode(synth(p.sigs, p.seed), extra);
    std::sort(got.begin(), got.end(), [](const decoded& a, const decoded& b) { return a.freq < b.freq; });
    std::vector<decoded> want = p.want;
    std::sort(want.begin(), want.end(), [](const decoded& a, const decoded& b) { return a.freq < b.freq; });
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(want[i].msg);
      EXPECT_EQ(got[i].msg, want[i].msg);
      EXPECT_EQ(got[i].freq, want[i].freq);
      EXPECT_EQ(got[i].snr, want[i].snr);
      EXPECT_NEAR(got[i].dt, want[i].dt, 0.001f);
      EXPECT_EQ(got[i].ap, want[i].ap);
    }
  }
}

TEST_F(Ft8RoundTrip, APrioriDecodeOnlyWithTheOwnCallSet) {
  // Below the plain threshold: found only when the passes may fix the own
  // call's bits.
  const std::vector<sig> sigs = {{1200, 0.1f, -21, "K1ABC W9XYZ -12"},
                                 {1800, 0.3f, -21, "K1ABC G4ABC R-05"},
                                 {600, 0.0f, -21, "CQ JA1XYZ PM95"}};
  const fs::path wav = synth(sigs, 7);
  for (const decoded& d : decode(wav)) EXPECT_NE(d.msg.rfind("K1ABC ", 0), 0u) << d.msg;
  bool found = false;
  for (const decoded& d : decode(wav, {"--mycall", "K1ABC"})) {
    if (d.msg == "K1ABC W9XYZ -12") {
      found = true;
      EXPECT_TRUE(d.ap);
      EXPECT_LE(std::abs(d.freq - 1200), 1);
    }
  }
  EXPECT_TRUE(found);
}

// The 16-bit samples of a WAV file written by the generator.
std::vector<std::int16_t> read_pcm16(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12];
  in.read(head, 12);
  for (;;) {
    char ch[8];
    if (!in.read(ch, 8)) return {};
    std::uint32_t size;
    std::memcpy(&size, ch + 4, 4);
    if (std::string(ch, 4) == "data") {
      std::vector<std::int16_t> s(size / 2);
      in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(size & ~1u));
      return s;
    }
    in.seekg(size + (size & 1u), std::ios::cur);
  }
}

using test::write_float_wav;

// A busy period handed over as float samples with one NaN (away from the
// samples the engine probes to choose between its two audio arrays)
// decodes the same messages as without it.
TEST_F(Ft8RoundTrip, OneNonFiniteSampleLeavesThePeriodDecodable) {
  const std::vector<sig> sigs = {{600, 0.0f, -10, "CQ K1ABC FN42"},
                                 {1150, 0.5f, -12, "W9XYZ K1ABC -07"},
                                 {2310, -0.3f, -14, "G4ABC DL1XYZ R-11"}};
  const fs::path pcm = synth(sigs, 13);
  // One section: concurrent sections may subtract in either order and
  // move a level or a frequency by one step from run to run.
  auto by_text = [](std::vector<decoded> v) {
    std::sort(v.begin(), v.end(), [](const decoded& a, const decoded& b) { return a.msg < b.msg; });
    return v;
  };
  const auto plain = by_text(decode(pcm, {"--threads", "1"}));
  expect_all(sigs, plain);
  std::vector<float> x;
  for (std::int16_t v : read_pcm16(pcm)) x.push_back(static_cast<float>(v) / 32768.0f);
  ASSERT_GT(x.size(), 100000u);
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    std::vector<float> y = x;
    y[100000] = bad;
    const fs::path f = dir_ / "float.wav";
    write_float_wav(f, y);
    const auto got = by_text(decode(f, {"--threads", "1"}));
    ASSERT_EQ(got.size(), plain.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].msg, plain[i].msg);
      EXPECT_EQ(got[i].freq, plain[i].freq);
      EXPECT_EQ(got[i].snr, plain[i].snr);
      EXPECT_EQ(got[i].dt, plain[i].dt);
    }
  }
}

TEST_F(Ft8RoundTrip, NoiseAloneDecodesNothing) {
  for (unsigned seed : {41u, 42u}) EXPECT_TRUE(decode(synth({}, seed)).empty()) << seed;
}

}  // namespace
}  // namespace zv
