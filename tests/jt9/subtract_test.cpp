// Subtraction of a decoded signal: a clean synthesised signal with the
// decoded frequency, drift and time offset leaves only the edges of the
// frame behind, given as message words or as Gray-coded symbols; samples
// outside the frame are never touched.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/packjt.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "jt9_test_util.h"

namespace zv {
namespace {

// Sum of squares over samples from..to, counted from 1 with both ends included, so an empty range
// gives 0. Summing in double keeps small residues from being lost to rounding over a long frame.
double power(const float* a, long from, long to) {
  double s = 0;
  for (long i = from; i <= to; ++i) s += static_cast<double>(a[i - 1]) * a[i - 1];
  return s;
}

struct subtract_case {
  bool jt10;
  bool dual;  // dd9 and subtract9, else dd
  float f, dt;
};

TEST(Subtract, RemovesACleanSignalExceptNearTheFrameEnds) {
  const subtract_case cases[] = {{false, false, 1234.0f, 0.0f},
                                 {false, true, 1500.3f, 0.4f},
                                 {true, false, 987.6f, -0.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.jt10 ? "jt10" : c.dual ? "jt9 dual" : "jt9") + " f " +
                 std::to_string(c.f));
    const std::string msg = "K1ABC W9XYZ EN37";
    jt9::test::load_interval({{c.f, c.dt, 10.0f, msg}}, c.jt10, 1, false);
    int dat[12], itype = 0;
    ASSERT_TRUE(packmsg(fstr<22>(msg), dat, itype));
    float* audio = c.dual ? jt9_mod1.dd9.data() : jt65_mod6.dd.data();
    // The frame starts 1 s plus dt into the audio: dt 0.4 gives 16800 samples before it, so start
    // is 16801.
    const long start = std::lround((1.0f + c.dt) * 12000.0f) + 1;  // first frame sample
    const long end = start + jt9::kNframe - 1;
    // Leaves out 2000 samples (1/6 s) at each end, where a residue is expected.
    const double before = power(audio, start + 2000, end - 2000);
    const jt9::sym69_t none{};
    // The flag false makes the message words count and the symbols go unread. The dual call takes
    // a time one sample earlier than the others for the same audio.
    if (c.jt10)
      jt9::subtract10(dat, c.f, 0.0f, c.dt, none.data(), false);
    else if (c.dual)
      jt9::subtract9(dat, c.f, 0.0f, c.dt - 1.0f / 12000.0f, none.data(), false);
    else
      jt9::subtract9s(dat, c.f, 0.0f, c.dt, none.data(), false);
    const double after = power(audio, start + 2000, end - 2000);
    // At least 40 dB must go.
    EXPECT_LT(after, 1e-4 * before);
    // Without noise the audio outside the frame is exactly zero, so a single altered sample there
    // shows.
    EXPECT_EQ(power(audio, 1, start - 1), 0.0);
    EXPECT_EQ(power(audio, end + 1, c.dual ? 618624 : 624000), 0.0);
  }
}

TEST(Subtract, GrayCodedSymbolsChangeTheAudioAsTheMessageDoes) {
  const std::string msg = "CQ K1ABC FN42";
  jt9::test::load_interval({{1000.0f, 0.3f, 0.0f, msg}}, false, 3);
  int dat[12], itype = 0;
  ASSERT_TRUE(packmsg(fstr<22>(msg), dat, itype));
  jt9::sym69_t sym;
  jt9::gray_symbols(dat, sym.data());
  // Both subtractions must start from the same samples, so the audio is kept and put back before
  // the second.
  std::vector<float> copy(jt65_mod6.dd.begin(), jt65_mod6.dd.end());
  jt9::subtract9s(dat, 1000.2f, 0.05f, 0.3f, sym.data(), false);
  std::vector<float> by_words(jt65_mod6.dd.begin(), jt65_mod6.dd.end());
  std::copy(copy.begin(), copy.end(), jt65_mod6.dd.begin());
  // Words that do not match the message: had the second call used them instead of the symbols, the
  // results would differ.
  const int wrong[12] = {};
  jt9::subtract9s(wrong, 1000.2f, 0.05f, 0.3f, sym.data(), true);
  EXPECT_TRUE(std::equal(by_words.begin(), by_words.end(), jt65_mod6.dd.begin()));
}

}  // namespace
}  // namespace zv
