// Round trips through the JT65 library: synthesise a period, prepare it
// as the host does, decode, and compare with what was sent.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "jt65_test_util.h"

namespace zv::jt65test {
namespace {

// Signals of known frequency, time and level go in, and the decoded lines must give them back.
// load_period leaves the prepared audio in shared state, so it has to run before decode, which
// takes no audio itself. decode returns its lines by value, and find returns a pointer into that
// vector, or nullptr when the text is missing, so the vector must outlive the pointer. Fixed seeds
// make the noise repeatable.
const line* find(const std::vector<line>& lines, const std::string& msg) {
  for (const line& l : lines)
    if (l.msg == msg) return &l;
  return nullptr;
}

TEST(Jt65RoundTrip, SingleSignalsDecodeWithTheirFrequencyTimeAndLevel) {
  const struct {
    float f0, dt, snr;
    const char* msg;
  } cases[] = {
      {480.0f, -0.8f, -12.0f, "CQ K1JRW FN42"},
      {1503.0f, 0.0f, -22.0f, "G4XRT JA7QVC -21"},
      {2400.0f, 1.7f, -17.0f, "N5TXB DL3MKA R-07"},
  };
  // The seed advances with the case (101, 102, 103), so the three periods do not share one noise
  // seed.
  std::uint64_t seed = 101;
  for (const auto& c : cases) {
    collecting_decoder d;
    load_period({{c.f0, c.dt, c.snr, c.msg}}, seed++);
    const auto lines = decode(d);
    ASSERT_EQ(lines.size(), 1u) << c.msg;
    const line& l = lines[0];
    EXPECT_EQ(l.msg, c.msg);
    EXPECT_NEAR(l.freq, c.f0, 1.0) << c.msg;
    // decode has already taken off the 26,000-sample shift, so dt compares directly with the start
    // time that was synthesised.
    EXPECT_NEAR(l.dt, c.dt, 0.11) << c.msg;
    EXPECT_NEAR(l.snr, c.snr, 2.5) << c.msg;
    EXPECT_EQ(l.servis, ' ');
  }
}

TEST(Jt65RoundTrip, TenSignalsAtMinus20DecodeAll) {
  std::vector<jt65::synth_signal> sig;
  const char* calls[] = {"K1ABC", "W9XYZ", "DL1ABC", "G4XRT", "JA7QVC",
                         "N5TXB", "F5LUG", "K4ZUP", "I2WMO", "EA4BXR"};
  // Frequencies run from 400 to 2380 Hz, inside the default 200 to 2800 Hz search, with starts
  // cycling through 0, 0.1, 0.2 and 0.3 s.
  for (int i = 0; i < 10; ++i)
    sig.push_back({400.0f + 220.0f * static_cast<float>(i), 0.1f * static_cast<float>(i % 4),
                   -20.0f, std::string("CQ ") + calls[i] + " FN42"});
  load_period(sig, 7);
  collecting_decoder d;
  const auto t0 = std::chrono::steady_clock::now();
  const auto lines = decode(d);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("10 signals decoded in %.2f s\n", s);
  for (const auto& x : sig) EXPECT_NE(find(lines, x.message), nullptr) << x.message;
  // With the ten texts found above, an equal count rules out duplicates and false decodes.
  EXPECT_EQ(lines.size(), sig.size());
}

// A weak signal sharing the band of a strong one is found once the strong
// one is subtracted; the strong one is reported once.
TEST(Jt65RoundTrip, WeakSignalUnderAStrongOneDecodesAfterSubtraction) {
  load_period({{1200.0f, 0.2f, -3.0f, "CQ K1JRW FN42"}, {1230.0f, 0.6f, -21.0f, "K1JRW G4XRT IO91"}},
              23);
  collecting_decoder d;
  const auto lines = decode(d);
  ASSERT_NE(find(lines, "CQ K1JRW FN42"), nullptr);
  EXPECT_NE(find(lines, "K1JRW G4XRT IO91"), nullptr);
  EXPECT_EQ(lines.size(), 2u);
}

TEST(Jt65RoundTrip, NoiseAndSilenceDecodeNothing) {
  for (std::uint64_t seed : {3u, 4u, 5u}) {
    load_period({}, seed);
    collecting_decoder d;
    EXPECT_TRUE(decode(d).empty()) << seed;
  }
  load_period({}, 1, false);
  collecting_decoder d;
  EXPECT_TRUE(decode(d).empty());
}

}  // namespace
}  // namespace zv::jt65test
