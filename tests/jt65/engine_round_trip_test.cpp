// JT65 end to end: periods written by zelvo-synth, decoded by the engine
// behind zelvo-decode, compared line by line with what was sent.
#include <gtest/gtest.h>
#include <unistd.h>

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

// Runs the synthesiser and the decoder as child processes on files in a temporary directory, then
// matches the decoder's printed lines with the messages sent. One decoder run takes both the
// signal file and the noise file, so its line count checks both: a line from noise would break it
// as surely as a lost signal. The call list must be on disk before the decoder starts.
const std::string kBin = std::string(ZV_TEST_BINARY_DIR) + "/bin/";

// Index 19 is the marker column and 21 the first text character, so a kept line has some text.
// Testing the size first keeps l[19] in range.
std::vector<std::string> decoded_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.size() > 21 && l[19] == '#') lines.push_back(l);
  return lines;
}

TEST(Jt65EndToEnd, SynthesisedSignalsDecodeThroughTheEngineAndNoiseGivesNothing) {
  const fs::path dir = fs::temp_directory_path() / ("zv-jt65-e2e-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // The inner scope closes the stream, so the list is flushed before a child process reads it.
    std::ofstream calls(dir / "ALLCALL7.TXT");
    for (const char* c : {"K1JRW", "G4XRT", "JA7QVC", "DL3MKA"}) calls << c << ",\n";
  }
  const std::string signals = (dir / "signals.wav").string();
  const std::string noise = (dir / "noise.wav").string();
  std::printf("seeds 41 (signals), 42 (noise)\n");
  // Signal arguments run frequency, DT, SNR, text; the decoder prints SNR, DT, frequency.
  auto synth = testing::run_process({kBin + "zelvo-synth", "--mode", "jt65", "--seed", "41", "-o",
                                     signals, "700 -0.4 -14 CQ K1JRW FN42",
                                     "1400 0.6 -21 G4XRT JA7QVC R-19",
                                     "2100 1.2 -18 JA7QVC DL3MKA 73"});
  ASSERT_EQ(synth.status, 0) << synth.err;
  synth = testing::run_process({kBin + "zelvo-synth", "--mode", "jt65", "--seed", "42", "-o", noise});
  ASSERT_EQ(synth.status, 0) << synth.err;

  const auto r = testing::run_process({kBin + "zelvo-decode", "--mode", "jt65", "--utc", "123400",
                                       "--data", dir.string(), "--share", dir.string(), signals,
                                       noise},
                                      240);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lines = decoded_lines(r.out);
  // nutc, SNR, DT, frequency, marker and text in their fixed columns.
  const std::vector<std::string> want = {
      "1234 -14 -0.4  700 # CQ K1JRW FN42",
      "1234 -21  0.6 1400 # G4XRT JA7QVC R-19",
      "1234 -18  1.2 2100 # JA7QVC DL3MKA 73",
  };
  ASSERT_EQ(lines.size(), want.size()) << r.out;
  // Order is free. The rfind test matches a prefix, so trailing padding passes; for a sent -14,
  // -16 passes and -17 fails.
  for (const std::string& w : want) {
    bool found = false;
    for (const std::string& l : lines) {
      // The SNR may be off by a dB or two; the rest is exact.
      if (l.substr(0, 4) == w.substr(0, 4) && l.substr(8).rfind(w.substr(8), 0) == 0 &&
          std::abs(std::stoi(l.substr(4, 4)) - std::stoi(w.substr(4, 4))) <= 2)
        found = true;
    }
    EXPECT_TRUE(found) << w << "\n" << r.out;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv
