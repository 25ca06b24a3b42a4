// SuperFox end to end: periods from zelvo-synth --mode superfox decoded by
// the engine behind zelvo-decode --mode superfox.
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
const std::string kBin = std::string(ZV_TEST_BINARY_DIR) + "/bin/";

class SuperfoxRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv-sfox-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string synth(const std::vector<std::string>& signals, int seed) {
    std::printf("seed %d\n", seed);
    const std::string out = (dir_ / ("p" + std::to_string(seed) + ".wav")).string();
    std::vector<std::string> args = {kBin + "zelvo-synth", "--mode", "superfox", "--seed",
                                     std::to_string(seed), "-o", out};
    args.insert(args.end(), signals.begin(), signals.end());
    const auto r = testing::run_process(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }
  // The decoded texts (after the "~ ") of each period, in the order of
  // the files, the first file starting at utc.
  std::vector<std::vector<std::string>> decode(const std::vector<std::string>& wavs,
                                               const std::string& utc = "123430") {
    std::vector<std::string> args = {kBin + "zelvo-decode", "--mode", "superfox", "--utc", utc,
                                     "--data", dir_.string()};
    args.insert(args.end(), wavs.begin(), wavs.end());
    const auto r = testing::run_process(args, 240);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<std::string>> texts;
    times_.clear();
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("<StartingDecoder>", 0) == 0) texts.emplace_back();
      if (l.size() > 23 && l.compare(20, 3, " ~ ") == 0 && !texts.empty()) {
        if (texts.back().empty()) times_.push_back(l.substr(0, 6));
        EXPECT_EQ(l.substr(0, 6), times_.back()) << l;
        texts.back().push_back(l.substr(23));
      }
    }
    EXPECT_EQ(texts.size(), wavs.size()) << r.out;
    return texts;
  }
  std::vector<std::string> decode(const std::string& wav, const std::string& utc = "123430") {
    const auto texts = decode(std::vector<std::string>{wav}, utc);
    return texts.empty() ? std::vector<std::string>{} : texts[0];
  }
  fs::path dir_;
  std::vector<std::string> times_;  // period start of each decoded period of the last run
};

TEST_F(SuperfoxRoundTrip, FrameAloneAndBesideStrongFt8Signals) {
  const std::string fox = "750 0.2 -12 K1ABC W9XYZ RR73 G4DEF -7 JA1XYZ RR73 CQ SIG=654321";
  const std::vector<std::string> want = {"W9XYZ K1ABC RR73", "JA1XYZ K1ABC RR73", "G4DEF K1ABC -07",
                                         "CQ K1ABC        ", "$VERIFY$ K1ABC 654321"};
  EXPECT_EQ(decode(synth({fox}, 11)), want);
  // Ordinary FT8 signals in the same period, some on the Fox's own tones.
  EXPECT_EQ(decode(synth({fox, "ft8 800 0.0 5 CQ W1AW FN31", "ft8 1210 0.3 0 K2XX W3YY -11",
                          "ft8 1630 -0.2 8 CQ DX JA1ZZ PM95", "ft8 2050 0.1 3 W4AA G3BB RR73"},
                         12)),
            want);
}

// A folder of recordings: every file is a SuperFox period (at second 0
// or 30, the only periods the engine tries), across midnight too.
TEST_F(SuperfoxRoundTrip, EveryFileOfARunIsDecoded) {
  const std::string a = synth({"750 0.1 -10 K1ABC W9XYZ RR73 G4DEF -7"}, 14);
  const std::string b = synth({"760 0.3 -10 JA1XYZ K2AA RR73 CQ"}, 15);
  const std::vector<std::string> want_a = {"W9XYZ K1ABC RR73", "G4DEF K1ABC -07",
                                           "$VERIFY$ K1ABC 000000"};
  const std::vector<std::string> want_b = {"K2AA JA1XYZ RR73", "CQ JA1XYZ       ",
                                           "$VERIFY$ JA1XYZ 000000"};
  const auto texts = decode({a, b, a, b}, "235930");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(times_, (std::vector<std::string>{"235930", "000000", "000030", "000100"}));
  EXPECT_EQ(texts[0], want_a);
  EXPECT_EQ(texts[1], want_b);
  EXPECT_EQ(texts[2], want_a);
  EXPECT_EQ(texts[3], want_b);
}

TEST_F(SuperfoxRoundTrip, NoiseGivesNoLine) {
  EXPECT_TRUE(decode(synth({}, 13)).empty());
}

}  // namespace
}  // namespace zv
