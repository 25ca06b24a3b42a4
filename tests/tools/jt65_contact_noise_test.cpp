// End to end, JT65 noise with a contact in progress: pure noise periods,
// each decoded by a fresh engine that knows its own call, the partner and
// his grid, and the message it sent last.  Every line would be false.
// These periods once showed the partner's CQ at -30 dB near the receive
// frequency: three when the power passes' sync strength had been lifted to
// the magnitude passes' scale (their gates 5 dB easier) and the magnitude
// passes' whitening taken off its own scale, and three on the margin of the
// partner's CQ list alone, with a best ratio of 1.32-1.34.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../host/run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class Jt65ContactNoise : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv-jt65noise-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Jt65ContactNoise, NoiseNeverShowsThePartnersCq) {
  const struct {
    const char* mode;
    unsigned seed;
    const char* hiscall;
    const char* hisgrid;
    int nlasttx;
  } cases[] = {
      {"jt65", 120013, "K1ABC", "FN42", 6},  {"jt65", 120105, "PY2XX", "GG66", 4},
      {"jt65", 120181, "DL1ABC", "JO62", 1}, {"jt65", 120022, "PY2XX", "GG66", 6},
      {"jt65", 120128, "DL1ABC", "JO62", 5}, {"jt65", 120159, "W1AW", "FN31", 6},
  };
  for (const auto& c : cases) {
    std::printf("%s period seed %u, partner %s %s, nlasttx %d\n", c.mode, c.seed, c.hiscall,
                c.hisgrid, c.nlasttx);
    const std::string wav = (dir_ / ("n" + std::to_string(c.seed) + ".wav")).string();
    const auto s = testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", c.mode,
                                         "--seed", std::to_string(c.seed), "-o", wav},
                                        60);
    ASSERT_EQ(s.status, 0) << s.err;
    const auto r = testing::run_process(
        {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", c.mode, "--mycall", "W9XYZ",
         "--hiscall", c.hiscall, "--hisgrid", c.hisgrid, "--set",
         "nlasttx=" + std::to_string(c.nlasttx), "--data", dir_.string(), wav},
        600);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find(" # "), std::string::npos) << "seed " << c.seed << "\n" << r.out;
  }
}

}  // namespace
}  // namespace zv
