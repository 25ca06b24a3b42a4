// End to end, JT65 hints: three one-minute periods through the front-end
// stand-in and the engine.  Period 1 holds the partner's grid message,
// heard clearly at the receive frequency; period 2 only noise; period 3
// his roger-report, too weak for plain decoding, at the same frequency
// and time offset.  With hints on it is shown marked "*"; with hints off
// nothing is shown.  And his CQ, alone in a period, found by the hints at
// a time offset outside the DT window too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Texts (blanks squeezed) and marks of the JT65 lines of one period.
std::vector<std::string> jt65_lines_at(const std::string& out, const std::string& hhmm) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    const auto p = l.find(" # ");
    if (l.rfind(hhmm, 0) != 0 || p == std::string::npos || l.size() < p + 3 + 27) continue;
    std::istringstream words(l.substr(p + 3, 26));
    std::string w, text;
    while (words >> w) text += (text.empty() ? "" : " ") + w;
    lines.push_back(text + "|" + l.substr(p + 3 + 26, 1));
  }
  return lines;
}

class Jt65HintContact : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv-jt65hint-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string period(const std::string& name, unsigned seed, const std::vector<std::string>& signals) {
    const std::string path = (dir_ / name).string();
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", "jt65", "--seed",
                                     std::to_string(seed), "-o", path};
    args.insert(args.end(), signals.begin(), signals.end());
    const auto r = testing::run_process(args, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
  }

  testing::process_result decode(const std::vector<std::string>& files, int lhint, int nlasttx = 2) {
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "jt65", "--utc",
                                     "120000", "--freq", "1400", "--mycall", "K9ABC", "--hiscall",
                                     "VE6FQF", "--hisgrid", "DO21", "--data", dir_.string(), "--set",
                                     "nlasttx=" + std::to_string(nlasttx), "--set", "njt65dtwin=2",
                                     "--set", "lhint=" + std::to_string(lhint)};
    args.insert(args.end(), files.begin(), files.end());
    return testing::run_process(args, 600);
  }

  fs::path dir_;
};

TEST_F(Jt65HintContact, PartnersRogerReportBelowThePlainThresholdShownOnlyWithHints) {
  const unsigned seed = 41;
  std::printf("period seeds %u..%u\n", seed, seed + 2);
  const std::vector<std::string> files = {
      period("p1.wav", seed, {"1400 0.3 -18 K9ABC VE6FQF DO21"}),
      period("p2.wav", seed + 1, {}),
      period("p3.wav", seed + 2, {"1400 0.3 -28 K9ABC VE6FQF R-15"}),
  };
  const auto plain = decode(files, 0);
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(jt65_lines_at(plain.out, "1200"), std::vector<std::string>{"K9ABC VE6FQF DO21| "}) << plain.out;
  EXPECT_TRUE(jt65_lines_at(plain.out, "1202").empty()) << plain.out;

  const auto hinted = decode(files, 1);
  ASSERT_EQ(hinted.status, 0) << hinted.err;
  EXPECT_EQ(jt65_lines_at(hinted.out, "1202"), std::vector<std::string>{"K9ABC VE6FQF R-15|*"}) << hinted.out;
}

// The partner's CQ is the one CQ we expect at the receive frequency: his
// list is tried at any time offset, also outside the DT window (code 2:
// -1..2 s), while a listed station's CQ there is held to the window.
TEST_F(Jt65HintContact, PartnersCqOutsideTheDtWindowShownWithHints) {
  struct {
    float dt;
    unsigned seed;
  } cases[] = {{2.5f, 51}, {-1.5f, 53}, {0.5f, 54}};
  for (const auto& c : cases) {
    std::printf("period seed %u, DT %.1f s\n", c.seed, c.dt);
    char signal[64];
    std::snprintf(signal, sizeof signal, "1400 %.1f -28 CQ VE6FQF DO21", c.dt);
    const auto r = decode({period("cq" + std::to_string(c.seed) + ".wav", c.seed, {signal})}, 1, 1);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jt65_lines_at(r.out, "1200"), std::vector<std::string>{"CQ VE6FQF DO21|*"})
        << "seed " << c.seed << "\n" << r.out;
  }
}

}  // namespace
}  // namespace zv
