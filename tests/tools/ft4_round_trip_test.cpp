// FT4 end to end: periods written by zelvo-synth --mode ft4, decoded by
// the engine behind zelvo-decode --mode ft4.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct decoded {
  int snr;
  double dt;
  int freq;
  std::string text;
  char flag;
};

// Decoded FT4 lines: "hhmmss snr   dt freq : " + 26 characters of text +
// one flag character.
std::vector<decoded> ft4_lines(const std::string& out) {
  std::vector<decoded> v;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    // The length test comes first because substr throws when its start lies past the end. Status
    // lines such as the finish marker fail one of the two tests and are skipped.
    if (l.size() < 24 || l.substr(20, 3) != " : ") continue;
    decoded d;
    d.snr = std::atoi(l.substr(6, 4).c_str());
    d.dt = std::atof(l.substr(10, 5).c_str());
    d.freq = std::atoi(l.substr(15, 5).c_str());
    const std::string text = l.substr(23, 26);
    // For an all-blank text find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an
    // empty string.
    d.text = text.substr(0, text.find_last_not_of(' ') + 1);
    // The flag follows the text at column 23 + 26 = 49; '?' marks a line that ends before it.
    d.flag = l.size() > 49 ? l[49] : '?';
    v.push_back(d);
  }
  return v;
}

class Ft4RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("zv-ft4-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each signal is one argument, "freq dt snr text"; with no signals the period is noise alone. A
  // failed run is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
  // value, so the path comes back even then.
  fs::path synth(const std::string& name, int seed, const std::vector<std::string>& signals) {
    std::printf("%s: seed %d\n", name.c_str(), seed);
    const fs::path p = dir_ / name;
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", "ft4", "--seed",
                                     std::to_string(seed), "-o", p.string()};
    args.insert(args.end(), signals.begin(), signals.end());
    const auto r = testing::run_process(args, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return p;
  }
  // The test's own directory serves as data and share directory, so a call list written there
  // beforehand is the one in use. Extra options go in ahead of the file name.
  std::vector<decoded> decode(const fs::path& wav, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft4",
                                     "--data", dir_.string(), "--share", dir_.string(),
                                     "--low", "200", "--high", "3000"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(wav.string());
    const auto r = testing::run_process(args, 240);
    EXPECT_EQ(r.status, 0) << r.err;
    // Exit status 0 is not enough: without the finish marker an empty result could not be told
    // from a run that stopped early.
    EXPECT_NE(r.out.find("<DecodeFinished>"), std::string::npos) << r.out;
    return ft4_lines(r.out);
  }
  fs::path dir_;
};

TEST_F(Ft4RoundTrip, ToneAndPayloadListings) {
  const auto r = testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", "ft4", "--tones",
                                       "CQ K1ABC FN42", "K1ABC W9XYZ RR73"},
                                      60);
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  int n = 0;
  for (std::string l; std::getline(in, l); ++n) {
    ASSERT_EQ(l.size(), 103u) << l;
    EXPECT_EQ(l.find_first_not_of("0123"), std::string::npos) << l;
    // Four sync groups of 4 tones enclose three data blocks of 29: 4 * 4 + 3 * 29 = 103, with the
    // groups at 0, 33, 66 and 99.
    EXPECT_EQ(l.substr(0, 4) + l.substr(33, 4) + l.substr(66, 4) + l.substr(99, 4), "0132102323103201");
  }
  EXPECT_EQ(n, 2);
  const auto p = testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", "ft4", "--payload",
                                       "cq  k1abc fn42"},
                                      60);
  ASSERT_EQ(p.status, 0) << p.err;
  // The text after the first 77 characters is the message as normalised: upper case, single
  // blanks.
  EXPECT_EQ(p.out.substr(77), " CQ K1ABC FN42\n");
}

TEST_F(Ft4RoundTrip, BusyPeriodDecodesToTheExactTexts) {
  const struct {
    int freq;
    double dt;
    int snr;
    const char* text;
    char flag;  // free text away from the QSO frequency: "."
  } sent[] = {{420, 0.0, -12, "CQ K1ABC FN42", ' '},
              {900, 0.3, -9, "K1ABC W9XYZ EN37", ' '},
              {1380, -0.2, -6, "W9XYZ K1ABC -11", ' '},
              {1875, 0.6, -10, "K1ABC W9XYZ R-09", ' '},
              {2350, -0.4, -3, "TNX BOB 73 GL", '.'}};
  std::vector<std::string> args;
  for (const auto& s : sent)
    args.push_back(std::to_string(s.freq) + " " + std::to_string(s.dt) + " " + std::to_string(s.snr) + " " + s.text);
  const auto lines = decode(synth("busy.wav", 4, args));
  // The exact count also rules out false decodes and duplicates, which the search by text below
  // would miss.
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& s : sent) {
    bool found = false;
    for (const auto& l : lines) {
      if (l.text != s.text) continue;
      found = true;
      EXPECT_NEAR(l.freq, s.freq, 2) << s.text;
      // Half a step of 0.1 s, plus a little for floating-point rounding.
      EXPECT_NEAR(l.dt, s.dt, 0.051) << s.text;
      EXPECT_NEAR(l.snr, s.snr, 4) << s.text;
      EXPECT_EQ(l.flag, s.flag) << s.text;
    }
    EXPECT_TRUE(found) << s.text;
  }
}

TEST_F(Ft4RoundTrip, WeakSignalBehindAStrongOneAndNoiseAlone) {
  // The signals are 40 Hz apart, less than the width of an FT4 signal, so they overlap, and the
  // second is 13 dB weaker.
  const auto both = synth("pair.wav", 9, {"1000 0.0 5 CQ K1ABC FN42", "1040 0.25 -8 W9XYZ K1ABC -11"});
  std::vector<std::string> texts;
  for (const auto& l : decode(both)) texts.push_back(l.text);
  // Compared unsorted: the strong signal has to be listed first.
  EXPECT_EQ(texts, (std::vector<std::string>{"CQ K1ABC FN42", "W9XYZ K1ABC -11"}));
  // One round without subtraction sees only the strong one.
  EXPECT_EQ(decode(both, {"--depth", "1"}).size(), 1u);

  EXPECT_TRUE(decode(synth("noise.wav", 10, {})).empty());
}

// A roger with a grid is shown only when one of its calls is in the call
// list, wherever that call stands among the calls of its prefix group.
TEST_F(Ft4RoundTrip, RogerWithGridNeedsAListedCallAnywhereInItsGroup) {
  {
    // The inner block closes the stream, so the list is fully on disk before the decoder process
    // starts.
    std::ofstream calls(dir_ / "ALLCALL7.TXT");
    for (const char* c : {"DL2ABA", "DL2ABD", "DL2ABZ", "G4ABC", "W9XYA", "W9XYB", "W9XYY"}) calls << c << ",\n";
  }
  // The listed calls stand at different places in their groups: W9XYA first, DL2ABD in the middle,
  // W9XYY last. Neither EA3XYZ nor F5ABC is listed, so the third message must be missing from the
  // result.
  const auto lines = decode(synth("rogers.wav", 12,
                                  {"700 0.0 -8 W9XYY F5ABC R JO01", "1300 0.1 -8 PY2ABC DL2ABD R JO31",
                                   "1900 0.0 -8 EA3XYZ F5ABC R JN11", "2500 -0.1 -8 W9XYA F5ABC R JN11"}));
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  // Sorting makes the check independent of the order in which the decoder reports the signals.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"PY2ABC DL2ABD R JO31", "W9XYA F5ABC R JN11",
                                             "W9XYY F5ABC R JO01"}));
}

}  // namespace
}  // namespace zv
