// The gates and order of the hint stage, on candidates built from sent
// tones with a decode history set up by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "call3_test_dir.h"
#include "hint_spectra.h"
#include "fec/fec.h"
#include "jt65/jt65_hints.h"
#include "state/jt65_mod10.h"
#include "state/jt65_mod8.h"

namespace zv::jt65 {
namespace {

constexpr int kNow = 700;       // current interval
constexpr float kFreq = 1500;   // candidate frequency [Hz]

// An empty history at interval kNow, with the partner W9XYZ heard at the
// receive frequency two intervals ago, and the request of a weak
// candidate there.
hint_request partner_setup(const test::hint_candidate& c) {
  jt65_mod8 = jt65_mod8_t{};
  jt65_mod8.ninterval = kNow;
  jt65_mod8.freq = kFreq;
  jt65_mod8.rxfreq(1) = rxfreq_rec_t{kNow - 2, "00", "W9XYZ", kFreq, 0.1f};
  hint_request r;
  r.hint_on = true;
  r.hintedrxfreq = true;
  r.ldtwin = r.ldt05 = r.ldt1 = true;
  r.dtx = 0.1f;
  r.sync2 = 0.01f;
  r.mycall = "K9ABC";
  r.hiscall = "W9XYZ";
  r.hisgrid = "EN37";
  r.mrsym = c.mrsym;
  r.mr2sym = c.mr2sym;
  return r;
}

TEST(HintStage, GatesOfThePartnerStage) {
  // One listed station, whose CQ at the receive frequency is held to the
  // DT window; otherwise only the partner's messages can win.
  test::call3_dir dir;
  dir.write("G4XRT,IO91,\n");
  jt65_mod10.first = true;
  struct {
    const char* what;
    const char* sent;
    void (*tweak)(hint_request&);
    const char* want;  // blank: nothing
  } cases[] = {
      {"report after my roger-report", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 3; }, "K9ABC W9XYZ -15"},
      {"strong candidate: no hints", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 3; r.lstrong = true; }, ""},
      {"hints off", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 3; r.hint_on = false; }, ""},
      {"not at the receive frequency", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 3; r.hintedrxfreq = false; }, ""},
      {"last sent message 6: no report decoder", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 6; }, ""},
      {"record at another time", "K9ABC W9XYZ -15", [](hint_request& r) { r.nlasttx = 3; r.dtx = 0.5f; }, ""},
      {"roger-report after my report", "K9ABC W9XYZ R-09", [](hint_request& r) { r.nlasttx = 2; }, "K9ABC W9XYZ R-09"},
      {"sign-off after my RRR", "K9ABC W9XYZ 73", [](hint_request& r) { r.nlasttx = 4; }, "K9ABC W9XYZ 73"},
      {"partner's CQ after my 73", "CQ W9XYZ EN37", [](hint_request& r) { r.nlasttx = 5; }, "CQ W9XYZ EN37"},
      {"partner's CQ outside the DT window", "CQ W9XYZ EN37", [](hint_request& r) { r.nlasttx = 1; r.ldtwin = false; }, "CQ W9XYZ EN37"},
      // Both listed-CQ rows sit beyond -0.5..1.0 s, where the wide lists
      // do not look, so only the receive-frequency list can find them.
      {"listed station's CQ inside the DT window", "CQ G4XRT IO91", [](hint_request& r) { r.nlasttx = 1; r.ldt05 = false; }, "CQ G4XRT IO91"},
      {"listed station's CQ outside the DT window", "CQ G4XRT IO91",
       [](hint_request& r) { r.nlasttx = 1; r.ldt05 = false; r.ldtwin = false; }, ""},
      {"no partner's CQ after my report", "CQ W9XYZ EN37", [](hint_request& r) { r.nlasttx = 2; }, ""},
      {"partner hints off: CQ only after a frequency change", "CQ W9XYZ EN37",
       [](hint_request& r) { r.nlasttx = 5; r.nstophint = true; }, ""},
      {"partner hints off, frequency changed", "CQ W9XYZ EN37",
       [](hint_request& r) { r.nlasttx = 5; r.nstophint = true; jt65_mod8.rxfchg.changed = 1; }, "CQ W9XYZ EN37"},
      {"partner hints off: no report", "K9ABC W9XYZ -15",
       [](hint_request& r) { r.nlasttx = 3; r.nstophint = true; jt65_mod8.rxfchg.changed = 1; }, ""},
  };
  const unsigned seed = 91;
  for (const auto& t : cases) {
    const test::hint_candidate c = test::make_candidate(t.sent, 2.5f, seed);
    hint_request r = partner_setup(c);
    t.tweak(r);
    fstr<22> decoded = "untouched";
    const bool got = hint_stage(r, decoded);
    EXPECT_EQ(got, *t.want != '\0') << t.what << " seed " << seed;
    EXPECT_EQ(decoded, got ? t.want : "untouched") << t.what;
  }
}

TEST(HintStage, HistoryAndWideListsComeFirst) {
  test::call3_dir dir;
  dir.write("G4XRT,IO91,\nK1JRW,FN42,\n");
  jt65_mod10.first = true;
  const unsigned seed = 93;

  // A CQ heard two intervals ago repeats away from the receive frequency.
  const test::hint_candidate cq = test::make_candidate("CQ DX N0QQ EM48", 2.5f, seed);
  hint_request r = partner_setup(cq);
  r.hintedrxfreq = false;
  jt65_mod8.dynhintcq(3) = dynhintcq_rec_t{kNow - 2, "DX", "N0QQ", "EM48", kFreq + 2.0f, 0.2f};
  fstr<22> decoded;
  EXPECT_TRUE(hint_stage(r, decoded)) << "seed " << seed;
  EXPECT_EQ(decoded, "CQ DX N0QQ EM48");
  jt65_mod8.dynhintcq(3).freq = kFreq + 3.0f;  // 3 Hz away is too far
  EXPECT_FALSE(hint_stage(r, decoded));

  // A listed station's CQ anywhere, unless its sync is implausibly weak,
  // its time too far out, or a strong decode sits on its frequency.
  const test::hint_candidate listed = test::make_candidate("CQ G4XRT IO91", 2.5f, seed);
  struct {
    const char* what;
    void (*tweak)(hint_request&);
    bool want;
  } cases[] = {
      {"plain", [](hint_request&) {}, true},
      {"weak sync", [](hint_request& q) { q.sync2 = 0.002f; }, false},
      {"time out of range", [](hint_request& q) { q.ldt05 = false; }, false},
      {"beside a strong decode", [](hint_request&) { jt65_mod8.maxsync2 = 2.5f; jt65_mod8.maxsync2freq = kFreq + 1.0f; }, false},
      {"repeats a strong decode", [](hint_request& q) { q.lstrongdup = true; }, false},
  };
  for (const auto& t : cases) {
    r = partner_setup(listed);
    r.hintedrxfreq = false;
    t.tweak(r);
    decoded = "untouched";
    EXPECT_EQ(hint_stage(r, decoded), t.want) << t.what << " seed " << seed;
    if (t.want) {
      EXPECT_EQ(decoded, "CQ G4XRT IO91") << t.what;
    }
  }

  // The exchange history: a report to AA1AAA two intervals ago; the
  // sender's sign-off now.
  const test::hint_candidate signoff = test::make_candidate("AA1AAA ZZ1ZZZ RR73", 2.5f, seed);
  r = partner_setup(signoff);
  r.hintedrxfreq = false;
  jt65_mod8.dynhint(5) = dynhint_rec_t{kNow - 2, "AA1AAA", "ZZ1ZZZ", "HQ01", 2, kFreq, 0.1f};
  EXPECT_TRUE(hint_stage(r, decoded)) << "seed " << seed;
  EXPECT_EQ(decoded, "AA1AAA ZZ1ZZZ RR73");
  jt65_mod8.ninterval = 0;  // no interval counted yet: no history offered
  jt65_mod8.dynhint(5).ninterval = -2;
  EXPECT_FALSE(hint_stage(r, decoded));
}

// A candidate holding several messages, each with its own signal power.
test::hint_candidate mixed_candidate(std::initializer_list<std::pair<const char*, float>> sent,
                                     unsigned seed) {
  test::make_candidate(static_cast<const int*>(nullptr), 0.0f, seed);  // noise in s3
  for (const auto& [message, signal] : sent) {
    int tones[63];
    test::sent_tones(message, tones);
    for (int j = 1; j <= 63; ++j) jt65_mod2.s3(tones[j - 1] + 1, j) += signal;
  }
  test::hint_candidate c;
  int prob[63], prob2[63];
  demod64a(c.mrsym, prob, c.mr2sym, prob2);
  return c;
}

// At the receive frequency, while the partner's report is expected there,
// a CQ that the history decoder accepts competes with the partner's list.
// When that list fits the candidate better but its own rule refuses it
// (here two reports of his fit equally well), nothing is shown: the
// better fit says the CQ is not what was sent, and the partner's list
// could not say what was.
TEST(HintStage, PartnersBetterFitOverrulesAnEarlierHint) {
  test::call3_dir dir;
  const unsigned seed = 95;
  struct {
    const char* what;
    std::initializer_list<std::pair<const char*, float>> sent;
    const char* want;  // blank: nothing
  } cases[] = {
      {"the CQ alone", {{"CQ DX N0QQ EM48", 2.5f}}, "CQ DX N0QQ EM48"},
      {"the partner's report fits better", {{"CQ DX N0QQ EM48", 1.0f}, {"K9ABC W9XYZ -15", 2.5f}},
       "K9ABC W9XYZ -15"},
      {"two reports fit better, neither accepted",
       {{"CQ DX N0QQ EM48", 1.0f}, {"K9ABC W9XYZ -15", 2.5f}, {"K9ABC W9XYZ -16", 2.5f}}, ""},
  };
  for (const auto& t : cases) {
    const test::hint_candidate c = mixed_candidate(t.sent, seed);
    hint_request r = partner_setup(c);
    r.nlasttx = 3;  // my roger-report went out: his report is expected
    jt65_mod8.dynhintcq(3) = dynhintcq_rec_t{kNow - 2, "DX", "N0QQ", "EM48", kFreq, 0.1f};
    fstr<22> decoded = "untouched";
    const bool got = hint_stage(r, decoded);
    EXPECT_EQ(got, *t.want != '\0') << t.what << " seed " << seed;
    EXPECT_EQ(decoded, got ? t.want : "untouched") << t.what;
  }
}

}  // namespace
}  // namespace zv::jt65
