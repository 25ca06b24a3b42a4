// The drivers' duplicate windows and thresholds on synthesised intervals:
// what a broken window or threshold would change in the printed lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jt9/jt10_decode.h"
#include "jt9/jt9_decode.h"
#include "jt9/jt9s_decode.h"
#include "jt9_test_util.h"

namespace zv {
namespace {

using jt9::synth_signal;
using jt9::test::line;

using jt9::test::collect;
using jt9::test::g_lines;

std::vector<line> decode_jt9s(int nfqso, int nfa, int nfb) {
  g_lines.clear();
  jt9s_decoder d;
  d.decode(collect<jt9s_decoder>, 1234, nfqso, 1, 78000, nfa, nfb, 173, false, false, 0, false,
           3, false, false, 0, fstr<12>("K1ABC"), fstr<12>("W9XYZ"), fstr<6>("EN37"));
  return g_lines;
}

std::vector<line> decode_jt10(int nfqso, int nfa, int nfb, int nagain = 0,
                              bool lqsoonly = false) {
  g_lines.clear();
  jt10_decoder d;
  d.decode(collect<jt10_decoder>, 1234, nfqso, 1, 78000, nfa, nfb, 100, 184, nagain, lqsoonly,
           1, 1, false, false, false, false, false, 0, fstr<12>("K1ABC"), fstr<12>("W9XYZ"),
           fstr<6>("EN37"));
  return g_lines;
}

int count(const std::vector<line>& lines, const std::string& text) {
  int n = 0;
  for (const line& l : lines) n += l.text == text ? 1 : 0;
  return n;
}

// A strong signal at the QSO frequency lights up several of the priority
// bins around it, and the priority list is not skipped where a report has
// marked bins done: each of them decodes the same text, and only the
// 23-bin window keeps it to one line.  The same text sent 30 Hz higher (41
// bins) by another station is a report of its own.
TEST(Jt9sDriverWindows, StrongSignalAtTheQsoFrequencyIsPrintedOnce) {
  const std::uint64_t seed = 11;
  SCOPED_TRACE("seed " + std::to_string(seed));
  jt9::test::load_interval({{1500.0f, 0.3f, 0.0f, "CQ W9XYZ EN37"},
                            {1530.0f, 0.8f, -12.0f, "CQ W9XYZ EN37"}},
                           false, seed);
  const auto lines = decode_jt9s(1500, 1400, 1600);
  EXPECT_EQ(lines.size(), 2u);
  ASSERT_EQ(count(lines, "CQ W9XYZ EN37"), 2);
  float lo = 1e9f, hi = 0.0f;
  for (const line& l : lines) lo = std::min(lo, l.freq), hi = std::max(hi, l.freq);
  EXPECT_NEAR(lo, 1500.0f, 0.8f);
  EXPECT_NEAR(hi, 1530.0f, 0.8f);
}

// JT10 judges repeats on the first ten characters within 103 bins (about
// 45 Hz), wherever the rest of the text differs.
TEST(Jt10DriverWindows, RepeatsAreJudgedOnTenCharactersWithin103Bins) {
  const struct {
    float df;
    int lines;
  } cases[] = {{30.0f, 1}, {50.0f, 2}};
  for (const auto& c : cases) {
    const std::uint64_t seed = 21;
    SCOPED_TRACE(testing::Message() << "seed " << seed << " second signal " << c.df << " Hz up");
    jt9::test::load_interval({{1000.0f, 0.3f, -15.0f, "K1ABC W9XYZ -15"},
                              {1000.0f + c.df, 0.6f, -15.0f, "K1ABC W9XYZ R-15"}},
                             true, seed);
    const auto lines = decode_jt10(1500, 900, 1100);
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    EXPECT_EQ(lines[0].text, "K1ABC W9XYZ -15");
    if (c.lines == 2) {
      EXPECT_EQ(lines[1].text, "K1ABC W9XYZ R-15");
    }
  }
}

// The two search thresholds of JT10 sit where the weakest decodable
// signals are: away from the QSO frequency a signal at -26 dB reaches the
// Fano decoder only through the general threshold (2.6); at the QSO
// frequency, whose bins the general list leaves to the priority list, one
// at -26.5 dB only through the priority threshold (2.0).
TEST(Jt10DriverWindows, SearchThresholdsAdmitSignalsAtTheDecodingLimit) {
  const struct {
    int nfqso;
    float snr;
  } cases[] = {{1500, -26.0f}, {1000, -26.5f}};
  for (const auto& c : cases) {
    const std::uint64_t seed = 31;
    SCOPED_TRACE(testing::Message() << "seed " << seed << " QSO frequency " << c.nfqso);
    jt9::test::load_interval({{1000.0f, 0.3f, c.snr, "K1ABC W9XYZ -15"}}, true, seed);
    const auto lines = decode_jt10(c.nfqso, 900, 1100);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "K1ABC W9XYZ -15");
    EXPECT_NEAR(lines[0].freq, 1000.0f, 1.0f);
  }
}

// The two general thresholds of JT10 on a weak reply 10 Hz above the QSO
// frequency: an ordinary request admits candidates of sync strength 2.6
// and more, a QSO-only request (20 Hz around the QSO frequency) of 2.0 and
// more.  Seed 6: the reply's one decodable bin has 2.61, so the ordinary
// request prints it (a threshold raised to 2.62 loses it).  Seed 16: its
// decodable bin has 2.54, so the ordinary request leaves it (a threshold
// lowered to 2.5 prints it) and the QSO-only request that follows, on the
// spectra of that search as the front end asks for it, prints it.  Seed
// 100: the ordinary request leaves it too, and in the QSO-only search the
// bin that decodes has 2.24 (a QSO-only threshold raised to 2.3 loses it).
TEST(Jt10DriverWindows, GeneralThresholdsOfOrdinaryAndQsoOnlyRequests) {
  const struct {
    std::uint64_t seed;
    bool ordinary_prints;
  } cases[] = {{6, true}, {16, false}, {100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed);
    const std::vector<synth_signal> sent = {{1200.0f, 0.2f, -26.5f, "K1JRW G4XRT IO91"}};
    jt9::test::load_interval(sent, true, c.seed);
    auto lines = decode_jt10(1190, 1100, 1300);
    if (!c.ordinary_prints) {
      EXPECT_TRUE(lines.empty());
      jt9::test::load_interval(sent, true, c.seed);  // every request brings its audio
      lines = decode_jt10(1190, 1100, 1300, 0, true);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "K1JRW G4XRT IO91");
    EXPECT_NEAR(lines[0].freq, 1200.0f, 1.0f);
  }
}

// Decoding again looks only at the QSO frequency: a reply sent there is
// printed again, one 10 Hz above it, inside the 20 Hz band of the request
// but outside the QSO frequency's own bins, is not, although the ordinary
// decode of the same period prints it.
TEST(Jt10DriverWindows, DecodeAgainLooksOnlyAtTheQsoFrequency) {
  const std::uint64_t seed = 1;
  for (float f : {1200.0f, 1210.0f}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " reply at " << f << " Hz");
    const std::vector<synth_signal> sent = {{f, 0.2f, -22.0f, "K1JRW G4XRT IO91"}};
    jt9::test::load_interval(sent, true, seed);
    ASSERT_EQ(decode_jt10(1200, 1100, 1300).size(), 1u);
    jt9::test::load_interval(sent, true, seed);
    const auto lines = decode_jt10(1200, 1100, 1300, 1);
    if (f == 1200.0f) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].text, "K1JRW G4XRT IO91");
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

// The dual-mode driver offers a weak reply at the QSO frequency to the
// hint decoders only when JT9 is the transmit mode: with JT65 transmitted
// the partner's JT9 reply cannot be expected.
TEST(Jt9DualDriverWindows, HintsOnlyWhenJt9IsTheTransmitMode) {
  const std::uint64_t seed = 5;
  for (int ntxmode : {9, 65}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << " transmit mode " << ntxmode);
    jt9::test::load_interval({{1500.0f, 0.1f, -28.0f, "K1ABC W9XYZ -17"}}, false, seed);
    g_lines.clear();
    int nfqso = 1500;
    jt9_decoder d;
    d.decode(collect<jt9_decoder>, 1234, nfqso, 1, 618624 / 8, 1400, 1400, 1600, 100, 173, 0,
             false, 3, 74, true, false, 1, fstr<12>("K1ABC"), fstr<12>("W9XYZ"),
             fstr<6>("EN37"), ntxmode);
    if (ntxmode == 9) {
      ASSERT_EQ(g_lines.size(), 1u);
      EXPECT_EQ(g_lines[0].text, "K1ABC W9XYZ -17");
      EXPECT_EQ(g_lines[0].mark, '*');
    } else {
      EXPECT_TRUE(g_lines.empty());
    }
  }
}

}  // namespace
}  // namespace zv
