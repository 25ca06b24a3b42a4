// Late-start fill, level and gap check, and the JT buffer preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Sample i holds i, so every move is visible.
template <typename A>
void ramp(A& a) {
  // Each index up to 624000 fits a float exactly, so tests may compare moved samples with ==.
  for (long i = a.lo; i <= a.hi; ++i) a(i) = static_cast<float>(i);
}

// The range is half open because noise is 10 * u - 5 with u from 0 up to but not including 1. Ramp
// samples from 5 up lie outside it, so one left unfilled fails. A failed ASSERT leaves only this
// helper, not the calling test.
template <typename A>
void expect_noise(const A& a, long first, long last) {
  for (long i = first; i <= last; ++i) {
    ASSERT_GE(a(i), -5.0f) << i;
    ASSERT_LT(a(i), 5.0f) << i;
  }
}

TEST(LateStart, Ft8CapsDelayMovesAudioAndFillsNoise) {
  ramp(ft8_mod1.dd8);
  int ndelay = 121;
  CaptureStdout();
  // ndelay is passed by reference and comes back capped. One unit is 1200 samples, so 120 units
  // fill 144000 and old sample 1 lands at 144001.
  partintft8(ndelay, 9);
  EXPECT_EQ(GetCapturedStdout(), "000009  partial loss of data                     d\n");
  EXPECT_EQ(ndelay, 120);
  expect_noise(ft8_mod1.dd8, 1, 144000);
  for (long i = 144001; i <= 180000; ++i) ASSERT_EQ(ft8_mod1.dd8(i), static_cast<float>(i - 144000)) << i;
}

TEST(LateStart, Ft4DelayAtTheCapIsKept) {
  ramp(ft4_mod1.dd4);
  int ndelay = 50;
  CaptureStdout();
  partintft4(ndelay, 123045);
  EXPECT_EQ(GetCapturedStdout(), "123045  partial loss of data                     d\n");
  EXPECT_EQ(ndelay, 50);
  expect_noise(ft4_mod1.dd4, 1, 60000);
  EXPECT_EQ(ft4_mod1.dd4(60001), 1.0f);
  // 73728 - 60000 = 13728.
  EXPECT_EQ(ft4_mod1.dd4(73728), 13728.0f);
}

TEST(LateStart, JtDelaysIncludingOnesBeyondTheBuffer) {
  auto& dd = jt65_mod6.dd;
  ramp(dd);
  CaptureStdout();
  partint(1, 5);
  const std::string line = GetCapturedStdout();
  EXPECT_EQ(line, "0005  partial loss of data                     d\n");
  EXPECT_EQ(line.size(), 49u);
  expect_noise(dd, 1, 1200);
  EXPECT_EQ(dd(1201), 1.0f);
  EXPECT_EQ(dd(624000), 622800.0f);
  // More delay than buffer: all noise, nothing written past the end.
  CaptureStdout();
  partint(600, 5);
  // 2000000000 * 1200 does not fit in 32 bits, so the fill length must be bounded without relying
  // on an int product.
  partint(2000000000, 5);
  GetCapturedStdout();
  expect_noise(dd, 1, 624000);
  // No delay: nothing changes.
  ramp(dd);
  CaptureStdout();
  partint(0, 5);
  partint(-3, 5);
  GetCapturedStdout();
  EXPECT_EQ(dd(1), 1.0f);
  EXPECT_EQ(dd(624000), 624000.0f);
}

TEST(LateStart, NoiseComesFromTheSharedGeneratorAndFollowsItsSeed) {
  ran_uniform.seed(77);
  int ndelay = 1;
  CaptureStdout();
  partintft8(ndelay, 0);
  GetCapturedStdout();
  // Reseeding replays the same sequence, which pins one draw per sample in index order, with no
  // draw before the first sample.
  ran_uniform.seed(77);
  for (int i = 1; i <= 1200; ++i) ASSERT_EQ(ft8_mod1.dd8(i), 10.0f * ran_uniform.next() - 5.0f) << i;
}

// Five probe stretches of 100 samples start at 100,000 ... 500,000.
void set_probe_rms(const float rms[5]) {
  auto& dd = jt65_mod6.dd;
  dd.fill(0.0f);
  // Alternating signs of equal size give each stretch exactly the RMS asked for and a mean of
  // zero.
  for (int s = 0; s < 5; ++s)
    for (int i = 0; i < 100; ++i) dd(100000 * (s + 1) + i) = (i % 2 ? -1.0f : 1.0f) * rms[s];
}

TEST(LevelCheck, LowRmsSkipsTheGapTest) {
  const float rms[5] = {1, 1, 1, 1, 5.9f};  // mean 1.98
  set_probe_rms(rms);
  int lowrms = 0;
  CaptureStdout();
  rms_augap(1234, lowrms);
  const std::string line = GetCapturedStdout();
  EXPECT_EQ(line, "1234  input signal low rms                   d\n");
  EXPECT_EQ(line.size(), 47u);
  EXPECT_EQ(lowrms, 1);
  EXPECT_EQ(jt65_mod6.dd(4200), 0.0f);  // baddata did not run
}

TEST(LevelCheck, SilentBlocksAreReportedAndPatched) {
  auto& dd = jt65_mod6.dd;
  // The half offset keeps every sample nonzero. The seven values run from -8.5 to 9.5 with an RMS
  // near 6.0, enough to pass the level check and reach the gap test.
  for (long i = 1; i <= 624000; ++i) dd(i) = 3.0f * ((i % 7) - 3.0f) + 0.5f;
  for (long i = 10 * 1200 + 1; i <= 11 * 1200; ++i) dd(i) = 0.0f;  // block 11 silent
  EXPECT_TRUE(baddata());
  // Block 20 nearly silent: its probes sum below 1 but are not all zero.
  for (long i = 19 * 1200 + 1; i <= 20 * 1200; ++i) dd(i) = 0.01f;
  int lowrms = 0;
  CaptureStdout();
  rms_augap(7, lowrms);
  const std::string line = GetCapturedStdout();
  EXPECT_EQ(line, "0007  audio gap detected                     d\n");
  EXPECT_EQ(line.size(), 47u);
  EXPECT_EQ(lowrms, 0);
  // A patch writes 1.0 at only the middle and last sample of a block: 12600 and 13200 for block
  // 11. The neighbour at offset 601 keeps its old value.
  for (int b : {11, 20}) {
    EXPECT_EQ(dd(1200 * (b - 1) + 600), 1.0f) << b;
    EXPECT_EQ(dd(1200 * b), 1.0f) << b;
    EXPECT_EQ(dd(1200 * (b - 1) + 601), b == 11 ? 0.0f : 0.01f) << b;
  }
  // 14400 % 7 is 1, so this sample is still -5.5.
  EXPECT_EQ(dd(1200 * 12), 3.0f * ((1200 * 12 % 7) - 3.0f) + 0.5f);  // loud block untouched
}

TEST(LevelCheck, SampleAt4200RescuesBlockFour) {
  auto& dd = jt65_mod6.dd;
  for (long i = 1; i <= 624000; ++i) dd(i) = 2.0f;
  // Block 4 spans 3601 to 4800, with 4200 at its middle. That sample is raised to 1.0 even though
  // no gap is reported.
  for (long i = 3601; i <= 4800; ++i) dd(i) = 0.0f;
  EXPECT_FALSE(baddata());
  EXPECT_EQ(dd(4200), 1.0f);
  // Clears the 1.0 left by the first call, so that the second starts from silence.
  for (long i = 3601; i <= 4800; ++i) dd(i) = 0.0f;
  dd(4200) = 0.5f;  // loud enough to stay, and block 4 is not all zero
  EXPECT_FALSE(baddata());
  EXPECT_EQ(dd(4200), 0.5f);
}

// Ramp values are never negative, so a -1 in dd9 marks a sample that was not written.
class ProcessDd : public testing::Test {
 protected:
  void SetUp() override {
    ramp(jt65_mod6.dd);
    jt9_mod1.dd9.fill(-1.0f);
  }
};

TEST_F(ProcessDd, WithoutCompensationCopiesUnmovedAudioThenShifts) {
  for (int nmode : {65, 74, 9, 10}) {
    SCOPED_TRACE("nmode " + std::to_string(nmode));
    // process_dd moves dd in place, and the framework calls SetUp just once per test, so each mode
    // needs a fresh ramp.
    SetUp();
    process_dd(false, nmode, 65, 173);
    EXPECT_EQ(jt9_mod1.dd9(1), 1.0f);
    // dd9 still holds the unmoved value here, so the copy has to come before the shift by 26000.
    EXPECT_EQ(jt9_mod1.dd9(618624), 618624.0f);
    const bool shifted = nmode != 9 && nmode != 10;
    EXPECT_EQ(jt65_mod6.dd(1), shifted ? 0.0f : 1.0f);
    EXPECT_EQ(jt65_mod6.dd(26000), shifted ? 0.0f : 26000.0f);
    EXPECT_EQ(jt65_mod6.dd(26001), 1.0f * (shifted ? 1 : 26001));
    EXPECT_EQ(jt65_mod6.dd(624000), shifted ? 598000.0f : 624000.0f);
  }
}

// A steady ramp: agcc finds no level drop and no end rise, so only the move
// and the dd9 copy show.
TEST_F(ProcessDd, WithCompensationDualModeFillsDd9FromMovedAudio) {
  for (int nhalfsym : {172, 173}) {
    SCOPED_TRACE("nhalfsym " + std::to_string(nhalfsym));
    SetUp();
    process_dd(true, 74, 65, nhalfsym);
    EXPECT_EQ(jt65_mod6.dd(26000), 0.0f);
    EXPECT_EQ(jt65_mod6.dd(26001), 1.0f);
    EXPECT_EQ(jt9_mod1.dd9(1), 1.0f);
    EXPECT_EQ(jt9_mod1.dd9(597888), 597888.0f);
    // dd9(i) is taken from dd(26000 + i), so 598000 is the last index with audio behind it and the
    // rest is zeroed. With nhalfsym 173 the copy already ends at 597888.
    EXPECT_EQ(jt9_mod1.dd9(597889), nhalfsym == 173 ? 0.0f : 597889.0f);
    EXPECT_EQ(jt9_mod1.dd9(598000), nhalfsym == 173 ? 0.0f : 598000.0f);
    EXPECT_EQ(jt9_mod1.dd9(598001), 0.0f);
    EXPECT_EQ(jt9_mod1.dd9(618624), 0.0f);
  }
  SetUp();
  process_dd(true, 9, 9, 173);  // JT9 alone: no move, dd9 untouched
  EXPECT_EQ(jt65_mod6.dd(1), 1.0f);
  EXPECT_EQ(jt9_mod1.dd9(1), -1.0f);
  SetUp();
  process_dd(true, 65, 65, 173);  // JT65 alone: moved, dd9 untouched
  EXPECT_EQ(jt65_mod6.dd(26001), 1.0f);
  EXPECT_EQ(jt9_mod1.dd9(1), -1.0f);
}

}  // namespace
}  // namespace zv
