// Decoded lines and status lines, column by column, and the counting
// objects behind the callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "host/decoded_lines.h"
#include "lines_of.h"

namespace zv {
namespace {


// The fields are 6 + 4 + 5 + 5 + 3 + 26 + 1 = 50 columns wide: time, SNR, offset, frequency, mode
// mark, padded message and a closing flag.
TEST(DecodedLines, Ft8WorkedExampleColumns) {
  const std::string l = ft_line(134530, -7, 0.4f, 1503, '~', "CQ K1ABC FN42", ' ');
  ASSERT_EQ(l.size(), 50u);
  EXPECT_EQ(l.substr(0, 6), "134530");
  EXPECT_EQ(l.substr(6, 4), "  -7");
  EXPECT_EQ(l.substr(10, 5), "  0.4");
  EXPECT_EQ(l.substr(15, 5), " 1503");
  EXPECT_EQ(l.substr(20, 3), " ~ ");
  EXPECT_EQ(l.substr(23, 26), "CQ K1ABC FN42             ");
  EXPECT_EQ(l[49], ' ');
}

TEST(DecodedLines, LayoutsOfEveryCallback) {
  decoded_lines_state.nutc = 134530;
  // Moves only the JT65 offsets among these lines: 26000 samples at 12000 Hz are 2.17 s, so 2.3
  // prints as 0.1 and 0.0 as -2.2, while JT9's 0.2 stays. FT8 and FT4 take their time from nutc;
  // the other modes pass a four-digit time themselves.
  decoded_lines_state.nshift = 26000;
  struct line_case {
    std::string got, want;
  };
  testing::internal::CaptureStdout();
  // 1502.5 must print as 1503: halves round away from zero, not to the even 1502.
  ft8_decoded(my_ft8, -7, 0.4f, 1502.5f, "CQ K1ABC FN42", 'a');
  // Only the first character of the four-character flag reaches the line.
  ft4_decoded(my_ft4, 3, -0.1f, 1499.5f, "K1ABC W9XYZ -05", "b   ");
  jt65_decoded(my_jt65, 905, -20, 2.3f, 1234, "CQ K1ABC FN42", '*');
  jt65_decoded(my_jt65, 905, -20, 0.0f, 1234, "CQ K1ABC FN42", ' ');
  jt9_decoded(my_jt9, 905, -12, 0.2f, 1499.49f, "K1ABC W9XYZ R-12", 'c');
  // An SNR of -1000 needs five columns and has four, so the field fills with stars instead of
  // pushing later columns along. The time 5 is zero-padded to 0005.
  jt9s_decoded(my_jt9s, 5, -1000, 0.0f, 2000.0f, "", 'd');
  jt10_decoded(my_jt10, 2359, 0, -1.26f, 2500.6f, "TEST", 'e');
  const auto lines = lines_of(testing::internal::GetCapturedStdout());
  const std::vector<std::string> want = {
      "134530  -7  0.4 1503 ~ CQ K1ABC FN42             a",
      "134530   3 -0.1 1500 : K1ABC W9XYZ -05           b",
      "0905 -20  0.1 1234 # CQ K1ABC FN42             *",
      "0905 -20 -2.2 1234 # CQ K1ABC FN42              ",
      "0905 -12  0.2 1499 @ K1ABC W9XYZ R-12          c",
      "0005****  0.0 2000 @                           d",
      "2359   0 -1.3 2501 + TEST                      e",
  };
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << i;
}

TEST(StatusLines, WorkedExamples) {
  EXPECT_EQ(starting_line(12.34f, 3.06f), "<StartingDecoder><snoise> 12.3<ssnr>  3.1");
  // 123456.0 does not fit the five columns, so stars take its place and the ssnr field stays where
  // it was.
  EXPECT_EQ(starting_line(123456.0f, 0.0f), "<StartingDecoder><snoise>*****<ssnr>  0.0");
  EXPECT_EQ(finished_line(0.126f, 57), "<DecodeFinished><avexdt>  0.13<ncand>   57");
  EXPECT_EQ(finished_line(0.0f, 0), "<DecodeFinished><avexdt>  0.00<ncand>    0");
  // avexdt has six columns with two decimals, ncand five, so a six-digit count turns to stars.
  EXPECT_EQ(finished_line(-1.5f, 123456), "<DecodeFinished><avexdt> -1.50<ncand>*****");
  EXPECT_EQ(out_of_band_line(123045), "123045  nfqso is out of bandwidth                d");
  EXPECT_EQ(out_of_band_line(9), "000009  nfqso is out of bandwidth                d");
  // A silent band gives a ratio that is not a number, too narrow a band
  // an infinite one: the line keeps its columns either way.
  EXPECT_EQ(starting_line(0.0f, std::nanf("")), "<StartingDecoder><snoise>  0.0<ssnr>  NaN");
  // Infinity of either sign becomes stars like a number that is too wide, whereas not-a-number is
  // spelled out.
  EXPECT_EQ(starting_line(std::numeric_limits<float>::infinity(), 0.0f),
            "<StartingDecoder><snoise>*****<ssnr>  0.0");
  EXPECT_EQ(starting_line(0.0f, -std::numeric_limits<float>::infinity()),
            "<StartingDecoder><snoise>  0.0<ssnr>*****");
  // 17 + 8 + 5 + 6 + 5 columns; the finished line has 16 + 8 + 6 + 7 + 5 = 42.
  EXPECT_EQ(starting_line(0.0f, 0.0f).size(), 41u);
  EXPECT_EQ(finished_line(0.0f, 0).size(), 42u);
}

TEST(CountingObjects, OnlyCountingExtensionsCount) {
  ft8_decoder plain;
  // my_ft8 is shared by the tests of this program, and earlier ones may have left a count in it.
  my_ft8.ndecoded = 0;
  testing::internal::CaptureStdout();
  ft8_decoded(plain, 0, 0.5f, 1000.0f, "PLAIN", ' ');
  ft8_decoded(my_ft8, 0, 0.7f, 1000.0f, "COUNTED", ' ');
  const auto lines = lines_of(testing::internal::GetCapturedStdout());
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(my_ft8.ndecoded, 1);
  // xdtt counts from 1, so the first counted report lands in slot 1; the plain decoder's 0.5 must
  // not appear there.
  EXPECT_FLOAT_EQ(my_ft8.xdtt(1), 0.7f);
}

// A busy period: 24 sections report 240 decodes in all.  Every line is
// written whole; the count and the offsets stop at the list's 200.
TEST(CountingObjects, BusyPeriodWritesEveryLineAndCountsTwoHundred) {
  my_ft8.ndecoded = 0;
  // Marks unused slots: the offsets reported below run from 0 to 239, so a -1 left over means a
  // slot that was counted but not filled.
  my_ft8.xdtt.fill(-1.0f);
  constexpr int kThreads = 24, kEach = 10;
  // The test proves nothing about the limit unless the reports outnumber the list; 24 * 10 = 240
  // against 200.
  static_assert(kThreads * kEach > kMaxFt8Reports);
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // The offset t * kEach + k is different for every report, and the frequency 200 + 10 * t
      // tells which thread wrote a line.
      for (int k = 0; k < kEach; ++k)
        ft8_decoded(my_ft8, -5, static_cast<float>(t * kEach + k), 200.0f + 10.0f * t,
                    "CQ K1ABC FN42", ' ');
    });
  // Every thread must have finished before the capture is closed and the count and offsets are
  // read without a lock.
  for (auto& th : threads) th.join();
  const auto lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> per_freq(kThreads, 0);
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), 50u) << l;
    // Columns 15 to 19 hold the frequency, which gives the thread back: 430 is (430 - 200) / 10 =
    // 23.
    per_freq[static_cast<std::size_t>((std::stoi(l.substr(15, 5)) - 200) / 10)] += 1;
  }
  for (int n : per_freq) EXPECT_EQ(n, kEach);
  EXPECT_EQ(my_ft8.ndecoded, kMaxFt8Reports);
  std::vector<float> got(my_ft8.xdtt.data(), my_ft8.xdtt.data() + kMaxFt8Reports);
  // Threads claim slots in no fixed order, so the offsets are sorted; equal neighbours would then
  // mean one report stored twice.
  std::sort(got.begin(), got.end());
  EXPECT_GE(got.front(), 0.0f);  // every slot holds a report's offset
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());  // each its own

  // In one thread the first 200 reports are the ones kept.
  my_ft8.ndecoded = 0;
  testing::internal::CaptureStdout();
  for (int k = 1; k <= kMaxFt8Reports + 5; ++k)
    ft8_decoded(my_ft8, 0, 0.01f * static_cast<float>(k), 1000.0f, "MSG", ' ');
  EXPECT_EQ(lines_of(testing::internal::GetCapturedStdout()).size(), kMaxFt8Reports + 5u);
  // Reports 201 to 205 are printed but not stored: slot 200 must still hold 2.00, not a later
  // value such as 2.05.
  EXPECT_FLOAT_EQ(my_ft8.xdtt(kMaxFt8Reports), 0.01f * kMaxFt8Reports);
}

TEST(CountingObjects, ConcurrentSectionsLoseNoReportAndNeverMixLines) {
  my_ft8.ndecoded = 0;
  my_ft8.xdtt.fill(0.0f);
  // 24 * 8 = 192 reports stay below the list's 200, so here not one may be dropped.
  constexpr int kThreads = 24, kEach = 8;
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      // SNRs 0 to 23 and frequencies 1000 to 1023 fit their columns, so every whole line is 50
      // long.
      for (int k = 0; k < kEach; ++k)
        ft8_decoded(my_ft8, t, static_cast<float>(t * kEach + k), 1000.0f + t,
                    "CQ K1ABC FN42", ' ');
    });
  for (auto& th : threads) th.join();
  const auto lines = lines_of(testing::internal::GetCapturedStdout());
  ASSERT_EQ(my_ft8.ndecoded, kThreads * kEach);
  std::vector<float> got(my_ft8.xdtt.data(), my_ft8.xdtt.data() + kThreads * kEach);
  std::sort(got.begin(), got.end());
  // Sorted, the offsets must be exactly 0 to 191. Two threads sharing a slot would lose one value
  // and shift the rest; the floats hold these integers exactly.
  for (int i = 0; i < kThreads * kEach; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const auto& l : lines) {
    EXPECT_EQ(l.size(), 50u);
    // Text from another thread inside a line would break this fixed stretch of mode mark and
    // message, even if the length came out right.
    EXPECT_EQ(l.substr(20, 17), " ~ CQ K1ABC FN42 ");
  }
}

}  // namespace
}  // namespace zv
