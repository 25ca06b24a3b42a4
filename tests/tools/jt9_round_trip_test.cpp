// JT9, JT10 and JT65 with JT9 through the whole engine: periods made by
// zelvo-synth are decoded by zelvodec behind zelvo-decode, and every
// signal comes back once, in its mode, at its frequency.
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

struct expect_line {
  const char* marker;  // "@" JT9, "+" JT10, "#" JT65
  int freq;
  // Searched for as a substring of the decoded line, so padding or anything printed after the
  // message does not matter.
  const char* text;
};

struct round_trip {
  const char* mode;
  // Each string is one zelvo-synth argument: frequency, time offset, level and message, led by the
  // signal's own mode when the period mixes two.
  std::vector<std::string> signals;
  std::vector<expect_line> lines;
};

// Decoded lines: "hhmm snr dt freq marker text...", the marker in column 20.
std::vector<std::string> decoded_lines(const std::string& out) {
  std::vector<std::string> v;
  std::istringstream in(out);
  // The length test comes first: it keeps l[19] here, and the fixed columns the test cuts out
  // later, inside the line.
  for (std::string l; std::getline(in, l);)
    if (l.size() > 24 && (l[19] == '@' || l[19] == '+' || l[19] == '#')) v.push_back(l);
  return v;
}

TEST(Jt9RoundTrip, EachModeThroughTheEngine) {
  const round_trip cases[] = {
      {"jt9",
       {"1200 0.3 -21 CQ K1ABC FN42", "1650 -0.8 -19 K1ABC W9XYZ EN37", "2350 1.5 -23 W9XYZ K1ABC RRR"},
       {{"@", 1200, "CQ K1ABC FN42"}, {"@", 1650, "K1ABC W9XYZ EN37"}, {"@", 2350, "W9XYZ K1ABC RRR"}}},
      {"jt10",
       {"900 0.0 -19 CQ K1ABC FN42", "2100 0.6 -18 G4ABC K1ABC R-05"},
       {{"+", 900, "CQ K1ABC FN42"}, {"+", 2100, "G4ABC K1ABC R-05"}}},
      {"jt65+jt9",
       {"jt65 1000 0.2 -20 CQ K1ABC FN42", "jt9 2500 0.1 -20 K1ABC W9XYZ R-15"},
       {{"#", 1000, "CQ K1ABC FN42"}, {"@", 2500, "K1ABC W9XYZ R-15"}}},
  };
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("zv-jt9-rt-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " seed 17");
    const std::string wav = (dir / (std::string(c.mode) + ".wav")).string();
    std::vector<std::string> synth = {kBin + "zelvo-synth", "--mode", c.mode, "--seed", "17",
                                      "-o", wav};
    synth.insert(synth.end(), c.signals.begin(), c.signals.end());
    const auto s = testing::run_process(synth);
    ASSERT_EQ(s.status, 0) << s.err;
    const auto d = testing::run_process({kBin + "zelvo-decode", "--mode", c.mode, wav}, 120);
    ASSERT_EQ(d.status, 0) << d.err;
    const auto lines = decoded_lines(d.out);
    // The total catches extra decodes that match no expected text; the count per signal below
    // catches missing and repeated ones.
    EXPECT_EQ(lines.size(), c.lines.size()) << d.out;
    for (const auto& e : c.lines) {
      int n = 0;
      for (const std::string& l : lines) {
        // The marker must match as well as the text, so a JT9 signal reported as JT65 counts as
        // missing.
        if (l.substr(19, 1) != e.marker || l.find(e.text) == std::string::npos) continue;
        ++n;
        // Characters 13 to 17 hold the frequency, and stoi skips their leading blanks. A signal
        // sent at 1200 passes as 1199, 1200 or 1201.
        EXPECT_NEAR(std::stoi(l.substr(13, 5)), e.freq, 1) << l;
      }
      EXPECT_EQ(n, 1) << e.text << "\n" << d.out;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv
