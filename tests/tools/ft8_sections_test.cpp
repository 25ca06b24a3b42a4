// A crowded FT8 period decoded again and again by the real engine behind
// the front-end stand-in: with several sections every run must print the
// same lines, byte for byte and in the same order, however the threads
// happen to run; and the sections must find every message one section
// finds, and no other.  Close pairs straddle the sub-band edges, where one
// section's subtraction matters to its neighbour.  Every run is a fresh
// engine, so that nothing is carried from one run to the next.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../host/run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

std::string call(std::mt19937& rng) {
  static const char* pfx[] = {"K", "W", "N", "G", "F", "DL", "JA", "VK"};
  std::uniform_int_distribution<int> p(0, 7), d(0, 9), l(0, 25);
  std::string c = pfx[p(rng)];
  c += static_cast<char>('0' + d(rng));
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + l(rng));
  return c;
}

class Ft8SectionRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv-ft8sec-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path synth(const std::vector<std::string>& signals, unsigned seed) {
    std::printf("seed %u\n", seed);
    const fs::path out = dir_ / "period.wav";
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--seed",
                                     std::to_string(seed), "-o", out.string()};
    args.insert(args.end(), signals.begin(), signals.end());
    const auto r = testing::run_process(args, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  // The engine's output for the period at each of the section counts,
  // all runs at once.
  std::vector<std::string> decode(const fs::path& wav, int low, int high,
                                  const std::vector<int>& sections) {
    std::vector<std::string> out(sections.size());
    std::vector<std::thread> runs;
    for (std::size_t k = 0; k < sections.size(); ++k) {
      runs.emplace_back([&, k] {
        const auto r = testing::run_process(
            {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8", "--low",
             std::to_string(low), "--high", std::to_string(high), "--threads",
             std::to_string(sections[k]), "--data", dir_.string(), wav.string()},
            120);
        out[k] = r.status == 0 ? r.out : "failed: " + r.err;
      });
    }
    for (auto& t : runs) t.join();
    return out;
  }

  // Message text (without trailing blanks) -> reported SNR [dB] of the
  // decoded lines.
  static std::map<std::string, int> snr_by_message(const std::string& text) {
    std::map<std::string, int> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
      if (l.size() < 23 || l[21] != '~') continue;
      std::string msg = l.substr(23);
      msg.erase(msg.find_last_not_of(' ') + 1);
      out[msg] = std::atoi(l.substr(6, 4).c_str());
    }
    return out;
  }

  fs::path dir_;
};

// 16 signals over 200..3000 Hz; every other one 15-30 Hz above its
// neighbour, so that pairs fall across the edges of 4 and 16 sections;
// and one in the top sub-band of 16 (2826..3000 Hz), whose lines the
// last section holds until the sections meet.
std::vector<std::string> crowded_signals(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> snr(-16.0f, 4.0f), dt(-0.3f, 0.8f), close(15.0f, 30.0f),
      apart(110.0f, 190.0f);
  std::vector<std::string> out;
  float f = 230.0f;
  for (int i = 0; i < 16 && f < 2900.0f; ++i) {
    std::ostringstream o;
    o << f << " " << dt(rng) << " " << snr(rng) << " " << call(rng) << " " << call(rng)
      << (i % 3 == 0 ? " RR73" : " -1" + std::to_string(i % 10));
    out.push_back(o.str());
    f += i % 2 == 0 ? close(rng) : apart(rng);
  }
  out.push_back("2940 0.2 -14 CQ JA1XYZ PM95");
  return out;
}

TEST_F(Ft8SectionRuns, EveryRunGivesTheSameLinesAndLosesNothingAgainstOneSection) {
  struct period {
    const char* name;
    std::vector<std::string> signals;
    unsigned seed;
    int low, high;              // band [Hz]
    std::vector<int> sections;  // the first is 1: the reference
  };
  const period periods[] = {
      {"crowded", crowded_signals(2617), 2617, 200, 3000, {1, 4, 4, 4, 16, 16, 16}},
      // Of eight sections over 200..4000 Hz the fourth ends at 1625 Hz:
      // the strong signal just below the edge is decoded by both
      // neighbours, and must still be subtracted once only, or the weak
      // one above it is lost.  The last sub-band (3526..4000 Hz) has a
      // signal too.
      {"strong signal at an edge",
       {"1623 0.1 -1 N6XLO VK4YBB -13", "1655 0.1 -15 W2YBS EA6BPM -14", "900 0.3 -10 CQ K1ABC FN42",
        "3800 0.2 -12 VK4YBB N6XLO R-07"},
       7,
       200,
       4000,
       {1, 8, 8}},
      // A weak signal under a strong one in the last sub-band of eight:
      // found in a later pass only once the last section's subtraction of
      // the strong one has reached the shared audio at the meeting.
      {"weak under strong in the top sub-band",
       {"3700 0.3 5 CQ K1ABC FN42", "3712 0.4 -17 W2YBS EA6BPM -14", "900 0.3 -10 CQ DL1ABC JO62"},
       21,
       200,
       4000,
       {1, 8, 8}},
      // A strong signal just above the edge at 1625 Hz, decoded by its own
      // section and by the one below, which hands its subtraction to the
      // meeting.  The owner has made it already; made again at the
      // meeting, it takes the weak signal 1 Hz above with it.
      {"weak under strong just above an edge",
       {"1627 0.1 5 N6XLO VK4YBB -13", "1628 0.14 -15 W2YBS EA6BPM -14", "900 0.3 -10 CQ K1ABC FN42"},
       21,
       200,
       4000,
       {1, 8, 8}},
  };
  for (const period& p : periods) {
    SCOPED_TRACE(p.name);
    const std::vector<std::string> out = decode(synth(p.signals, p.seed), p.low, p.high, p.sections);
    const std::map<std::string, int> one = snr_by_message(out[0]);
    ASSERT_GE(one.size(), p.signals.size() * 2 / 3) << out[0];
    for (std::size_t k = 1; k < p.sections.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << p.sections[k] << " sections, run " << k);
      if (p.sections[k] == p.sections[k - 1]) {
        EXPECT_EQ(out[k], out[k - 1]);
      }
      const std::map<std::string, int> got = snr_by_message(out[k]);
      for (const auto& [msg, snr] : one) {
        const auto it = got.find(msg);
        if (it == got.end()) {
          ADD_FAILURE() << "lost: " << msg;
        } else if (p.sections[k] <= 8) {
          // At 16 sections most pairs straddle an edge: the weaker one,
          // found in the same pass as its neighbour across the edge, is
          // measured with the neighbour still in the audio, a few dB low.
          EXPECT_LE(std::abs(it->second - snr), 1) << msg;
        }
      }
      for (const auto& [msg, snr] : got) EXPECT_EQ(one.count(msg), 1u) << "only with sections: " << msg;
    }
  }
}

// A contact in progress: own call and partner set, the partner's reply at
// the receive frequency, and around it, over many sub-bands, messages to
// and from both calls and with nonstandard calls.  The receive frequency
// is the upper edge of the sixth of 16 sub-bands, so that candidates
// close to it fall to two sections.  The partner's message decoded in one
// section changes what the others try (the contact flags, the partner's
// last message, the list of nonstandard calls); with several sections
// that change must reach them at the same point of the passes in every
// run, so that every run prints the same lines, and the same messages as
// one section.  Two periods: the partner's weak sign-off in the second is
// found only as the answer to his message in the first.
TEST_F(Ft8SectionRuns, AContactGivesTheSameLinesInEveryRun) {
  constexpr unsigned kSeed = 5;
  const fs::path p1 = dir_ / "contact1.wav", p2 = dir_ / "contact2.wav";
  fs::copy_file(synth({"1249 0.2 -8 W9XYZ UF0XYZ -12", "1258 0.2 -20 W9XYZ UF0XYZ R-12",
                       "1240 0.25 -19 W9XYZ K1ABC FN42", "450 0.1 -14 CQ PJ4/K1ABC",
                       "700 0.3 -16 UF0XYZ G4ABC -05", "1650 0.5 -12 <PA0XYZABC> W9XYZ RR73",
                       "2100 0.2 -20 W9XYZ UF0XYZ RR73", "2400 -0.1 -15 CQ VK2/W1ABC",
                       "2750 0.6 -17 K1ABC UF0XYZ 73"},
                      kSeed),
                p1);
  fs::copy_file(synth({"1249 0.2 -21 W9XYZ UF0XYZ RR73", "1255 0.3 -19 UF0XYZ K1ABC R-07",
                       "460 0.1 -16 PJ4/K1ABC G4ABC -03", "1000 0.3 -20 W9XYZ PJ4/K1ABC",
                       "1700 0.4 -13 CQ UF0XYZ KO85", "2300 -0.2 -18 VK2/W1ABC K1ABC R-09",
                       "2800 0.5 -15 W9XYZ G4ABC IO91"},
                      kSeed + 1),
                p2);
  const int sections[] = {1, 16, 16, 16, 16};  // the first: the reference
  constexpr int kRuns = sizeof(sections) / sizeof(sections[0]);
  std::vector<std::string> out(kRuns);
  std::vector<std::thread> runs;
  for (int k = 0; k < kRuns; ++k) {
    runs.emplace_back([&, k] {
      const fs::path data = dir_ / ("contact-data" + std::to_string(k));
      fs::create_directories(data);
      const auto r = testing::run_process(
          {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8", "--utc", "120000", "--low",
           "200", "--high", "3000", "--freq", "1250", "--threads", std::to_string(sections[k]),
           "--mycall", "W9XYZ", "--hiscall", "UF0XYZ", "--set", "nqsoprogress=3", "--set",
           "nlasttx=3", "--data", data.string(), p1.string(), p2.string()},
          120);
      out[k] = r.status == 0 ? r.out : "failed: " + r.err;
    });
  }
  for (auto& t : runs) t.join();
  EXPECT_NE(out[0].find("120015 -24  0.2 1249 ~ W9XYZ UF0XYZ RR73"), std::string::npos) << out[0];
  const std::map<std::string, int> one = snr_by_message(out[0]);
  std::map<std::string, bool> one_msgs, got_msgs;
  for (const auto& [msg, snr] : one) one_msgs[msg] = true;
  for (const auto& [msg, snr] : snr_by_message(out[1])) got_msgs[msg] = true;
  EXPECT_EQ(got_msgs, one_msgs) << out[0] << "\n" << out[1];
  for (int k = 2; k < kRuns; ++k) EXPECT_EQ(out[k], out[1]) << "run " << k;
}

// A maritime-mobile station and, in another section, a grid far from his
// base call's home, which the grid check accepts only once the station
// has been heard.  Every run with several sections must print the same
// lines and log the same rejections, whichever section gets there first,
// and find the messages one section finds.
TEST_F(Ft8SectionRuns, AMaritimeMobileStationAndHisGridInTwoSections) {
  const fs::path wav = synth({"700 0.1 -8 CQ K1ABC/MM", "2600 0.2 -10 CQ ASIA K1ABC JO62",
                              "2300 0.0 -4 CQ DL1ABC JO62", "2450 0.3 -2 G4ABC DL1ABC -05",
                              "2950 0.1 -12 CQ JA1XYZ PM95"},
                             11);
  const int sections[] = {1, 4, 4, 4, 4};
  constexpr int kRuns = sizeof(sections) / sizeof(sections[0]);
  std::vector<std::string> out(kRuns), log(kRuns);
  std::vector<std::thread> runs;
  for (int k = 0; k < kRuns; ++k) {
    runs.emplace_back([&, k] {
      const fs::path data = dir_ / ("mm-data" + std::to_string(k));
      fs::create_directories(data);
      const auto r = testing::run_process(
          {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8", "--low", "200", "--high",
           "3000", "--threads", std::to_string(sections[k]), "--data", data.string(),
           wav.string()},
          120);
      out[k] = r.status == 0 ? r.out : "failed: " + r.err;
      std::ifstream in(data / "false.txt");
      log[k].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
  }
  for (auto& t : runs) t.join();
  const std::map<std::string, int> one = snr_by_message(out[0]);
  EXPECT_EQ(one.count("CQ ASIA K1ABC JO62"), 1u) << out[0];
  EXPECT_EQ(one.count("CQ JA1XYZ PM95"), 1u) << out[0];
  std::map<std::string, bool> one_msgs, got_msgs;
  for (const auto& [msg, snr] : one) one_msgs[msg] = true;
  for (const auto& [msg, snr] : snr_by_message(out[1])) got_msgs[msg] = true;
  EXPECT_EQ(got_msgs, one_msgs) << out[0] << "\n" << out[1];
  for (int k = 2; k < kRuns; ++k) {
    EXPECT_EQ(out[k], out[1]) << "run " << k;
    EXPECT_EQ(log[k], log[1]) << "run " << k;
  }
}

}  // namespace
}  // namespace zv
