// The rules the JT9-family drivers share, entered where they live: the sync
// gates of each kind of candidate, the conditions under which hints are
// tried (reach around the QSO frequency and start, SNR limits, transmit
// mode, the switches), the two duplicate windows, the partner rule of the
// hint step, the remembered report, the quality mark and the hint chain by
// the message last sent.  The chain results come from a real synthesised
// signal; the gates are probed by moving one measured value at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/packjt.h"
#include "jt9/jt9_driver.h"
#include "jt9/jt9_frame.h"
#include "jt9/jt9_hints.h"
#include "jt9/jt9_search.h"
#include "jt9_test_util.h"
#include "state/prog_args.h"

namespace zv {
namespace {

using jt9::candidate_kind;
using jt9::chain_out;
using jt9::decode9_out;
using jt9::hint_settings;

// Driver rules are probed by direct calls with prepared inputs, not by decoding whole intervals.
// The gate and duplicate tests copy one real chain result and overwrite its measured values, so
// the soft bits and tones stay good and a refusal comes from the rule under test. The hint member
// tests skip the chain: they encode a message to tones and build ideal spectra from them. Tests
// that reach the call list must create its directory first, because the list is read once per
// process.
constexpr int kNfqso = 1500;

// The chain's result for one signal at the QSO frequency, alone in noise.
chain_out chain_of(const char* message, float snr_db, std::uint64_t seed) {
  std::printf("interval seed %llu\n", static_cast<unsigned long long>(seed));
  jt9::test::load_interval({{static_cast<float>(kNfqso), 0.2f, snr_db, message}}, false, seed);
  chain_out o;
  bool newdat = true;
  // The interval loaded above is shared state that softsym9s reads, so the load has to come first.
  // newdat starts true because the audio has just been replaced.
  jt9::softsym9s(78000, newdat, static_cast<float>(kNfqso), false, 0.0f, o);
  return o;
}

// The two leading flags are lhint on and lhintoff off, so hints are allowed unless a test changes
// them. The default nlasttx of 1 is the state in which a plain report from the partner is
// expected, which matches the message of strong_report.
hint_settings partner(int nlasttx = 1) {
  return hint_settings{true, false, nlasttx, fstr<6>("K1ABC"), fstr<6>("W9XYZ"), fstr<4>("EN37")};
}

// A strong signal: Fano decodes it, and its tones stand out for the hints.
const chain_out& strong_report() {
  // The static local runs the chain on first use and keeps the result for later tests, which
  // therefore do not depend on their order. It is const, so a test that moves a value takes its
  // own copy.
  static const chain_out o = chain_of("K1ABC W9XYZ -17", -12.0f, 3101);
  return o;
}

TEST(Jt9DriverRules, SyncGatesOfEachKindOfCandidate) {
  // Hints off: only Fano can give a message, so a message means Fano ran.
  hint_settings hs = partner();
  hs.lhint = false;
  // The peak gate works on (syncpk + 1) / 4: 3.0 gives exactly 1 and passes a general candidate,
  // while 2.99 gives 0.9975 and fails. In the rows just below a gate the other value is well clear
  // of its own limit, so the refusal can be traced to one gate.
  const struct {
    const char* what;
    candidate_kind kind;
    float syncpk, synchk;
    bool decoded;
  } cases[] = {
      {"general, clear sync", candidate_kind::general, 3.0f, 1.5f, true},
      {"general, peak just below (x+1)/4 = 1", candidate_kind::general, 2.99f, 5.0f, false},
      {"general, check just below 1.5", candidate_kind::general, 9.0f, 1.49f, false},
      {"near the QSO frequency, fair sync", candidate_kind::near_qso, 1.0f, 1.0f, true},
      {"near the QSO frequency, peak just below (x+1)/4 = 0.5", candidate_kind::near_qso, 0.99f, 5.0f, false},
      {"near the QSO frequency, check just below 1", candidate_kind::near_qso, 9.0f, 0.99f, false},
      {"the hint step never runs Fano", candidate_kind::hint, 9.0f, 9.0f, false},
  };
  for (const auto& c : cases) {
    chain_out o = strong_report();
    o.syncpk = c.syncpk;
    o.synchk = c.synchk;
    const int bin = jt9::qso_bin(kNfqso, jt9::kDf9);
    // An empty book holds nothing to repeat, so the duplicate rule cannot be the cause of an
    // unreported candidate here.
    const jt9::call_book book(jt9::kNbins9);
    decode9_out r;
    const bool reported =
        jt9::decode9_candidate(o, c.kind, 200000, hs, kNfqso, 9, false, bin, bin, book, r);
    EXPECT_EQ(reported, c.decoded) << c.what;
    if (c.decoded) {
      EXPECT_EQ(r.msg.trimmed(), "K1ABC W9XYZ -17") << c.what;
      EXPECT_FALSE(r.lhinted) << c.what;
    }
  }
}

TEST(Jt9DriverRules, WhenHintsAreTried) {
  // One row of the hint conditions. dfsig is an offset in Hz from kNfqso, not an absolute
  // frequency; dtsig and snrest replace the measured values; hinted is the expected outcome.
  struct variant {
    const char* what;
    float dfsig, dtsig, snrest;
    bool ldtgiven;
    int nmodetx;
    bool lhint, lhintoff;
    int nlasttx;
    bool hinted;
  };
  // The first row meets the conditions and the others probe one rule at a time. The limits are
  // exclusive: less than 2 Hz either side, a start between -0.5 and 1.5 s, and an SNR estimate
  // below -24 dB. An imposed time raises that last limit to 28 dB, so 27.9 dB still tries hints
  // although it is far above -24 dB.
  const variant cases[] = {
      {"at the QSO frequency, weak", 0.0f, 0.2f, -25.0f, false, 9, true, false, 1, true},
      {"SNR estimate -24 dB", 0.0f, 0.2f, -24.0f, false, 9, true, false, 1, false},
      {"SNR estimate just below -24 dB", 0.0f, 0.2f, -24.01f, false, 9, true, false, 1, true},
      {"time imposed: 27.9 dB still tries", 0.0f, 0.2f, 27.9f, true, 9, true, false, 1, true},
      {"time imposed: 28 dB does not", 0.0f, 0.2f, 28.0f, true, 9, true, false, 1, false},
      {"1.99 Hz above", 1.99f, 0.2f, -25.0f, false, 9, true, false, 1, true},
      {"2 Hz above", 2.0f, 0.2f, -25.0f, false, 9, true, false, 1, false},
      {"1.99 Hz below", -1.99f, 0.2f, -25.0f, false, 9, true, false, 1, true},
      {"2 Hz below", -2.0f, 0.2f, -25.0f, false, 9, true, false, 1, false},
      {"starting at -0.49 s", 0.0f, -0.49f, -25.0f, false, 9, true, false, 1, true},
      {"starting at -0.5 s", 0.0f, -0.5f, -25.0f, false, 9, true, false, 1, false},
      {"starting at 1.49 s", 0.0f, 1.49f, -25.0f, false, 9, true, false, 1, true},
      {"starting at 1.5 s", 0.0f, 1.5f, -25.0f, false, 9, true, false, 1, false},
      {"JT65 is the transmit mode", 0.0f, 0.2f, -25.0f, false, 65, true, false, 1, false},
      {"hints not asked for", 0.0f, 0.2f, -25.0f, false, 9, false, false, 1, false},
      {"partner hints switched off", 0.0f, 0.2f, -25.0f, false, 9, true, true, 1, false},
      {"last sent: a sign-off, no report expected", 0.0f, 0.2f, -25.0f, false, 9, true, false, 4, false},
  };
  for (bool jt10 : {false, true}) {
    for (const variant& c : cases) {
      if (jt10 && c.nmodetx != 9) continue;  // JT10 has no transmit-mode rule
      SCOPED_TRACE(testing::Message() << (jt10 ? "JT10: " : "JT9: ") << c.what);
      // The tones still belong to the -12 dB signal whatever snrest is set to below, so a missing
      // hint means a condition refused it and not that the message was too weak to match.
      chain_out o = strong_report();
      o.fsig = static_cast<float>(kNfqso) + c.dfsig;
      o.dtsig = c.dtsig;
      o.snrest = c.snrest;
      hint_settings hs = partner(c.nlasttx);
      hs.lhint = c.lhint;
      hs.lhintoff = c.lhintoff;
      decode9_out r;
      if (jt10) {
        // decode10 does not take the QSO frequency; the reach test is made by hint_in_reach and
        // handed in. decode9_candidate below receives kNfqso and the transmit mode instead, which
        // is why the two branches differ.
        jt9::decode10(o, 0, hs, jt9::hint_in_reach(o, kNfqso), false, c.ldtgiven, r);
      } else {
        const int bin = jt9::qso_bin(kNfqso, jt9::kDf9);
        const jt9::call_book book(jt9::kNbins9);
        // The hint kind does not run Fano, so a message in r can come from nowhere but the hints.
        jt9::decode9_candidate(o, candidate_kind::hint, 0, hs, kNfqso, c.nmodetx, c.ldtgiven, bin,
                               bin, book, r);
      }
      EXPECT_EQ(r.lhinted, c.hinted);
      EXPECT_EQ(r.msg.trimmed(), c.hinted ? "K1ABC W9XYZ -17" : "");
      EXPECT_EQ(r.chint, c.hinted ? '*' : ' ');
    }
  }
}

TEST(Jt9DriverRules, DuplicateWindows) {
  const chain_out& o = strong_report();
  const hint_settings hs = partner();
  // A plain (Fano) result repeats an entry with all 22 characters equal
  // within 23 bins of the candidate's bin.
  {
    jt9::call_book book(jt9::kNbins9);
    book.remember(3000, fstr<22>("K1ABC W9XYZ -17"));
    book.remember(4000, fstr<22>("K1ABC W9XYZ -16"));
    // Against the entry at 3000, bin 3023 is 23 away and repeats, while 3024 is 24 away and is
    // new. Bin 3990 is just 10 from the entry at 4000, but that text ends in -16, so the full
    // comparison fails and the result is reported.
    const struct {
      int bin;
      bool repeat;
    } cases[] = {{3023, true}, {3024, false}, {2977, true}, {2976, false},
                 {3990, false}, {2049, false}};
    for (const auto& c : cases) {
      decode9_out r;
      const bool reported = jt9::decode9_candidate(o, candidate_kind::general, 200000, hs, kNfqso,
                                                   9, false, c.bin, 2049, book, r);
      EXPECT_EQ(reported, !c.repeat) << "bin " << c.bin;
      // The message is filled in even when the candidate is refused as a repeat. Callers must go
      // by the return value, not by whether the text is empty.
      EXPECT_EQ(r.msg.trimmed(), "K1ABC W9XYZ -17");
    }
  }
  // A hinted result repeats an entry with the first ten characters equal
  // within 103 bins of the QSO bin, wherever the candidate lay.
  {
    jt9::call_book book(jt9::kNbins9);
    // The stored report is -12 and the hinted one -17, yet both begin with the ten characters
    // "K1ABC W9XY", which is enough for a hinted repeat.
    book.remember(2049, fstr<22>("K1ABC W9XYZ -12"));
    chain_out weak = o;
    // Hints need an estimate below -24 dB when no time is imposed, so it is lowered here to make
    // sure the hint path is taken.
    weak.snrest = -26.0f;
    const struct {
      int nqsobin;
      bool repeat;
    } cases[] = {{2049, true}, {2152, true}, {2153, false}, {1946, true}, {1945, false}};
    // The candidate bin stays at 5000, far from the entry at 2049, while the QSO bin moves: 2152
    // and 1946 are 103 bins away and repeat, 2153 and 1945 are 104 away and do not.
    for (const auto& c : cases) {
      decode9_out r;
      const bool reported = jt9::decode9_candidate(weak, candidate_kind::hint, 0, hs, kNfqso, 9,
                                                   false, 5000, c.nqsobin, book, r);
      EXPECT_TRUE(r.lhinted);
      EXPECT_EQ(reported, !c.repeat) << "QSO bin " << c.nqsobin;
    }
  }
}

TEST(Jt9DriverRules, HintStepAimsAtTheRememberedPartner) {
  // To aim at the partner, the remembered message must have the partner's call as its second word,
  // lie less than 2 Hz from the QSO frequency and have a DT between -2.5 and 5 s, limits excluded.
  // Pass 1 ignores the memory even when the record fits.
  const struct {
    const char* what;
    int ipass;
    float freq, dt;
    const char* msg;
    const char* hiscall;
    bool at_partner;
  } cases[] = {
      {"pass 2, the partner's report", 2, 1501.5f, 0.7f, "K1ABC W9XYZ -17", "W9XYZ", true},
      {"pass 1 always decodes at the QSO frequency", 1, 1501.5f, 0.7f, "K1ABC W9XYZ -17", "W9XYZ", false},
      {"remembered 2 Hz away", 2, 1502.0f, 0.7f, "K1ABC W9XYZ -17", "W9XYZ", false},
      {"remembered 1.99 Hz below", 2, 1498.01f, 0.7f, "K1ABC W9XYZ -17", "W9XYZ", true},
      {"another caller", 2, 1501.5f, 0.7f, "K1ABC W9XYA -17", "W9XYZ", false},
      {"partner call of two characters", 2, 1501.5f, 0.7f, "K1ABC W9 -17", "W9", false},
      {"DT -2.49 s", 2, 1501.5f, -2.49f, "K1ABC W9XYZ -17", "W9XYZ", true},
      {"DT -2.5 s", 2, 1501.5f, -2.5f, "K1ABC W9XYZ -17", "W9XYZ", false},
      {"DT 4.99 s", 2, 1501.5f, 4.99f, "K1ABC W9XYZ -17", "W9XYZ", true},
      {"DT 5 s", 2, 1501.5f, 5.0f, "K1ABC W9XYZ -17", "W9XYZ", false},
      {"first word longer than six", 2, 1501.5f, 0.7f, "KA1ABCDE W9XYZ -17", "W9XYZ", false},
  };
  for (const auto& c : cases) {
    const jt9::rxfdec_t rxf{c.freq, c.dt, fstr<22>(c.msg)};
    const jt9::hint_target t = jt9::hint_step_target(c.ipass, kNfqso, rxf, fstr<12>(c.hiscall));
    EXPECT_EQ(t.ldtgiven, c.at_partner) << c.what;
    // When a condition fails, the target falls back to the QSO frequency with no time imposed, so
    // dtgiven is checked just for the partner rows.
    EXPECT_EQ(t.fcand, c.at_partner ? c.freq : static_cast<float>(kNfqso)) << c.what;
    if (c.at_partner) {
      EXPECT_EQ(t.dtgiven, c.dt) << c.what;
    }
  }
}

TEST(Jt9DriverRules, RememberedReportAndQualityMark) {
  // Only the first four characters of my call are compared: K1ABD shares K1AB with K1ABC and is
  // accepted, while K1AXC differs at the fourth and is not. The 2 Hz limit is exclusive on both
  // sides, and free text is not remembered even at the QSO frequency.
  const struct {
    const char* what;
    const char* msg;
    bool lfree;
    float fsig;
    bool remembered;
  } cases[] = {
      {"to me, 1.9 Hz above", "K1ABC W9XYZ -17", false, 1501.9f, true},
      {"to me, 2 Hz above", "K1ABC W9XYZ -17", false, 1502.0f, false},
      {"to me, 1.9 Hz below", "K1ABC W9XYZ -17", false, 1498.1f, true},
      {"to me, 2 Hz below", "K1ABC W9XYZ -17", false, 1498.0f, false},
      {"first four characters of my call", "K1ABD W9XYZ -17", false, 1500.0f, true},
      {"to another station", "K1AXC W9XYZ -17", false, 1500.0f, false},
      {"free text", "K1ABC W9XYZ -17", true, 1500.0f, false},
  };
  for (const auto& c : cases) {
    // The record starts with recognisable old values, so a refused report must leave text,
    // frequency and time untouched together, and an accepted one must replace all three.
    jt9::rxfdec_t rxf{1000.0f, 0.5f, fstr<22>("EARLIER")};
    decode9_out r;
    r.msg = c.msg;
    r.lfree = c.lfree;
    jt9::remember_report(rxf, r, c.fsig, 0.9f, kNfqso, fstr<12>("K1ABC"));
    EXPECT_EQ(rxf.msg.trimmed(), c.remembered ? c.msg : "EARLIER") << c.what;
    EXPECT_EQ(rxf.freq, c.remembered ? c.fsig : 1000.0f) << c.what;
    EXPECT_EQ(rxf.dt, c.remembered ? 0.9f : 0.5f) << c.what;
  }

  // A hint is marked '*' even 100 Hz away. For free text the distance decides: 2.9 Hz gives ','
  // and exactly 3 Hz gives '.'. A plain message gets a space.
  const struct {
    bool lhinted, lfree;
    float fcand;
    char mark;
  } marks[] = {{true, false, 1600.0f, '*'}, {false, true, 1502.9f, ','}, {false, true, 1497.1f, ','},
               {false, true, 1503.0f, '.'}, {false, true, 1497.0f, '.'}, {false, false, 1500.0f, ' '}};
  for (const auto& m : marks) {
    decode9_out r;
    r.lhinted = m.lhinted;
    r.lfree = m.lfree;
    EXPECT_EQ(jt9::quality_mark(r, m.fcand, kNfqso), m.mark) << m.fcand << " free " << m.lfree;
  }
}

// Spectra in which `text` stands out at `level` over a floor of 1.
void ideal_spectra(const std::string& text, float level, jt9::s3_t& s3, jt9::sym69_t& ibest,
                   jt9::sym69_t& i2nd) {
  int dat[12], itype = 0;
  // ASSERT_TRUE returns from the enclosing function and so needs it to return void; the results go
  // out through the reference parameters.
  ASSERT_TRUE(packmsg(fstr<22>(text), dat, itype)) << text;
  jt9::sym69_t sym;
  jt9::gray_symbols(dat, sym.data());
  s3.fill(1.0f);
  for (int m = 1; m <= 69; ++m) {
    // Tones count from 0 but the rows of s3 from 1, so tone 0 goes into row 1.
    s3(sym(m) + 1, m) = level;
    ibest(m) = sym(m);
    // The remaining tones tie at the floor, so the runner-up is the lowest tone that was not sent:
    // tone 0, or tone 1 when tone 0 itself was sent.
    i2nd(m) = sym(m) == 0 ? 1 : 0;
  }
}

// The call list of every test here (read once per process by each of the
// two call-list members): two stations.
struct call_list_dir {
  // The process id keeps test processes running side by side out of each other's directory. Both
  // tests that use this type write the same stations, so it does not matter which of them triggers
  // the single read.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zv-jt9-rules-" + std::to_string(::getpid()));
  call_list_dir() {
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before data_dir points a reader to it.
    std::ofstream(dir / "CALL3.TXT") << "G4ABC,IO91,,\nW9XYZ,EN37,,\n";
    prog_args.data_dir = dir.string();
  }
  ~call_list_dir() { std::filesystem::remove_all(dir); }
};

// Each member's own acceptance constant, on ideal spectra of the partner's
// message at rising levels L over a floor of 1.  The expected outcome is
// worked out here from the scheme: the sent message scores L; another list
// message sharing m of the 69 tones scores (mL + 69 - m) / (69L - m(L - 1));
// the margin is q = 100 (L - max(1.12 x runner-up, 0.35)).  Levels that
// land within reach of a threshold are not judged.
TEST(Jt9DriverRules, EachMemberUsesItsOwnAcceptanceConstant) {
  using member_fn = void (*)(const jt9::hint_input&, const fstr<6>&, const fstr<6>&,
                             const fstr<4>&, fstr<22>&, bool&, jt9::sym69_t&);
  // One hint member and its limits. The message at the front of list is the one put into the
  // spectra and the rest are its rivals. rule selects the margin and level limits further down,
  // and c is the value the product of margin and level must exceed.
  struct member {
    const char* name;
    member_fn run;
    std::vector<std::string> list;  // the sent message first
    int rule;                       // 0 sign-off / grid, 1 reports, 2 call list
    float c;
  };
  // Builds the 33 reports from 01 to 33 with the sent one moved to the front, since the scoring
  // below takes entry 0 as the sent message. Values under 10 get a leading zero.
  auto reports = [](const char* prefix, int sent) {
    std::vector<std::string> v{"K1ABC W9XYZ " + std::string(prefix) + (sent < 10 ? "0" : "") +
                               std::to_string(sent)};
    for (int k = 1; k <= 33; ++k)
      if (k != sent)
        v.push_back("K1ABC W9XYZ " + std::string(prefix) + (k < 10 ? "0" : "") + std::to_string(k));
    return v;
  };
  // Adds rivals from EN3 followed by `from` up to EN39: seven after the three sign-offs and nine
  // after the single grid message, so either list has ten entries. They count because tones they
  // share with the sent message raise the runner-up score.
  auto dummies = [](std::vector<std::string> v, int from) {
    for (int d = from; d <= 9; ++d) v.push_back("UF0XYZ W9XYZ EN3" + std::to_string(d));
    return v;
  };
  const std::vector<std::string> signoff =
      dummies({"K1ABC W9XYZ RR73", "K1ABC W9XYZ RRR", "K1ABC W9XYZ 73"}, 3);
  const std::vector<std::string> grid = dummies({"K1ABC W9XYZ EN37"}, 1);
// The members take different arguments: some have no grid, and the hintrxgrid pair has neither
// partner call nor grid. These wrappers drop the surplus ones. The lambdas capture nothing, which
// is what lets them convert to the plain member_fn pointer.
#define ZV_QSO(f) [](const jt9::hint_input& c, const fstr<6>& me, const fstr<6>& him, const fstr<4>&, \
                     fstr<22>& d, bool& h, jt9::sym69_t& s) { f(c, me, him, d, h, s); }
#define ZV_GRID(f) [](const jt9::hint_input& c, const fstr<6>& me, const fstr<6>& him, \
                      const fstr<4>& g, fstr<22>& d, bool& h, jt9::sym69_t& s) { f(c, me, him, g, d, h, s); }
#define ZV_RX(f) [](const jt9::hint_input& c, const fstr<6>& me, const fstr<6>&, const fstr<4>&, \
                    fstr<22>& d, bool& h, jt9::sym69_t& s) { f(c, me, d, h, s); }
  const std::vector<std::string> calls = {"K1ABC G4ABC IO91", "K1ABC W9XYZ EN37"};
  // Must exist before the hintrxgrid members run, as their first call reads the list, and it stays
  // in place until the test ends.
  const call_list_dir list;
  const member members[] = {
      {"hintdx739", ZV_QSO(jt9::hintdx739), signoff, 0, 13.3f},
      {"hintdx7310", ZV_QSO(jt9::hintdx7310), signoff, 0, 5.1f},
      {"hintdxgrid9", ZV_GRID(jt9::hintdxgrid9), grid, 0, 11.25f},
      {"hintdxgrid10", ZV_GRID(jt9::hintdxgrid10), grid, 0, 6.8f},
      {"hintdxr9", ZV_QSO(jt9::hintdxr9), reports("-", 14), 1, 10.15f},
      {"hintdxr10", ZV_QSO(jt9::hintdxr10), reports("-", 14), 1, 3.5f},
      {"hintdxrr9", ZV_QSO(jt9::hintdxrr9), reports("R-", 22), 1, 10.15f},
      {"hintdxrr10", ZV_QSO(jt9::hintdxrr10), reports("R-", 22), 1, 3.5f},
      {"hintrxgrid9", ZV_RX(jt9::hintrxgrid9), calls, 2, 11.65f},
      {"hintrxgrid10", ZV_RX(jt9::hintrxgrid10), calls, 2, 7.6f},
  };
#undef ZV_RX
#undef ZV_QSO
#undef ZV_GRID
  for (const member& mb : members) {
    SCOPED_TRACE(mb.name);
    // Tones each list message shares with the sent one.
    std::vector<jt9::sym69_t> syms;
    for (const std::string& t : mb.list) {
      int dat[12], itype = 0;
      ASSERT_TRUE(packmsg(fstr<22>(t), dat, itype)) << t;
      syms.emplace_back();
      jt9::gray_symbols(dat, syms.back().data());
    }
    // Counting both outcomes keeps the test from passing on a sweep whose levels were skipped or
    // all fell on one side.
    int judged_yes = 0, judged_no = 0;
    for (int step = 0; step <= 300; ++step) {
      const float L = 1.0f + 0.005f * static_cast<float>(step);
      double second = 0.0;
      for (std::size_t k = 1; k < syms.size(); ++k) {
        int m = 0;
        for (int j = 1; j <= 69; ++j) m += syms[k](j) == syms[0](j) ? 1 : 0;
        // With m = 23 shared tones and L = 2, the score is (46 + 46) / (138 - 23) = 0.8. The
        // margin is then q = 100 x (2 - 1.12 x 0.8) = 110.4. The score grows with m, so the
        // closest rival sets the margin.
        second = std::max(second, (m * L + 69.0 - m) / (69.0 * L - m * (L - 1.0)));
      }
      const double q = 100.0 * (L - std::max(1.12 * second, 0.35));
      const double qmin = mb.rule == 0 ? 8.0 : mb.rule == 1 ? 5.0 : 0.67;
      const double bmin = mb.rule == 0 ? 1.33 : mb.rule == 1 ? 0.736 : 0.75;
      const double product = (mb.rule == 2 ? q + 8.0 : q) * L;
      if (std::abs(q - qmin) < 0.5 || std::abs(L - bmin) < 0.01 || std::abs(product - mb.c) < 0.5)
        continue;
      // Either the margin or the level may open the gate, but the product must exceed c as well.
      // With q = 10 and L = 1.2 the product is 12: hintdx739 (13.3) refuses it, while hintdx7310
      // (5.1) accepts. For the call list q is first raised by 8.
      const bool expected = (q >= qmin || L >= bmin) && product > mb.c;
      jt9::s3_t s3;
      jt9::sym69_t ibest, i2nd, out{};
      ideal_spectra(mb.list[0], L, s3, ibest, i2nd);
      fstr<22> decoded;
      bool lhinted = false;
      mb.run(jt9::hint_input{ibest, i2nd, s3}, fstr<6>("K1ABC"), fstr<6>("W9XYZ"),
             fstr<4>("EN37"), decoded, lhinted, out);
      EXPECT_EQ(lhinted, expected) << "L " << L << " q " << q;
      (expected ? judged_yes : judged_no) += 1;
    }
    // Both sides of the member's threshold were seen.
    EXPECT_GT(judged_yes, 0);
    EXPECT_GT(judged_no, 0);
  }
}

TEST(Jt9DriverRules, HintChainByTheMessageLastSent) {
  // Needed by the rows with nlasttx 6, which expect a caller from the list.
  const call_list_dir dir;
  // The value last sent decides which replies are tried: 1 a report; 2 an R report or the
  // partner's grid; 3 a sign-off or a report; 4, 5 and 8 sign-offs; 6 a listed station calling me.
  // The rows for 0 and 7 expect no hint even for a message that another value accepts.
  const struct {
    int nlasttx;
    const char* sent;  // what the partner sends
    bool hinted;
  } cases[] = {
      {1, "K1ABC W9XYZ -17", true},   {1, "K1ABC W9XYZ R-17", false}, {1, "K1ABC W9XYZ RR73", false},
      {2, "K1ABC W9XYZ R-17", true},  {2, "K1ABC W9XYZ EN37", true},  {2, "G4ABC W1AW FN31", false},
      {3, "K1ABC W9XYZ RR73", true},  {3, "K1ABC W9XYZ -17", true},   {3, "K1ABC W9XYZ EN37", false},
      {4, "K1ABC W9XYZ 73", true},    {4, "K1ABC W9XYZ -17", false},  {5, "K1ABC W9XYZ RRR", true},
      {8, "K1ABC W9XYZ RR73", true},  {8, "K1ABC W9XYZ EN37", false}, {6, "K1ABC G4ABC IO91", true},
      {6, "G4ABC W1AW FN31", false},  {7, "K1ABC W9XYZ RR73", false}, {0, "K1ABC W9XYZ -17", false},
  };
  for (bool jt10 : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (jt10 ? "JT10 " : "JT9 ") << c.nlasttx << " " << c.sent);
      jt9::s3_t s3;
      jt9::sym69_t ibest, i2nd, out{};
      // A level of 4 is well above the top of the sweep in the previous test (2.5), so a refusal
      // means the message was not among those tried, not that it was too weak.
      ideal_spectra(c.sent, 4.0f, s3, ibest, i2nd);
      fstr<22> decoded("untouched");
      // Starting from the opposite of the expected result forces the chain to set the flag in both
      // outcomes; a value left untouched fails the check.
      bool lhinted = !c.hinted;
      jt9::run_hint_chain(partner(c.nlasttx), jt10, ibest, i2nd, s3, decoded, lhinted, out);
      EXPECT_EQ(lhinted, c.hinted);
      if (c.hinted) {
        EXPECT_EQ(decoded.trimmed(), c.sent);
      }
    }
  }
}

}  // namespace
}  // namespace zv
