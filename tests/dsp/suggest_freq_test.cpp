// The suggested transmit frequency: entry rules, the random FT8 choice, the
// quietest stretch of the band and its rounding, and requests that reach
// past the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>
#include <string>

#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The line written, or "" when none.
std::string suggest(bool lcommon, int nmode, int nstart, int nfb, int ndelay, int kin) {
  ft8_mod1.kin = kin;
  CaptureStdout();
  suggest_freq(lcommon, nmode, nstart, nfb, ndelay);
  return GetCapturedStdout();
}

std::string line_for(int f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "<SuggestFrequency><nfsuggest>%4d\n", f);
  return buf;
}

// Equal tones on every 1.25 Hz bin from 700 to 1000 (875 to 1250 Hz) but a
// hole of 40 bins, in samples 1 to 96,000.  Every tone has whole cycles in
// 9600 samples, so whole blocks see pure lines and one block repeats.
void tones_with_hole(int hole_first) {
  auto& dd8 = ft8_mod1.dd8;
  dd8.fill(0.0f);
  std::vector<double> block(9600, 0.0);
  for (int k = 700; k <= 1000; ++k) {
    if (k >= hole_first && k < hole_first + 40) continue;
    for (int i = 0; i < 9600; ++i) block[i] += std::sin(2 * M_PI * k * i / 9600.0 + 0.37 * k);
  }
  for (long i = 1; i <= 96000; ++i) dd8(i) = static_cast<float>(block[(i - 1) % 9600]);
}

TEST(SuggestFreq, EntryRulesByKin) {
  ft8_mod1.dd8.fill(0.0f);
  ft4_mod1.dd4.fill(0.0f);
  EXPECT_EQ(suggest(true, 8, 1000, 3000, 0, 180001), "");
  EXPECT_EQ(suggest(false, 8, 1000, 3000, 0, 180001), "");
  EXPECT_EQ(suggest(true, 8, 1000, 3000, 0, 180000), line_for(1000));
  EXPECT_EQ(suggest(true, 4, 1000, 3000, 0, 72704), line_for(1000));
  EXPECT_EQ(suggest(false, 4, 1000, 3000, 0, 72576), line_for(1000));  // flag ignored in FT4
  EXPECT_EQ(suggest(true, 4, 1000, 3000, 0, 72600), "");
}

TEST(SuggestFreq, RandomChoiceInFt8StaysInTheBand) {
  ft8_mod1.dd8.fill(1.0e9f);  // never read
  const std::string prefix = "<SuggestFrequency><nfsuggest>";
  int lo = 99999, hi = -1;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    ran_uniform.seed(seed);
    const std::string line = suggest(false, 8, 1000, 3000, 0, 100000);
    ASSERT_EQ(line.substr(0, prefix.size()), prefix) << "seed " << seed;
    const int f = std::stoi(line.substr(prefix.size()));
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    ASSERT_GE(f, 1000) << "seed " << seed;
    ASSERT_LE(f, 2949) << "seed " << seed;
  }
  EXPECT_LT(lo, 1100);
  EXPECT_GT(hi, 2850);
  // The same seed gives the same suggestion.
  ran_uniform.seed(5);
  const std::string first = suggest(false, 8, 1000, 3000, 0, 0);
  ran_uniform.seed(5);
  EXPECT_EQ(suggest(false, 8, 1000, 3000, 0, 0), first);
  // No room in the band: the band's start.
  EXPECT_EQ(suggest(false, 8, 1000, 1050, 0, 0), line_for(1000));
}

TEST(SuggestFreq, QuietestStretchAndItsRounding) {
  struct Case {
    int hole_first;  // bin
    int want;        // Hz
  };
  // 801 * 1.25 = 1001.25, 802 * 1.25 = 1002.5 (a half rounds down),
  // 803 * 1.25 = 1003.75.
  const Case cases[] = {{801, 1001}, {802, 1002}, {803, 1004}, {900, 1125}};
  for (const auto& c : cases) {
    tones_with_hole(c.hole_first);
    // kin 96000: nine whole blocks, and a tenth that is empty because the
    // remainder is 0 (the tones repeat, so the tenth is not missed).
    EXPECT_EQ(suggest(true, 8, 1000, 1300, 0, 96000), line_for(c.want)) << c.hole_first;
  }
  // kin 4000: no block is read, the first candidate wins.
  tones_with_hole(900);
  EXPECT_EQ(suggest(true, 8, 1000, 1300, 0, 4000), line_for(1000));
}

TEST(SuggestFreq, LimitsOfTheSuggestion) {
  ft8_mod1.dd8.fill(0.0f);
  ft4_mod1.dd4.fill(0.0f);
  struct Case {
    int nmode, nstart, nfb, want;
  };
  const Case cases[] = {
      {8, 200, 3000, 200},    // silence: the lowest candidate
      {8, 203, 3000, 203},    // bin 162 is 202.5 Hz, raised to nstart
      {8, 4960, 5000, 4950},  // no candidate above bin 3960: capped
      {4, 4960, 5000, 4950},
      {8, 1000, 500, 1000},   // empty band
      {4, 1000, 100, 1000},
      {8, -300, 3000, 1},     // never below 1 Hz
  };
  for (const auto& c : cases)
    EXPECT_EQ(suggest(true, c.nmode, c.nstart, c.nfb, 0, 50000), line_for(c.want))
        << c.nmode << " " << c.nstart << " " << c.nfb;
}

// Band tops between 5000 and 6000 Hz: the candidates reach bin 3960
// (4950 Hz), so a quiet stretch at 4925 Hz is found with nfb 6000 that a
// band ending at 5000 Hz could not offer (it would answer 4700).
TEST(SuggestFreq, BandTopsUpToSixThousandHertz) {
  auto& dd8 = ft8_mod1.dd8;
  dd8.fill(0.0f);
  std::vector<double> block(9600, 0.0);
  for (int k = 3800; k <= 3999; ++k) {
    if (k >= 3940 && k < 3980) continue;
    for (int i = 0; i < 9600; ++i) block[i] += std::sin(2 * M_PI * k * i / 9600.0 + 0.37 * k);
  }
  for (long i = 1; i <= 96000; ++i) dd8(i) = static_cast<float>(block[(i - 1) % 9600]);
  EXPECT_EQ(suggest(true, 8, 4700, 6000, 0, 96000), line_for(4925));
  EXPECT_EQ(suggest(true, 8, 4700, 5500, 0, 96000), line_for(4925));
  EXPECT_EQ(suggest(true, 8, 4700, 5000, 0, 96000), line_for(4700));
}

// A late start adds its delay to kin; blocks past the buffer's end are
// zeros, and an absurd delay neither reads outside the buffer nor hangs.
TEST(SuggestFreq, DelaysReachingPastTheBuffer) {
  tones_with_hole(860);
  for (int i = 96001; i <= 180000; ++i) ft8_mod1.dd8(i) = ft8_mod1.dd8(i - 96000);
  EXPECT_EQ(suggest(true, 8, 1000, 1300, 100, 180000), line_for(1075));
  EXPECT_EQ(suggest(true, 8, 1000, 1300, 2000000000, 180000), line_for(1075));
  EXPECT_EQ(suggest(true, 8, 1000, 1300, 0, -50000), line_for(1000));
  ft4_mod1.dd4.fill(0.0f);
  EXPECT_EQ(suggest(true, 4, 1000, 3000, 2000000000, 72704), line_for(1000));
}

// Which samples the blocks read: a tone at 1006.25 Hz (bin 805), only in
// samples first..last, pushes the suggestion above 1000 Hz when those
// samples are read and leaves the silent-band answer 1000 when not.
TEST(SuggestFreq, BlocksReadExactlyTheSamplesOfTheRoundedCount) {
  struct Case {
    int nmode, kin, ndelay;
    long first, last;
    bool seen;
  };
  const Case cases[] = {
      {8, 100000, 0, 86401, 90400, true},    // 10 blocks: the 10th is 86,401..90,400
      {8, 100000, 0, 90401, 100000, false},  // the rest of npts is not read
      {8, 180000, 0, 172801, 180000, true},  // 19th block: 7200 samples and zeros
      {8, 172800, 0, 163201, 172800, false}, // remainder 0: the 18th block is empty
      {8, 172799, 0, 163201, 172799, true},  // remainder 9599: the 18th is read
      {8, 4000, 0, 1, 4000, false},          // nblocks 0
      {8, 4800, 0, 1, 4800, true},           // 0.5 block rounds up to one
      {8, 95000, 10, 96001, 97400, true},    // delay adds 12,000: 11 blocks, 1400 in the last
      {8, 95000, 10, 97401, 107000, false},
      {4, 72704, 0, 67201, 72704, true},     // FT4: 8 blocks, 5504 in the last
      {4, 72704, 0, 72705, 73728, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("nmode " + std::to_string(c.nmode) + " kin " + std::to_string(c.kin) + " samples " +
                 std::to_string(c.first) + ".." + std::to_string(c.last));
    ft8_mod1.dd8.fill(0.0f);
    ft4_mod1.dd4.fill(0.0f);
    for (long i = c.first; i <= c.last; ++i) {
      const float v = 1000.0f * static_cast<float>(std::sin(2 * M_PI * 805.0 * (i - 1) / 9600.0));
      if (c.nmode == 8) {
        ft8_mod1.dd8(i) = v;
      } else {
        ft4_mod1.dd4(i) = v;
      }
    }
    const std::string line = suggest(true, c.nmode, 1000, 1300, c.ndelay, c.kin);
    if (c.seen) {
      const std::string prefix = "<SuggestFrequency><nfsuggest>";
      ASSERT_EQ(line.substr(0, prefix.size()), prefix);
      EXPECT_GT(std::stoi(line.substr(prefix.size())), 1006);
    } else {
      EXPECT_EQ(line, line_for(1000));
    }
  }
}

}  // namespace
}  // namespace zv
