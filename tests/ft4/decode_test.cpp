// FT4 decoder round trips: messages packed, encoded and synthesised at a
// known SNR, frequency and time offset in white noise, decoded from dd4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ft4/ft4_rounds.h"
#include "ft4_test_util.h"
#include "support/fmath.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

void expect_decoded(const std::vector<line>& lines, const synth_signal& s) {
  const line* l = find_line(lines, s.message);
  ASSERT_NE(l, nullptr) << s.message << " at " << s.freq_hz << " Hz not decoded";
  EXPECT_NEAR(l->freq, s.freq_hz, 1.5f) << s.message;
  EXPECT_NEAR(l->dt, s.dt_s, 0.03f) << s.message;
  EXPECT_NEAR(l->snr, s.snr_db, 4.0f) << s.message;
}

TEST(Ft4Decode, SingleSignalsInEveryTimeSegment) {
  const synth_signal cases[] = {
      sig(800.0f, 0.0f, -10, "CQ K1ABC FN42"),
      sig(1500.4f, 0.35f, -12, "K1ABC W9XYZ -15"),
      sig(2400.7f, -0.3f, -8, "W9XYZ K1ABC RR73"),
      sig(350.0f, 0.8f, -6, "TNX BOB 73 GL"),      // late: second segment
      sig(1200.0f, -0.6f, -6, "VK3ABC G4XYZ R+02"),  // early: third segment
  };
  std::uint64_t seed = 100;
  for (const synth_signal& s : cases) {
    ++seed;
    SCOPED_TRACE("seed " + std::to_string(seed));
    load_period({s}, seed);
    const std::vector<line> lines = decode_dd4();
    ASSERT_EQ(lines.size(), 1u) << s.message;
    expect_decoded(lines, s);
    EXPECT_EQ(ft4_mod1.nft4decd, 1);
    EXPECT_NEAR(ft8_mod1.sumxdtt(1), lines[0].dt, 1e-6f);
  }
}

// The reported frequency is the candidate's frequency, interpolated
// between the bins of the candidate spectrum, plus the whole hertz of
// the fine search: it keeps the fraction of that interpolation, and the
// line shows it rounded.  Pinned for signals at fractional frequencies,
// each within 0.6 Hz of what was sent, with the strength the line shows
// (from the height of the candidate's peak over the fitted baseline).
TEST(Ft4Decode, ReportedFrequencyKeepsTheFractionOfTheCandidatePeak) {
  const struct {
    std::uint64_t seed;
    synth_signal s;
    float freq;  // reported
    int shown;   // the line's frequency
    int snr;
  } cases[] = {
      {701, sig(812.3f, 0.1f, 0, "CQ K1ABC FN42"), 812.163f, 812, 0},
      {702, sig(1000.5f, -0.2f, 0, "K1ABC W9XYZ -15"), 1000.312f, 1000, 0},
      {703, sig(1234.7f, 0.3f, 0, "W9XYZ K1ABC RR73"), 1234.224f, 1234, 0},
      {704, sig(1500.0f, 0.0f, 0, "G4ABC DL1AB R-05"), 1499.437f, 1499, 0},
      {705, sig(1733.3f, 0.5f, -5, "CQ DX PY2ABC GG66"), 1733.196f, 1733, -6},
      {706, sig(2105.5f, -0.4f, -5, "JA1XYZ VK3ABC 73"), 2105.984f, 2106, -5},
      {707, sig(2467.7f, 0.2f, -5, "TNX BOB 73 GL"), 2467.414f, 2467, -5},
      {708, sig(2880.2f, 0.05f, -5, "CQ F5XYZ JN18"), 2880.794f, 2881, -5},
      {709, sig(455.8f, 0.0f, -5, "OH1AB SM5XY KP20"), 455.702f, 456, -5},
      {710, sig(612.45f, 0.0f, 0, "EA3ABC ON4AB -12"), 612.098f, 612, 0},
      {711, sig(1999.55f, 0.15f, 0, "K1ABC G4ABC R+03"), 1999.179f, 1999, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("seed " + std::to_string(k.seed) + ", " + k.s.message);
    load_period({k.s}, k.seed);
    const std::vector<line> lines = decode_dd4();
    ASSERT_EQ(lines.size(), 1u);
    const line& l = lines[0];
    ASSERT_EQ(l.text, k.s.message);
    EXPECT_NEAR(l.freq, k.freq, 0.01f) << "sent at " << k.s.freq_hz << " Hz";
    EXPECT_EQ(nint(l.freq), k.shown);
    EXPECT_NEAR(l.freq, k.s.freq_hz, 0.6f);
    EXPECT_EQ(l.snr, k.snr);
    EXPECT_NEAR(l.dt, k.s.dt_s, 0.0015f);  // one baseband sample
  }
}

// Starts are baseband samples of 1.5 ms.  The coarse time search steps
// by 4 samples from each window's first start and the fine search looks
// 5 samples either side of the best coarse start, so the search reaches
// 5 samples beyond the first and the last coarse start of the whole
// span.  A frame at either end is reported at its own start; one sample
// further out it is still decoded, at the end reached.  The windows
// follow the listening flag and the average time offset of recent
// decodes.  Strong signals, so that the best start is the true one.
TEST(Ft4Decode, TimeSearchReachesTheEndsOfItsWindowsExactly) {
  const struct {
    float avexdt;
    bool lswl;
    int start;     // baseband sample of symbol 1 sent
    int reported;  // and reported
  } cases[] = {
      {0.0f, false, -349, -349}, {0.0f, false, -350, -349},  // coarse grid from -344
      {0.0f, false, 1268, 1268}, {0.0f, false, 1269, 1268},  // last coarse start 1263
      {0.0f, true, -472, -472},  {0.0f, true, -473, -472},   // from -467
      {0.0f, true, 1469, 1469},  {0.0f, true, 1470, 1469},   // last 1464
      {-0.3f, false, -538, -538}, {-0.3f, false, -539, -538},  // ndt = -533
      {-0.3f, false, 941, 941},  {-0.3f, false, 942, 941},   // last 936
      {0.8f, false, 194, 194},   {0.8f, false, 193, 194},    // ndt = 199
      {0.8f, false, 1673, 1673}, {0.8f, false, 1674, 1673},  // last 1668
  };
  const float fs = 12000.0f / 18.0f;
  std::uint64_t seed = 800;
  for (const auto& k : cases) {
    ++seed;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", avexdt " + std::to_string(k.avexdt) +
                 (k.lswl ? ", listening" : "") + ", start " + std::to_string(k.start));
    const synth_signal s = sig(1000.3f, static_cast<float>(k.start) / fs - 0.5f, 0, "K1ABC W9XYZ -15");
    load_period({s}, seed);
    request r;
    r.avexdt = k.avexdt;
    r.lswl = k.lswl;
    const std::vector<line> lines = decode_dd4(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, s.message);
    EXPECT_NEAR(lines[0].dt, static_cast<float>(k.reported) / fs - 0.5f, 0.0007f);
  }
}

// The band nfa..nfb bounds the bins of the candidate spectrum, 4.6875 Hz
// each, that may hold a peak: from the one above the band's first bin to
// the one below its last (bins rounded to the nearest), the last bin
// being at most 1047 (4907.8 Hz).  A signal's peak lies at its centre,
// 31.25 Hz above tone 0, so the edges of what is decoded fall half a bin
// beyond those bins: 472.7 Hz for nfa = 500 (bin 106.7), 2957.0 Hz for
// nfb = 2990 (bin 637.9) and 4874.2 Hz however high nfb is.  Each edge is
// probed 2.3 Hz (half a bin) to either side, with the audio at the usual
// level and at full-scale units (the same samples over 32768): the edges
// must not depend on the level, though the spectrum outside the band is
// then far below the normalised one inside it.
TEST(Ft4Decode, BandEdgesOfTheCandidateSearch) {
  const struct {
    int nfa, nfb;
    float f;
    bool decoded;
  } cases[] = {
      {500, 3000, 475.0f, true},   {500, 3000, 470.4f, false},  {200, 2990, 2954.7f, true},
      {200, 2990, 2959.3f, false}, {200, 5000, 4872.2f, true},  {200, 5000, 4876.8f, false},
  };
  const std::uint64_t seed = 901;
  for (const float level : {1.0f, 1.0f / 32768.0f}) {
    for (const auto& k : cases) {
      load_period({sig(k.f, 0.1f, 0, "CQ K1ABC FN42")}, seed);
      for (int i = 1; i <= kNmax; ++i) ft4_mod1.dd4(i) *= level;
      request r;
      r.nfa = k.nfa;
      r.nfb = k.nfb;
      EXPECT_EQ(decode_dd4(r).size(), k.decoded ? 1u : 0u)
          << k.f << " Hz in " << k.nfa << ".." << k.nfb << " Hz, level " << level << ", seed " << seed;
    }
  }
}

TEST(Ft4Decode, BusyPeriodDecodesEverySignalAndNothingElse) {
  const std::uint64_t seed = 7;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  std::vector<synth_signal> sigs;
  const char* calls[] = {"K1ABC", "W9XYZ", "DL2ABC", "JA1XYZ", "VK3ABC", "G4ABC",
                         "F5XYZ", "PY2ABC", "OH1AB",  "SM5XY",  "EA3ABC", "ON4AB"};
  for (int k = 0; k < 12; ++k) {
    const std::string m = k % 3 == 0 ? std::string("CQ ") + calls[k] + " FN42"
                                     : std::string(calls[k]) + " " + calls[(k + 1) % 12] + " -1" + std::to_string(k % 10);
    sigs.push_back(sig(300.0f + 210.0f * k + 3.3f * k, -0.2f + 0.05f * k, -14.0f + k, m));
  }
  load_period(sigs, seed);
  const std::vector<line> lines = decode_dd4();
  for (const synth_signal& s : sigs) expect_decoded(lines, s);
  EXPECT_EQ(lines.size(), sigs.size());
  EXPECT_EQ(ft4_mod1.nft4decd, static_cast<int>(lines.size()));
}

TEST(Ft4Decode, WeakSignalUnderAStrongOneNeedsTheSecondRound) {
  const std::uint64_t seed = 21;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const synth_signal strong = sig(1000.0f, 0.0f, 5, "CQ K1ABC FN42");
  const synth_signal weak = sig(1040.0f, 0.25f, -8, "W9XYZ K1ABC -11");
  request r;
  r.depth = 1;  // one round, no subtraction
  load_period({strong, weak}, seed);
  std::vector<line> lines = decode_dd4(r);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, strong.message);

  r.depth = 3;
  load_period({strong, weak}, seed);
  lines = decode_dd4(r);
  ASSERT_EQ(lines.size(), 2u);
  expect_decoded(lines, strong);
  expect_decoded(lines, weak);
}

TEST(Ft4Decode, NoiseAloneGivesNothing) {
  for (std::uint64_t seed = 300; seed < 305; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    load_period({}, seed);
    EXPECT_TRUE(decode_dd4().empty());
    EXPECT_EQ(ft4_mod1.nft4decd, 0);
  }
  // A signal spoiled by one sample that is not a number: nothing, and no
  // hang or crash.
  load_period({sig(1500.0f, 0.1f, -5, "CQ K1ABC FN42")}, 305);
  ft4_mod1.dd4(40000) = std::nanf("");
  EXPECT_TRUE(decode_dd4().empty());
}

// Round 2 only after round 1 recorded something, round 3 only when round
// 2 recorded more.
TEST(Ft4Decode, LaterRoundsRunOnlyAfterARoundThatRecorded) {
  const struct {
    int iround, nrecorded, before_round2;
    bool runs;
  } cases[] = {
      {1, 0, 0, true}, {2, 0, 0, false}, {2, 1, 0, true},
      {3, 3, 3, false}, {3, 4, 3, true},
  };
  for (const auto& k : cases)
    EXPECT_EQ(ft4_round_runs(k.iround, k.nrecorded, k.before_round2), k.runs)
        << "round " << k.iround << ", " << k.nrecorded << " recorded, " << k.before_round2 << " before round 2";
}

// Noise for the first three quarters of the period, then silence (a
// receiver cut off mid-period).  The silent symbols carry nothing, so
// ordered statistics find codewords that pass the check sum more easily:
// without the two-unresolved-calls rule this period gives the line
// "<...> <...> R 531753 NI35S" at 1683 Hz and -20 dB.
TEST(Ft4Decode, NoiseCutOffBySilenceGivesNoLineOfTwoUnknownCalls) {
  const std::uint64_t seed = 162;
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  load_period({}, seed);
  for (int i = 3 * ft4::kNmax / 4 + 1; i <= ft4::kNmax; ++i) ft4_mod1.dd4(i) = 0.0f;
  request r;
  r.nfb = 4000;
  for (const line& l : decode_dd4(r)) ADD_FAILURE() << l.text << " at " << l.freq << " Hz, " << l.snr << " dB";
}

TEST(Ft4Decode, OnlyTheDeeperSettingsSubtract) {
  const std::uint64_t seed = 31;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const struct {
    int depth;
    bool changed;
  } cases[] = {{1, false}, {2, true}, {0, true}};
  for (const auto& k : cases) {
    load_period({sig(1500.0f, 0.1f, -5, "CQ K1ABC FN42")}, seed);
    const auto before = ft4_mod1.dd4;
    request r;
    r.depth = k.depth;
    ASSERT_EQ(decode_dd4(r).size(), 1u) << "depth " << k.depth;
    bool changed = false;
    for (int i = 1; i <= kNmax; ++i) changed = changed || ft4_mod1.dd4(i) != before(i);
    EXPECT_EQ(changed, k.changed) << "depth " << k.depth;
  }
}

TEST(Ft4Decode, FilterWindowEdgesAreInclusive) {
  const std::uint64_t seed = 41;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const synth_signal s = sig(1500.0f, 0.1f, -5, "CQ K1ABC FN42");
  load_period({s}, seed);
  candidates c;
  c.fill(0.0f);
  int ncand = 0;
  getcandidates4(200.0f, 3000.0f, 1.2f, 1500, 100, c, ncand);
  ASSERT_GE(ncand, 1);
  const int f0 = nint(c(1, 1));
  const struct {
    int lo, hi;
    std::size_t nlines;
  } cases[] = {{f0, f0 + 50, 1}, {f0 - 50, f0, 1}, {f0 + 1, f0 + 50, 0}, {f0 - 50, f0 - 1, 0}};
  for (const auto& k : cases) {
    load_period({s}, seed);
    request r;
    r.lfilter = true;
    r.nfafilt = k.lo;
    r.nfbfilt = k.hi;
    EXPECT_EQ(decode_dd4(r).size(), k.nlines) << k.lo << ".." << k.hi;
  }
}

TEST(Ft4Decode, OwnCallIsCutAtANul) {
  ft8_mod1.mycall = std::string_view("K1ABC\0XYZ", 9);
  ft8_mod1.hiscall = "W9XYZ";
  load_period({}, 1, false);
  decode_dd4();
  EXPECT_EQ(ft8_mod1.mycall, fstr<12>("K1ABC"));
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

using namespace ft4test;

// The partner's reply below the plain threshold: with the own and
// partner's call known, the passes that fix them find it; far from the
// QSO frequency, or with the partner a-priori off, they do not run.
TEST(Ft4Decode, PartnerReplyBelowThePlainThresholdNeedsTheApPasses) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  const synth_signal s = sig(1500.0f, 0.1f, -19.5f, "K1ABC W9XYZ RR73");
  struct c {
    int nfqso;
    bool lhintoff;
    const char* what;
  } cases[] = {{1500, false, "a priori"}, {1500, true, "partner a priori off"}, {1560, false, "60 Hz away"}};
  int found[3] = {0, 0, 0};
  for (std::uint64_t seed = 500; seed < 506; ++seed) {
    for (int i = 0; i < 3; ++i) {
      load_period({s}, seed);
      request r;
      r.nqsoprogress = 3;
      r.nfqso = cases[i].nfqso;
      r.lhintoff = cases[i].lhintoff;
      found[i] += find_line(decode_dd4(r), s.message) != nullptr;
    }
  }
  std::printf("seeds 500..505 at %.1f dB: %d, %d, %d of 6\n", s.snr_db, found[0], found[1], found[2]);
  EXPECT_GE(found[0], 4) << cases[0].what;
  EXPECT_LE(found[1], 1) << cases[1].what;
  EXPECT_LE(found[2], 1) << cases[2].what;
}

// Three characters make a call: a partner (or own) call of three
// characters gets the passes that fix the partner's call and RR73, like
// any longer call, and the weak RR73 is found in most periods.  A partner
// of two characters is no call; with it the same reply stays below the
// plain threshold.
TEST(Ft4Decode, ThreeCharacterCallsGetThePartnerApPasses) {
  const struct {
    const char* mycall;
    const char* hiscall;
    const char* message;
    bool ap;  // the partner passes run
  } cases[] = {
      {"K1ABC", "W9X", "K1ABC W9X RR73", true},
      {"K1A", "W9X", "K1A W9X RR73", true},
      {"K1ABC", "W9", "K1ABC W9X RR73", false},
  };
  for (const auto& k : cases) {
    int found = 0;
    for (std::uint64_t seed = 500; seed < 508; ++seed) {
      ft8_mod1.mycall = k.mycall;
      ft8_mod1.hiscall = k.hiscall;
      load_period({sig(1500.0f, 0.1f, -19.0f, k.message)}, seed);
      request r;
      r.nqsoprogress = 3;
      found += find_line(decode_dd4(r), k.message) != nullptr;
    }
    std::printf("seeds 500..507, %s / %s at -19 dB: %d of 8\n", k.mycall, k.hiscall, found);
    if (k.ap) {
      EXPECT_GE(found, 5) << k.mycall << " / " << k.hiscall;
    } else {
      EXPECT_LE(found, 1) << k.mycall << " / " << k.hiscall;
    }
  }
}

}  // namespace
}  // namespace zv
