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
  // The decoded texts (after the "~ ") of one period.
  std::vector<std::string> decode(const std::string& wav, const std::string& utc = "123430") {
    const auto r = testing::run_process({kBin + "zelvo-decode", "--mode", "superfox", "--utc", utc,
                                         "--data", dir_.string(), wav},
                                        240);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> texts;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
      if (l.size() > 23 && l.compare(20, 3, " ~ ") == 0) {
        EXPECT_EQ(l.substr(0, 6), utc) << l;
        texts.push_back(l.substr(23));
      }
    return texts;
  }
  fs::path dir_;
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

TEST_F(SuperfoxRoundTrip, NoiseGivesNoLine) {
  EXPECT_TRUE(decode(synth({}, 13)).empty());
}

}  // namespace
}  // namespace zv
