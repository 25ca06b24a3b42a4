// Acceptance of FT4 decodes: what is reported, hidden, flagged, counted,
// recorded as a duplicate or as a pending special message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codec/packjt77.h"
#include "ft4/ft4_accept.h"
#include "ft4_test_util.h"
#include "../validate/validate_fixture.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

// The decode a pass would deliver for a packed text.
pass_decode decode_of(const std::string& text, int iaptype = 0) {
  pass_decode d;
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>(text), i3, n3, c77, 0);
  for (int i = 1; i <= 77; ++i) d.bits(i) = static_cast<std::int8_t>(c77(i) - '0');
  d.n3 = 4 * d.bits(72) + 2 * d.bits(73) + d.bits(74);
  d.i3 = 4 * d.bits(75) + 2 * d.bits(76) + d.bits(77);
  d.nbit71 = d.bits(71);
  d.iaptype = iaptype;
  unpack77(c77, 1, d.message, d.success, 25, -128);
  return d;
}

class Ft4Accept : public ::testing::Test {
 protected:
  void SetUp() override {
    init_shared();
    ft4_mod1.nft4decd = 0;
    ft4_mod1.lhidetest = false;
    ft4_mod1.lhidetelemetry = false;
    ft8_mod1.sumxdtt(1) = 0.0f;
    ft8_mod1.mycall = "K1ABC";
    for (int j = 1; j <= 12; ++j) ft8_mod1.nfspecial(j) = -1;
  }
  // An acceptance of one decoder call, the candidate at f1 [Hz], start
  // sample 333 (dt 0.0 s) and SNR -10 dB.
  ft4_acceptance make(float f1 = 1000.0f, int nfqso = 1500) {
    ft4_acceptance a(dec_, nfqso, 30, false);
    a.set_candidate(std::pow(10.0f, (-10.0f + 14.8f) / 10.0f), f1, 333);
    return a;
  }
  collecting_decoder dec_;
};

TEST_F(Ft4Accept, ReportsOnceWithStrengthTimeAndFrequency) {
  dec_.callback = collecting_decoder::collect;
  ft4_acceptance a = make(1234.7f);
  const pass_decode d = decode_of("K1ABC W9XYZ -12");
  EXPECT_EQ(a.accept(d), pass_verdict::finished);
  EXPECT_EQ(a.accept(d), pass_verdict::finished);  // the duplicate ends the candidate too
  ASSERT_EQ(dec_.lines.size(), 1u);
  EXPECT_EQ(dec_.lines[0].text, "K1ABC W9XYZ -12");
  EXPECT_EQ(dec_.lines[0].snr, -10);
  EXPECT_NEAR(dec_.lines[0].dt, 333 / 666.67f - 0.5f, 1e-6f);
  EXPECT_EQ(dec_.lines[0].freq, 1234.7f);
  EXPECT_EQ(dec_.lines[0].flag, ' ');
  EXPECT_EQ(ft4_mod1.nft4decd, 1);
  EXPECT_EQ(a.nrecorded(), 1);
  EXPECT_NEAR(ft8_mod1.sumxdtt(1), 333 / 666.67f - 0.5f, 1e-6f);
}

TEST_F(Ft4Accept, BlankAndUnpackFailuresAreNeverReported) {
  dec_.callback = collecting_decoder::collect;
  ft4_acceptance a = make();
  pass_decode blank = decode_of("K1ABC W9XYZ -12");
  blank.message.blank();
  pass_decode failed = decode_of("K1ABC W9XYZ -12");
  failed.success = false;  // text left behind by a failed unpack
  EXPECT_EQ(a.accept(blank), pass_verdict::rejected);
  EXPECT_EQ(a.accept(failed), pass_verdict::rejected);
  EXPECT_TRUE(dec_.lines.empty());
  EXPECT_EQ(a.nrecorded(), 0);
  EXPECT_EQ(ft4_mod1.nft4decd, 0);
}

TEST_F(Ft4Accept, StrengthFloorAndFreeTextFlagByDistanceFromQsoFrequency) {
  dec_.callback = collecting_decoder::collect;
  struct c {
    float f1;
    float snrlin;
    const char* text;
    char flag;
    int snr;
  } cases[] = {
      {1510.0f, 0.0f, "TNX BOB 73 GL", ',', -21},     // 10 Hz off: near
      {1489.6f, -0.5f, "TNX BOB 73 GL", ',', -21},    // rounds to 1490
      {1511.0f, 1e-4f, "TNX BOB 73 GL", '.', -21},    // 11 Hz off; -54.8 dB clamped
      {1500.0f, 100.0f, "K1ABC W9XYZ R-05", ' ', 5},  // not free text
  };
  for (const c& k : cases) {
    ft4_acceptance a(dec_, 1500, 0, false);
    a.set_candidate(k.snrlin, k.f1, 333);
    dec_.lines.clear();
    a.accept(decode_of(k.text));
    ASSERT_EQ(dec_.lines.size(), 1u) << k.text;
    EXPECT_EQ(dec_.lines[0].flag, k.flag) << k.f1;
    EXPECT_EQ(dec_.lines[0].snr, k.snr) << k.f1;
  }
}

TEST_F(Ft4Accept, HiddenMessagesAreCountedAndRecordedButNotShown) {
  dec_.callback = collecting_decoder::collect;
  struct c {
    bool lhidetest, lhidetelemetry;
    const char* mycall;
    const char* text;
    bool shown;
  } cases[] = {
      {false, true, "K1ABC", "123456789ABCDEF012", false},  // telemetry
      {false, false, "K1ABC", "123456789ABCDEF012", true},
      {true, false, "K1ABC", "CQ TEST K1ABC FN42", false},
      {true, false, "K1ABC", "CQ RU K1ABC FN42", false},
      {true, false, "K1ABC", "CQ FD K1ABC FN42", false},
      {true, false, "K1ABC", "TNX BOB 73 GL", true},         // shown as "CQ TESTING" below
      {true, false, "K1ABC", "K1ABC W9XYZ 6A WI", true},     // contest exchange to me
      {true, false, "W9XYZ", "K1ABC W9XYZ 6A WI", false},    // to someone else
      {true, false, "K1", "K1ABC W9XYZ 6A WI", false},       // own call too short
      {true, false, "K1ABC", "K1ABC W9XYZ 579 MA", true},    // RTTY exchange to me
      {true, false, "W9XYZ", "K1ABC W9XYZ 579 MA", false},
      {false, false, "W9XYZ", "K1ABC W9XYZ 579 MA", true},
  };
  for (const c& k : cases) {
    ft4_mod1.lhidetest = k.lhidetest;
    ft4_mod1.lhidetelemetry = k.lhidetelemetry;
    ft8_mod1.mycall = k.mycall;
    ft4_mod1.nft4decd = 0;
    dec_.lines.clear();
    ft4_acceptance a = make();
    pass_decode d = decode_of(k.text);
    ASSERT_TRUE(d.success) << k.text;
    // CQ, a blank and a longer word that starts with TEST: not a test CQ.
    if (d.message == fstr<37>("TNX BOB 73 GL")) d.message = "CQ TESTING";
    EXPECT_EQ(a.accept(d), pass_verdict::finished) << k.text;
    EXPECT_EQ(dec_.lines.size(), k.shown ? 1u : 0u) << k.text << " / " << k.mycall;
    EXPECT_EQ(ft4_mod1.nft4decd, 1) << k.text;
    EXPECT_EQ(a.nrecorded(), 1) << k.text;
  }
}

TEST_F(Ft4Accept, DxpeditionMessageGivesTwoLinesAndAPendingSpecial) {
  dec_.callback = collecting_decoder::collect;
  const pass_decode d = decode_of("K1ABC RR73; W9XYZ <KH1/KH7Z> -08");
  ASSERT_EQ(d.i3, 0);
  ASSERT_EQ(d.n3, 1);
  ft4_acceptance a = make(1602.9f);
  EXPECT_EQ(a.accept(d), pass_verdict::finished);
  ASSERT_EQ(dec_.lines.size(), 2u);
  EXPECT_EQ(dec_.lines[0].text, "K1ABC <...> RR73");
  EXPECT_EQ(dec_.lines[1].text, "W9XYZ <...> -08");
  EXPECT_EQ(dec_.lines[0].flag, '1');
  EXPECT_EQ(dec_.lines[1].flag, '1');
  EXPECT_EQ(ft4_mod1.nft4decd, 1);
  // The unresolved sender waits with its hash, read from the payload as
  // sent (the subtraction scrambles only a copy).
  EXPECT_EQ(ft8_mod1.nfspecial(1), 1602);
  EXPECT_EQ(ft8_mod1.n10special(1), ihashcall("KH1/KH7Z", 10));
  EXPECT_EQ(ft8_mod1.nispecial(1), 0);  // period starting at second 30
  EXPECT_EQ(ft8_mod1.nfspecial(2), -1);

  // One within 2 Hz already waits: nothing new.
  ft4_acceptance b = make(1604.2f);
  b.accept(decode_of("K1ABC RR73; W9XYZ <KH1/KH7Z> -08"));
  EXPECT_EQ(ft8_mod1.nfspecial(2), -1);
}

TEST_F(Ft4Accept, SubtractedSignalPayloadStaysUnscrambled) {
  dec_.callback = collecting_decoder::collect;
  load_period({sig(1602.0f, 0.0f, 0, "K1ABC RR73; W9XYZ <KH1/KH7Z> -08")}, 5, false);
  const double before = [] {
    double e = 0;
    for (float v : ft4_mod1.dd4) e += static_cast<double>(v) * v;
    return e;
  }();
  ft4_acceptance a(dec_, 1500, 0, true);
  a.set_candidate(10.0f, 1602.0f, 333);
  a.accept(decode_of("K1ABC RR73; W9XYZ <KH1/KH7Z> -08"));
  double after = 0;
  for (float v : ft4_mod1.dd4) after += static_cast<double>(v) * v;
  EXPECT_LT(after, 0.01 * before);
  EXPECT_EQ(ft8_mod1.n10special(1), ihashcall("KH1/KH7Z", 10));
}

TEST_F(Ft4Accept, FullListStillReportsEveryNewMessageOnce) {
  dec_.callback = collecting_decoder::collect;
  const int n = kNdecodes + 20;
  ft4_acceptance b = make();
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) {
    const char grid[5] = {static_cast<char>('A' + i % 18), static_cast<char>('A' + i / 18), '4', '2', 0};
    texts.push_back("K1ABC W9XYZ " + std::string(grid));
  }
  for (const auto& t : texts) EXPECT_EQ(b.accept(decode_of(t)), pass_verdict::finished);
  for (const auto& t : texts) EXPECT_EQ(b.accept(decode_of(t)), pass_verdict::finished);
  EXPECT_EQ(dec_.lines.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(b.nrecorded(), n);
}

// The plausibility checks, with a small call list and a rejection log of
// their own: which decodes they refuse, and when they do not look.
class Ft4AcceptChecks : public test::log_fixture {
 protected:
  // Accepts the text as decoded by a pass of a-priori type iaptype from a
  // candidate whose strength gives xsnr [dB]; true when it was reported.
  bool reported(const std::string& text, int iaptype, float xsnr, ft4_acceptance& a,
                const pass_decode* given = nullptr) {
    const pass_decode d = given ? *given : decode_of(text, iaptype);
    EXPECT_TRUE(d.success) << text;
    a.set_candidate(std::pow(10.0f, (xsnr + 14.8f) / 10.0f), 1000.0f, 333);
    const std::size_t before = dec_.lines.size();
    const pass_verdict v = a.accept(d);
    const bool shown = dec_.lines.size() > before;
    EXPECT_EQ(v == pass_verdict::finished, shown) << text;  // nothing here is hidden
    return shown;
  }
  void SetUp() override {
    log_fixture::SetUp();
    ft4_mod1.lhidetest = false;
    ft4_mod1.lhidetelemetry = false;
    dec_.callback = collecting_decoder::collect;
  }
  collecting_decoder dec_;
};

// A contest exchange "TU; ..." whose last three payload bits read 3 or 4.
pass_decode tu_exchange(const std::string& calls, int want_n3) {
  for (int serial = 1; serial < 100; ++serial) {
    const pass_decode d = decode_of("TU; " + calls + " 579 " + std::to_string(serial));
    if (d.i3 == 3 && d.n3 == want_n3) return d;
  }
  ADD_FAILURE() << "no serial gives n3 " << want_n3;
  return {};
}

TEST_F(Ft4AcceptChecks, PlausibilityChecksRefuseUnknownCalls) {
  // Listed: K1ABC (the own call), W9XYZ, DL1AB, G4ABC; W9XYY and K1ABD are not.
  struct c {
    const char* text;
    int iaptype;
    float xsnr;
    bool shown;
  } cases[] = {
      // CQ found with the CQ bits below -15 dB: the false-decode rules judge it.
      {"CQ W9XYY AA00", 1, -16.0f, false},
      {"CQ W9XYY AA00", 1, -15.0f, true},   // strong enough: not judged
      {"CQ W9XYY AA00", 0, -20.0f, true},   // no a-priori bits: not judged
      // "R" and a grid: one of the two calls must be known, whatever the SNR.
      {"W9XYY K1ABD R FN42", 0, -5.0f, false},
      {"W9XYY DL1AB R FN42", 0, -5.0f, true},
      {"W9XYY K1ABD FN42", 0, -5.0f, true},    // no "R": not looked up
      {"K1ABC W9XYY R FN42", 0, -5.0f, false}, // addressed to me: only the sender counts
      {"K1ABC W9XYZ R FN42", 0, -5.0f, true},
      {"W9XYZ/R K1ABD R FN42", 0, -5.0f, true},   // a rover is looked up without "/R"
      {"K1ABD W9XYZ/R R FN42", 0, -5.0f, true},
      {"G4ABC/P W9XYY/P R JO62", 0, -5.0f, false},  // "/P" dropped from the second call only
      {"W9XYY/P G4ABC/P R JO62", 0, -5.0f, true},
  };
  for (const c& k : cases) {
    ft4_acceptance a(dec_, 1500, 0, false);
    EXPECT_EQ(reported(k.text, k.iaptype, k.xsnr, a), k.shown)
        << k.text << " type " << k.iaptype << " at " << k.xsnr << " dB";
  }

  // "TU;" exchanges below -15 dB: one of the two calls must be known.
  struct t {
    const char* calls;
    int n3;
    float xsnr;
    bool shown;
  } tu[] = {
      {"W9XYY K1ABD", 3, -16.6f, false},  // strength -17
      {"W9XYY K1ABD", 4, -16.6f, false},
      {"W9XYY K1ABD", 3, -15.4f, true},   // rounds to -15: not below it
      {"W9XYY DL1AB", 3, -16.6f, true},
      {"W9XYY K1ABD", 2, -16.6f, true},   // other exchanges are not looked up
  };
  for (const t& k : tu) {
    ft4_acceptance a(dec_, 1500, 0, false);
    const pass_decode d = tu_exchange(k.calls, k.n3);
    EXPECT_EQ(reported("", 0, k.xsnr, a, &d), k.shown) << d.message.view() << " n3 " << k.n3;
  }
}

// A refused message stays recorded: the same text from a later pass of
// the candidate ends it as a duplicate, without a line or a count.
TEST_F(Ft4AcceptChecks, RefusedMessageStaysRecorded) {
  ft4_acceptance a(dec_, 1500, 0, false);
  ft4_mod1.nft4decd = 0;
  EXPECT_FALSE(reported("W9XYY K1ABD R FN42", 0, -5.0f, a));
  EXPECT_EQ(a.nrecorded(), 1);
  const pass_decode again = decode_of("W9XYY K1ABD R FN42", 2);
  EXPECT_EQ(a.accept(again), pass_verdict::finished);
  EXPECT_TRUE(dec_.lines.empty());
  EXPECT_EQ(a.nrecorded(), 1);
  EXPECT_EQ(ft4_mod1.nft4decd, 0);
}

TEST_F(Ft4Accept, WeakDecodeOfTwoUnresolvedCallsIsRefused) {
  dec_.callback = collecting_decoder::collect;
  struct c {
    const char* unpacked;  // the text as the unpacker gave it
    float snr_db;
    int iaptype;
    const char* shown;     // nullptr: refused
  } cases[] = {
      {"<...> <...> 562046 JL99SF", -20.0f, 0, nullptr},
      {"<...> <...> R 561823 ER92VJ", -15.5f, 1, nullptr},
      // The own-call hash matched while no own call is set.
      {"<> <...> R 561823 ER92VJ", -21.0f, 1, nullptr},
      {"<...> <> 562046 JL99SF", -20.0f, 0, nullptr},
      {"<...> <...> 562046 JL99SF", -14.5f, 0, "<...> <...> 562046 JL99SF"},
      {"<...> <G4ABC> 562046 JL99SF", -20.0f, 0, "<...> G4ABC 562046 JL99SF"},
      {"<PA3XYZ> <...> 562046 JL99SF", -20.0f, 1, "PA3XYZ <...> 562046 JL99SF"},
  };
  for (const c& k : cases) {
    SCOPED_TRACE(std::string(k.unpacked) + " at " + std::to_string(k.snr_db) + " dB");
    ft4_acceptance a(dec_, 1500, 0, false);
    a.set_candidate(std::pow(10.0f, (k.snr_db + 14.8f) / 10.0f), 1000.0f, 333);
    dec_.lines.clear();
    pass_decode d = decode_of("<PA3XYZ> <G4ABC> 562046 JL99SF", k.iaptype);
    ASSERT_EQ(d.i3, 5);
    d.message = k.unpacked;
    const pass_verdict v = a.accept(d);
    if (k.shown == nullptr) {
      EXPECT_EQ(v, pass_verdict::rejected);
      EXPECT_TRUE(dec_.lines.empty());
    } else {
      EXPECT_EQ(v, pass_verdict::finished);
      ASSERT_EQ(dec_.lines.size(), 1u);
      EXPECT_EQ(dec_.lines[0].text, k.shown);
    }
  }
  EXPECT_EQ(ft4_mod1.nft4decd, 3);
}

TEST(Ft4Brackets, FirstResolvedHashedCallAmongThreeWords) {
  struct c {
    const char* in;
    const char* out;
  } cases[] = {
      {"<K1ABC> W9XYZ -10", "K1ABC W9XYZ -10"},
      {"W9XYZ <PJ4/K1ABC> RR73", "W9XYZ PJ4/K1ABC RR73"},
      {"<...> W9XYZ -10", "<...> W9XYZ -10"},
      {"CQ <...> <W9XYZ>", "CQ <...> W9XYZ"},
      {"<A1BC> <W9XYZ> 73", "A1BC <W9XYZ> 73"},  // only the first
      {"A B C <D1AB>", "A B C <D1AB>"},          // fourth word: left
      {"K1ABC W9XYZ -10", "K1ABC W9XYZ -10"},
  };
  for (const c& k : cases) {
    fstr<37> m(k.in);
    remove_brackets(m);
    EXPECT_EQ(m, fstr<37>(k.out)) << k.in;
  }
  EXPECT_EQ(word_of("CQ K1ABC FN42", 2), "K1ABC");
  EXPECT_EQ(word_of("CQ K1ABC", 3), "");
}

}  // namespace
}  // namespace zv
