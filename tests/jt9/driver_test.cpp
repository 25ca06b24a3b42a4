// The three JT9-family decode drivers end to end on synthesised intervals:
// several signals in noise are each reported once with their frequency and
// time offset, noise alone gives nothing, a weak signal under a strong
// one is found once the strong one is subtracted, and the JT10 SNR keeps
// its scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "jt9/jt10_decode.h"
#include "jt9/jt9_decode.h"
#include "jt9/jt9_driver.h"
#include "jt9/jt9s_decode.h"
#include "jt9_test_util.h"

namespace zv {
namespace {

using jt9::synth_signal;
using jt9::test::line;

using jt9::test::collect;
using jt9::test::g_lines;

std::vector<line> decode_jt9s(int nfqso = 1500, int nfa = 200, int nfb = 4000, int depth = 3,
                              int nagain = 0) {
  g_lines.clear();
  jt9s_decoder d;
  d.decode(collect<jt9s_decoder>, 1234, nfqso, 1, 78000, nfa, nfb, 173, false, false, nagain,
           false, depth, false, false, 0, fstr<12>("K1ABC"), fstr<12>("W9XYZ"), fstr<6>("EN37"));
  return g_lines;
}

std::vector<line> decode_jt10(int nfqso = 1500, int nfa = 200, int nfb = 4000) {
  g_lines.clear();
  jt10_decoder d;
  d.decode(collect<jt10_decoder>, 1234, nfqso, 1, 78000, nfa, nfb, 100, 184, 0, false, 1, 1,
           false, false, false, false, false, 0, fstr<12>("K1ABC"), fstr<12>("W9XYZ"),
           fstr<6>("EN37"));
  return g_lines;
}

std::vector<line> decode_jt9_dual(int& nfqso, int nfa, int nfqsojt9, int nfb) {
  g_lines.clear();
  jt9_decoder d;
  d.decode(collect<jt9_decoder>, 1234, nfqso, 1, 618624 / 8, nfa, nfqsojt9, nfb, 100, 173, 0,
           false, 3, 74, false, false, 0, fstr<12>("K1ABC"), fstr<12>("W9XYZ"), fstr<6>("EN37"),
           65);
  return g_lines;
}

void expect_each_once(const std::vector<line>& lines, const std::vector<synth_signal>& sigs,
                      float df_tol, float dt_tol) {
  EXPECT_EQ(lines.size(), sigs.size());
  for (const synth_signal& s : sigs) {
    int n = 0;
    for (const line& l : lines) {
      if (l.text != s.message) continue;
      ++n;
      EXPECT_NEAR(l.freq, s.freq_hz, df_tol) << s.message;
      EXPECT_NEAR(l.dt, s.dt_s, dt_tol) << s.message;
      EXPECT_EQ(l.mark, ' ') << s.message;
    }
    EXPECT_EQ(n, 1) << s.message;
  }
}

TEST(Jt9sDriver, SignalsInNoiseAreEachReportedOnce) {
  const std::uint64_t seed = 9101;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::vector<synth_signal> sigs = {{820.0f, 0.3f, -20.0f, "CQ K1ABC FN42"},
                                          {1500.4f, -0.5f, -22.0f, "K1ABC W9XYZ -15"},
                                          {2717.0f, 1.2f, -18.0f, "W9XYZ K1ABC R-11"}};
  jt9::test::load_interval(sigs, false, seed);
  expect_each_once(decode_jt9s(), sigs, 0.8f, 0.15f);
}

TEST(Jt9sDriver, NoiseAloneDecodesNothing) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    jt9::test::load_interval({}, false, seed);
    EXPECT_TRUE(decode_jt9s().empty());
  }
}

TEST(Jt9sDriver, WeakSignalUnderStrongOneNeedsTheSubtraction) {
  // The weak signal sits 14 Hz above a strong one, inside the bins that
  // the strong signal's report marks done in pass 1: only pass 2, on the
  // subtracted audio, can find it, and the strong one is not reported
  // again there.
  const std::uint64_t seed = 77;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::vector<synth_signal> sigs = {{1200.0f, 0.0f, 0.0f, "CQ W9XYZ EN37"},
                                          {1214.0f, 0.5f, -20.0f, "K1ABC W9XYZ R-12"}};
  jt9::test::load_interval(sigs, false, seed);
  expect_each_once(decode_jt9s(), sigs, 0.8f, 0.15f);
}

TEST(Jt9sDriver, FreeTextMarkDependsOnTheDistanceToTheQsoFrequency) {
  const std::uint64_t seed = 5;
  SCOPED_TRACE("seed " + std::to_string(seed));
  jt9::test::load_interval({{1000.0f, 0.0f, -10.0f, "TNX BOB 73 GL"}}, false, seed);
  // Within 3 Hz of the QSO frequency the mark is ','; 50 Hz away '.'.
  const auto near = decode_jt9s(1001);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0].text, "TNX BOB 73 GL");
  EXPECT_EQ(near[0].mark, ',');
  jt9::test::load_interval({{1000.0f, 0.0f, -10.0f, "TNX BOB 73 GL"}}, false, seed);
  const auto far = decode_jt9s(1050);
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].mark, '.');
}

// Decoding again searches only the priority window around the receive
// frequency, so a signal just below it and one just above it must both be
// on the priority list: the window is centred on the receive frequency.
TEST(Jt9sDriver, DecodeAgainFindsSignalsJustBelowAndAboveTheQsoFrequency) {
  // 2.2 Hz is three bins: the window's edge on either side.
  for (float offset : {-2.2f, 2.2f}) {
    const std::uint64_t seed = 9300;
    SCOPED_TRACE(testing::Message() << "seed " << seed << " offset " << offset << " Hz");
    const std::vector<synth_signal> sigs = {{1500.0f + offset, 0.2f, -22.0f, "K1ABC W9XYZ R-12"}};
    jt9::test::load_interval(sigs, false, seed);
    expect_each_once(decode_jt9s(1500, 200, 4000, 3, 1), sigs, 0.8f, 0.15f);
  }
}

TEST(Jt10Driver, SignalsInNoiseAreEachReportedOnceAndNoiseGivesNothing) {
  const std::uint64_t seed = 1010;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::vector<synth_signal> sigs = {{700.0f, 0.2f, -18.0f, "CQ K1ABC FN42"},
                                          {1500.0f, -0.3f, -20.0f, "K1ABC W9XYZ EN37"},
                                          {2400.0f, 0.8f, -16.0f, "W9XYZ K1ABC RRR"}};
  jt9::test::load_interval(sigs, true, seed);
  expect_each_once(decode_jt10(), sigs, 1.0f, 0.15f);
  jt9::test::load_interval({}, true, seed + 1);
  EXPECT_TRUE(decode_jt10().empty());
}

// The JT10 SNR follows the sent SNR (in 2500 Hz) dB for dB, on its own
// rule's scale: 10 log10 of the strongest data tones' mean power less 84.3
// reads about 2 dB below the sent SNR, as the JT9 rule reads 3 dB below.
// Six signals from -24 to -8 dB in two periods: each line 1 to 3 dB below
// what was sent, their mean 1.55 to 2.25 dB below, which a report moved by
// 1 dB, or by half a dB on average by truncating in place of rounding,
// leaves.
TEST(Jt10Driver, ReportedSnrFollowsTheSentSnr) {
  const char* const texts[] = {"CQ K1JRW FN42",  "K1JRW G4XRT IO91", "N5TXB JA7QVC R-07",
                               "CQ DL3MKA JO62", "G4XRT F5LUG -12",  "W9XYZ K4ZUP RRR"};
  double sum = 0.0;
  int n = 0;
  for (std::uint64_t seed : {2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<synth_signal> sigs;
    for (int i = 0; i < 6; ++i)
      sigs.push_back({1000.0f + 110.0f * static_cast<float>(i), 0.1f * static_cast<float>(i),
                      static_cast<float>(-24 + 3 * i + static_cast<int>(seed % 2)), texts[i]});
    jt9::test::load_interval(sigs, true, seed);
    const auto lines = decode_jt10(3500, 950, 1650);
    EXPECT_EQ(lines.size(), sigs.size());
    for (const synth_signal& s : sigs) {
      for (const line& l : lines) {
        if (l.text != s.message) continue;
        const double e = l.snr - static_cast<double>(s.snr_db);
        EXPECT_GE(e, -3.0) << s.message << " sent at " << s.snr_db << " dB";
        EXPECT_LE(e, -1.0) << s.message << " sent at " << s.snr_db << " dB";
        sum += e;
        ++n;
      }
    }
  }
  ASSERT_EQ(n, 12);
  std::printf("  mean SNR error %+.2f dB over %d decodes\n", sum / n, n);
  EXPECT_NEAR(sum / n, -1.9, 0.35);
}

TEST(Jt10Driver, DoneAreaGrowsWithTheSnr) {
  const struct {
    int snr, w;
  } cases[] = {{30, 6}, {15, 6}, {14, 5}, {-5, 5}, {-6, 4}, {-10, 4}, {-11, 3},
               {-16, 3}, {-17, 2}, {-19, 2}, {-20, 1}, {-21, 0}, {-99, 0}};
  for (const auto& c : cases) EXPECT_EQ(jt9::jt10_done_width(c.snr), c.w) << c.snr;
}

TEST(Jt9DualDriver, DecodesFromItsOwnCopyAndMovesItsQsoFrequency) {
  const std::uint64_t seed = 7474;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const std::vector<synth_signal> sigs = {{2600.0f, 0.1f, -19.0f, "CQ K1ABC FN42"},
                                          {3100.0f, 0.6f, -17.0f, "K1ABC W9XYZ 73"}};
  jt9::test::load_interval(sigs, false, seed);
  // dd holds nothing: the dual-mode decoder must read dd9 only.
  jt65_mod6.dd.fill(0.0f);
  // A QSO frequency below the band moves to the JT9 edge when that lies
  // inside the band with 18 Hz to spare, else to the band's low edge.
  int nfqso = 100;
  const auto lines = decode_jt9_dual(nfqso, 200, 2500, 4000);
  EXPECT_EQ(nfqso, 2500);
  // Bins are tried from low to high and the first that decodes reports:
  // its time search may run up to a tone below the signal, which costs the
  // time offset a few baseband steps (a quarter second at most in 100
  // seeded decodes at -17 dB).
  expect_each_once(lines, sigs, 0.8f, 0.3f);
  nfqso = 100;
  jt9::test::load_interval({}, false, seed);
  EXPECT_TRUE(decode_jt9_dual(nfqso, 200, 3990, 4000).empty());
  EXPECT_EQ(nfqso, 200);
}

}  // namespace
}  // namespace zv
