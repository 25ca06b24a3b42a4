// False-decode rules: one table of messages with their context and
// verdict per rule family, the bracket removal, the special-decode check,
// and the rules run from many threads while the candidate decoder's
// tables change.
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "validate/validate.h"
#include "validate_fixture.h"

namespace zv {
namespace {

struct rule_case {
  const char* msg;
  int i3, n3, iaptype;
  float xsnr;
  int nmode;
  bool rejected;
  int nlog;  // lines expected in false.txt
};

class FalseRules : public test::log_fixture {
 protected:
  void run(const rule_case* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const rule_case& c = cases[i];
      SCOPED_TRACE(std::string("'") + c.msg + "' i3=" + std::to_string(c.i3) + " ap=" +
                   std::to_string(c.iaptype) + " snr=" + std::to_string(c.xsnr) +
                   " mode=" + std::to_string(c.nmode));
      clear_log();
      fstr<37> msg = c.msg;
      int nbadcrc = 0;
      chkfalse8(msg, c.i3, c.n3, nbadcrc, c.iaptype, false, c.xsnr, 0.1f, 0, c.nmode);
      EXPECT_EQ(nbadcrc, c.rejected ? 1 : 0);
      EXPECT_EQ(msg, c.rejected ? "" : c.msg);
      EXPECT_EQ(static_cast<int>(log_lines().size()), c.nlog);
    }
  }
};

TEST_F(FalseRules, ApKnownCallsReportAndGrid) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  ft8_mod1.hisgrid4 = "EN50";
  const rule_case cases[] = {
      {"G4ABC DL1AB R-27", 1, 0, 3, -10.0f, 8, true, 0},
      {"G4ABC DL1AB R-26", 1, 0, 3, -10.0f, 8, false, 0},
      {"G4ABC DL1AB -26", 1, 0, 3, -10.0f, 8, false, 0},
      {"G4ABC DL1AB -30", 1, 0, 11, -10.0f, 8, true, 0},
      {"G4ABC DL1AB RR73", 1, 0, 3, -10.0f, 8, false, 0},
      {"G4ABC DL1AB JO62", 1, 0, 41, -10.0f, 8, false, 0},
      {"G4ABC DL1AB R JO62", 1, 0, 21, -10.0f, 8, true, 0},  // type 21 never carries " R "
      {"K1ABC W9XYZ EN50", 1, 0, 3, -10.0f, 8, false, 0},    // the partner's known grid
      {"K1ABC W9XYZ FN42", 1, 0, 3, -10.0f, 8, false, 0},    // partner's grid plausible
      {"K1ABC W9XYZ JO22", 1, 0, 3, -10.0f, 8, true, 1},     // implausible for W9
      {"K1ABC W9XYZ R JO22", 1, 0, 41, -10.0f, 8, true, 1},
      {"K1ABC W9XYZ RR73", 1, 0, 21, -10.0f, 8, false, 0},
      {"K1ABC W9XYZ FN42", 1, 0, 21, -10.0f, 8, true, 0},    // type 21 grid other than RR73
      {"K1ABC W9XYZ AA00", 1, 0, 3, -10.0f, 8, false, 1},    // remote: the list knows W9XYZ
      // a-priori type 40: the grid of the second call
      {"K1ABC DL1AB JO62", 1, 0, 40, -10.0f, 8, false, 0},
      {"K1ABC DL1AB FN42", 1, 0, 40, -10.0f, 8, true, 1},
      {"K1ABC DL1AB R-10", 1, 0, 40, -10.0f, 8, false, 0},
      // a-priori type 2: a four-character third word must be a grid
      {"K1ABC DL1AB JO62", 1, 0, 2, -10.0f, 8, false, 0},
      {"K1ABC DL1AB/R FN42", 1, 0, 2, -10.0f, 8, true, 1},
      {"K1ABC DL1AB ZZ99", 1, 0, 2, -10.0f, 8, true, 0},
      {"K1ABC DL1AB R ZZ99", 1, 0, 2, -10.0f, 8, true, 0},
      {"K1ABC DL1AB RR73", 1, 0, 2, -10.0f, 8, false, 0},
      // A four-character report in place of the grid is no grid shape either.
      {"K1ABC DL1AB R-10", 1, 0, 2, -10.0f, 8, true, 0},
      {"K1ABC DL1AB -10", 1, 0, 2, -10.0f, 8, false, 0},
  };
  run(cases, std::size(cases));
}

TEST_F(FalseRules, CqMessages) {
  const rule_case cases[] = {
      // Plain CQ: the map alone decides, at any SNR.
      {"CQ W9XYZ FN42", 1, 0, 0, -24.0f, 8, false, 0},
      {"CQ W9XYZ JO22", 1, 0, 0, -10.0f, 8, true, 1},
      {"CQ W9XYZ AA00", 1, 0, 0, -10.0f, 8, false, 1},       // remote square, listed call
      {"CQ W9XYY AA00", 1, 0, 0, -10.0f, 8, true, 2},        // remote square, unknown call
      {"CQ 1CABC FN42", 1, 0, 0, -10.0f, 8, true, 1},        // wrong prefix
      {"CQ W9XYY FN42 XX", 1, 0, 0, -10.0f, 8, false, 0},    // not three words: not judged
      // Rover: a weak decode is looked up in the list as well; FT4 never is.
      {"CQ W9XYY/R FN42", 1, 0, 0, -15.0f, 8, false, 0},
      {"CQ W9XYY/R FN42", 1, 0, 0, -23.0f, 8, true, 1},
      {"CQ W9XYZ/R FN42", 1, 0, 0, -23.0f, 8, false, 0},
      {"CQ W9XYY/R FN42", 1, 0, 0, -23.0f, 4, false, 0},
      // Directed CQ of type 1 with a rover call.
      {"CQ 290 W9XYY/R JO22", 1, 0, 0, -15.0f, 8, true, 1},
      {"CQ 290 W9XYY/R JO22", 3, 0, 0, -15.0f, 8, false, 0},
      // The rover rule then reads the call from position 4 ("290 W9XYY"),
      // whose 2-and-digit start the map never accepts.
      {"CQ 290 W9XYY/R FN42", 1, 0, 0, -15.0f, 8, true, 1},
      // CQ with CQ a-priori bits.
      {"CQ W9XYY/P JO22", 1, 0, 1, -10.0f, 8, true, 1},
      {"CQ DL1AB JO62", 1, 0, 1, -10.0f, 8, false, 0},
      // Type 4 CQ with a nonstandard call.
      {"CQ PJ4/K1ABC", 4, 0, 0, -10.0f, 8, false, 0},        // looked up by the longer side
      {"CQ PJ4/K1ABD", 4, 0, 0, -10.0f, 8, true, 1},
      {"CQ K1ABC/QRP", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZABC", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZAB1", 4, 0, 0, -10.0f, 8, true, 0},          // ends in a digit
      {"CQ 4XYZABCD", 4, 0, 0, -10.0f, 8, true, 0},          // digit and two letters
      {"CQ AB1C2DEFGH", 4, 0, 0, -10.0f, 8, true, 1},        // long call without a mask
  };
  run(cases, std::size(cases));
}

TEST_F(FalseRules, StandardMessagesAndPairTest) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  const rule_case cases[] = {
      // Pair test: impossible calls are rejected without a look-up or record.
      {"QA1AB DL1AB -10", 1, 0, 0, -10.0f, 8, true, 0},
      {"DL1AB 0A1AB -10", 1, 0, 0, -10.0f, 8, true, 0},
      {"11ABC DL1AB -10", 1, 0, 0, -10.0f, 8, true, 0},
      {"G4ABD DL1AB -10", 1, 0, 0, -10.0f, 8, false, 0},     // one call is listed
      {"G4ABD DL1AC -10", 1, 0, 0, -10.0f, 8, true, 1},
      {"K1ABC DL1AC -10", 1, 0, 0, -10.0f, 8, false, 0},     // to the own call: not tested
      {"G4ABD DL1AC R-10", 2, 0, 0, -10.0f, 8, false, 0},    // type 2 is accepted
      {"G4ABD DL1AC R FN42", 1, 0, 0, -10.0f, 8, true, 1},
      {"G4ABD W9XYZ R FN42", 1, 0, 0, -10.0f, 8, false, 0},  // the partner's call
      {"G4ABD/P DL1AC R JO01", 1, 0, 0, -10.0f, 8, true, 1},
      {"QA1AB/P DL1AC R JO01", 1, 0, 0, -10.0f, 8, true, 0},
      {"<...> DL1AC -10", 1, 0, 0, -10.0f, 8, false, 0},
      {"TU; G4ABD DL1AC 579 0001", 3, 0, 0, -10.0f, 8, true, 1},
      {"TU; G4ABC DL1AC 579 0001", 3, 0, 0, -10.0f, 8, false, 0},
      // Type 4: one nonstandard call.
      {"<K1ABC> W9XYZAB1", 4, 0, 0, -10.0f, 8, true, 0},
      {"<K1ABC> W9XYZ/QRP", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> PJ4/DL1AC", 4, 0, 0, -10.0f, 8, true, 1},
      {"<K1ABC> W9XYZABCDE", 4, 0, 0, -10.0f, 8, true, 1},   // 10 characters, no mask
      {"<K1ABC> W9XYZA", 4, 0, 0, -10.0f, 8, true, 1},       // short: must be listed
      // Types 5 and above are not judged.
      {"QA1AB 0A1AB -10", 5, 0, 0, -10.0f, 8, false, 0},
  };
  run(cases, std::size(cases));
}

TEST_F(FalseRules, FreeTextAndTelemetry) {
  const rule_case cases[] = {
      {"TNX FOR QSO", 0, 0, 0, -10.0f, 8, false, 0},
      {"TNX/.BYE", 0, 0, 0, -10.0f, 8, true, 0},
      {"HELLO^ALL", 0, 0, 0, -10.0f, 8, true, 0},
      {"CQ_W9XYZ", 0, 0, 0, -10.0f, 8, true, 0},
      {"ABCDEFGHIJKLM", 0, 0, 0, -10.0f, 8, true, 0},
      {"A BCD EF", 0, 0, 0, -10.0f, 4, true, 0},
      {"ABC -05", 0, 0, 0, -10.0f, 8, false, 0},  // no JT65 signal behind it: the words decide
      {"0123456789ABCDEF", 0, 5, 0, -10.0f, 8, false, 0},  // telemetry is not free text
      {"G4ABD DL1AC 559 0013", 0, 3, 0, -10.0f, 8, true, 1},
  };
  run(cases, std::size(cases));
}

TEST_F(FalseRules, NonstandardCallHeardBeforePasses) {
  ft8_mod1.nonstdc(7) = "W9XYZAB1";
  const rule_case cases[] = {
      {"<K1ABC> W9XYZAB1", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZAB1", 4, 0, 0, -10.0f, 8, false, 0},
  };
  run(cases, std::size(cases));
}

// A weak FT8 decode of a rover CQ is looked up in the call list even when
// the map accepts its grid: below -22 dB, or below -20 dB when its time
// offset lies outside -0.8..1.0 s.  W9XYY is not listed, W9XYZ is.
TEST_F(FalseRules, WeakDecodeBoundaries) {
  const struct {
    const char* msg;
    float xsnr, dt;
    int nmode;
    bool rejected;
  } cases[] = {
      {"CQ W9XYY/R FN42", -22.0f, 0.1f, 8, false},
      {"CQ W9XYY/R FN42", -22.1f, 0.1f, 8, true},
      {"CQ W9XYZ/R FN42", -22.1f, 0.1f, 8, false},
      {"CQ W9XYY/R FN42", -21.9f, 1.0f, 8, false},
      {"CQ W9XYY/R FN42", -20.1f, 1.01f, 8, true},
      {"CQ W9XYY/R FN42", -20.1f, -0.8f, 8, false},
      {"CQ W9XYY/R FN42", -20.1f, -0.81f, 8, true},
      {"CQ W9XYY/R FN42", -20.0f, 2.0f, 8, false},
      {"CQ W9XYY/R FN42", -20.0f, -2.0f, 8, false},
      {"CQ W9XYY/R FN42", -30.0f, 2.0f, 4, false},
  };
  // Without and with CQ a-priori bits: each path has its own weak test.
  for (const auto& c : cases) {
    for (int iaptype : {0, 1}) {
      SCOPED_TRACE(std::string(c.msg) + " snr " + std::to_string(c.xsnr) + " dt " + std::to_string(c.dt) +
                   " mode " + std::to_string(c.nmode) + " ap " + std::to_string(iaptype));
      fstr<37> msg = c.msg;
      int nbadcrc = 0;
      chkfalse8(msg, 1, 0, nbadcrc, iaptype, false, c.xsnr, c.dt, 0, c.nmode);
      EXPECT_EQ(nbadcrc, c.rejected ? 1 : 0);
    }
  }
  // A directed CQ of type 2 is judged by the directed-CQ rule alone.
  const rule_case directed[] = {
      {"CQ 290 W9XYY/R FN42", 2, 0, 0, -22.0f, 8, false, 0},
      {"CQ 290 W9XYY/R FN42", 2, 0, 0, -22.1f, 8, true, 1},
      {"CQ 290 W9XYZ/R FN42", 2, 0, 0, -22.1f, 8, false, 0},
      {"CQ 290 W9XYY/R FN42", 2, 0, 0, -30.0f, 4, false, 0},
  };
  run(directed, std::size(directed));
}

// Nonstandard calls of type 4, as the second call (to a hashed call) or
// after CQ: the prefix test, the lengths that are looked up, judged by
// the long-call masks or let pass, and the portable suffixes.
TEST_F(FalseRules, Type4CallsPrefixesLengthsAndSuffixes) {
  const rule_case cases[] = {
      // A digit and two letters start only three real prefixes.
      {"<K1ABC> 3DA0ABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> 3XY1ABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> 5UA1ABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> 4XY1ABCD", 4, 0, 0, -10.0f, 8, true, 0},
      {"<K1ABC> 3DB1ABCD", 4, 0, 0, -10.0f, 8, true, 0},
      {"<K1ABC> 4X1ABCDE", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> 4XY/G4ABC", 4, 0, 0, -10.0f, 8, true, 0},
      {"<K1ABC> 4X/G4ABC", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ 5UA1ABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ 4XY1ABCD", 4, 0, 0, -10.0f, 8, true, 0},
      {"CQ 4XY/G4ABC", 4, 0, 0, -10.0f, 8, false, 0},        // after CQ only the side looked up
      {"CQ 4XYAB/G4A", 4, 0, 0, -10.0f, 8, true, 0},
      {"CQ 3XYAB/G4A", 4, 0, 0, -10.0f, 8, true, 1},
      // Lengths: up to 7 looked up, 8 and 9 pass, 10 and 11 by mask.
      {"<K1ABC> W9XYZAB", 4, 0, 0, -10.0f, 8, true, 1},
      {"<K1ABC> W9XYZABC", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> W9XYZABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> AB12CDEFGH", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZABCD", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ AB12CDEFGH", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZABCDE", 4, 0, 0, -10.0f, 8, true, 1},
      // The last character must be a letter.
      {"CQ W9XYZABC9", 4, 0, 0, -10.0f, 8, true, 0},
      {"CQ W9XYZABC0", 4, 0, 0, -10.0f, 8, true, 0},
      {"<K1ABC> W9XYZAB9", 4, 0, 0, -10.0f, 8, true, 0},
      // Portable suffixes after at least three characters pass unlooked.
      {"<K1ABC> G4ABD/QRP", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> G4A/QRP", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> G4ABD/MM", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> G4/QRP", 4, 0, 0, -10.0f, 8, true, 1},       // looks up QRP
      {"<K1ABC> G4ABD/QRPP", 4, 0, 0, -10.0f, 8, true, 1},   // looks up G4ABD
      {"CQ G4ABD/QRPP", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ G4ABD/QRP", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ G4ABD/MM", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ G4ABD/P", 4, 0, 0, -10.0f, 8, true, 1},
      // The longer side of the slash is looked up; on a tie the side after it.
      {"<K1ABC> G4ABD/W9XYZ", 4, 0, 0, -10.0f, 8, false, 0},
      {"<K1ABC> W9XYZ/G4ABD", 4, 0, 0, -10.0f, 8, true, 1},
      {"<K1ABC> W9XYZA/G4ABD", 4, 0, 0, -10.0f, 8, true, 1},
      {"<K1ABC> W9XYZ/G4A", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ G4ABD/W9XYZ", 4, 0, 0, -10.0f, 8, false, 0},
      {"CQ W9XYZ/G4ABD", 4, 0, 0, -10.0f, 8, true, 1},
      {"CQ W9XYZ/G4A", 4, 0, 0, -10.0f, 8, false, 0},
  };
  run(cases, std::size(cases));
}

// A message of type 1 whose first call came as a resolved hash: the grid
// must fit the second call, unless that call is the partner, carries a
// slash, or the message is to the own call.  Without the hash the pair of
// calls is looked up instead (W9XYZ is listed).
TEST_F(FalseRules, HashedFirstCallGridOfTheSecond) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "PY2XX";
  const struct {
    const char* msg;
    int i3;
    bool lhashfirst;
    bool rejected;
  } cases[] = {
      {"W9XYZ DL1AB FN42", 1, true, true},
      {"W9XYZ DL1AB JO62", 1, true, false},
      {"W9XYZ DL1AB FN42", 1, false, false},
      {"W9XYZ DL1AB FN42", 2, true, false},
      {"K1ABC DL1AB FN42", 1, true, false},
      {"W9XYZ PY2XX FN42", 1, true, false},
      {"W9XYZ DL1AB -12", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.msg) + " i3 " + std::to_string(c.i3) + (c.lhashfirst ? " hashed" : ""));
    fstr<37> msg = c.msg;
    int nbadcrc = 0;
    chkfalse8(msg, c.i3, 0, nbadcrc, 0, c.lhashfirst, -10.0f, 0.1f, 0, 8);
    EXPECT_EQ(nbadcrc, c.rejected ? 1 : 0);
  }
}

// With the plain call first (payload bit 71 set) the first word is judged.
TEST_F(FalseRules, Type4PlainCallFirst) {
  const struct {
    const char* msg;
    int nplainfirst;
    bool rejected;
  } cases[] = {
      {"W9XYZAB1 <K1ABC>", 1, true},
      {"W9XYZABC <K1ABC>", 1, false},
      {"<K1ABC> W9XYZABC", 1, true},  // the bracketed word is no listed call
      {"W9XYZABC <K1ABC>", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.msg) + " plain first " + std::to_string(c.nplainfirst));
    fstr<37> msg = c.msg;
    int nbadcrc = 0;
    chkfalse8(msg, 4, 0, nbadcrc, 0, false, -10.0f, 0.1f, c.nplainfirst, 8);
    EXPECT_EQ(nbadcrc, c.rejected ? 1 : 0);
  }
}

TEST(Delbraces, UnwrapsResolvedHashedCalls) {
  struct brace_case {
    const char* in;
    int i3;
    const char* out;
  };
  const brace_case cases[] = {
      {"<W9XYZ> K1ABC FN42", 1, "W9XYZ K1ABC FN42"},
      {"<W9XYZ> <K1ABC> RR73", 1, "W9XYZ K1ABC RR73"},
      {"<W9XYZ> <K1ABC> RR73", 5, "W9XYZ K1ABC RR73"},
      {"<W9XYZ> <K1ABC> RR73", 2, "W9XYZ <K1ABC> RR73"},
      {"<...> K1ABC RR73", 1, "<...> K1ABC RR73"},
      {"<...> <K1ABC> RR73", 1, "<...> K1ABC RR73"},
      {"K1ABC <W9XYZ> -10", 1, "K1ABC W9XYZ -10"},
      {"TU; K1ABC <PJ4/W9XYZ> 579 0013", 3, "TU; K1ABC PJ4/W9XYZ 579 0013"},
      {"K1ABC W9XYZ RR73", 1, "K1ABC W9XYZ RR73"},
      {"<W9XYZ> K1ABC RR73 ABCDEFGHIJKLMNOPQR", 1, "W9XYZ K1ABC RR73 ABCDEFGHIJKLMNOPQR"},
  };
  for (const brace_case& c : cases) {
    SCOPED_TRACE(c.in);
    fstr<37> m = c.in;
    delbraces(m, c.i3);
    EXPECT_EQ(m, c.out);
  }
}

TEST_F(FalseRules, Chkspecial8) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  struct special_case {
    const char* msg1;
    const char* msg2;
    bool rejected;
  };
  const special_case cases[] = {
      {"G4ABD DL1AC RR73", "PY2XY DL1AC -12", true},
      {"G4ABC DL1AC RR73", "PY2XY DL1AC -12", false},  // first call listed
      {"G4ABD DL1AC RR73", "PY2XX DL1AC -12", false},  // second message's call listed
      {"K1ABC DL1AC RR73", "PY2XY DL1AC -12", false},  // own call
      {"G4ABD DL1AC RR73", "K1ABC DL1AC -12", false},
      {"G4ABD W9XYZ RR73", "PY2XY W9XYZ -12", false},  // the Fox is the partner
      {"G4 DL1AC RR73", "PY2XY DL1AC -12", false},     // too short to judge
  };
  for (const special_case& c : cases) {
    SCOPED_TRACE(std::string(c.msg1) + " / " + c.msg2);
    fstr<37> m1 = c.msg1, m2 = c.msg2;
    int nbadcrc = 0;
    chkspecial8(m1, m2, nbadcrc);
    EXPECT_EQ(nbadcrc, c.rejected ? 1 : 0);
    EXPECT_EQ(m1, c.rejected ? "" : c.msg1);
    EXPECT_EQ(m2, c.rejected ? "" : c.msg2);
  }
}

// The rules run in many sections while another thread keeps inserting
// nonstandard calls and maritime-mobile base calls under their locks
// (the race checker build verifies the reads).
TEST_F(FalseRules, ConcurrentSectionsWithChangingTables) {
  constexpr int kSections = 12;
  std::vector<std::thread> threads;
  bool stop = false;
  std::mutex stop_lock;
  std::thread writer([&] {
    for (int i = 0;; ++i) {
      {
        const std::lock_guard<std::mutex> hold(ft8_mod1.locks.store_nonstdcall);
        ft8_mod1.nonstdc(1 + i % 30) = i % 2 ? "W9XYZAB1" : "PA0XYZABC";
      }
      {
        const std::lock_guard<std::mutex> hold(ft8_mod1.locks.store_mmbasecall);
        ft8_mod1.mmbasecall = i % 2 ? "G4ABD" : "DL1AC";
      }
      const std::lock_guard<std::mutex> hold(stop_lock);
      if (stop) break;
    }
  });
  std::vector<int> rejected(kSections, 0);
  for (int t = 0; t < kSections; ++t) {
    threads.emplace_back([t, &rejected] {
      for (int i = 0; i < 200; ++i) {
        fstr<37> a = "<K1ABC> W9XYZAB2";  // never in nonstdc: always rejected
        int nbad = 0;
        chkfalse8(a, 4, 0, nbad, 0, false, -10.0f, 0.1f, 0, 8);
        fstr<37> b = "CQ W9XYZ FN42";
        chkfalse8(b, 1, 0, nbad, 0, false, -10.0f, 0.1f, 0, 8);
        fstr<37> c = "CQ DL1AC FN42";  // reaches the maritime-mobile base call
        chkfalse8(c, 1, 0, nbad, 0, false, -10.0f, 0.1f, 0, 8);
        if (a.is_blank()) ++rejected[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& t : threads) t.join();
  {
    const std::lock_guard<std::mutex> hold(stop_lock);
    stop = true;
  }
  writer.join();
  for (int t = 0; t < kSections; ++t) EXPECT_EQ(rejected[static_cast<std::size_t>(t)], 200);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Received texts of any shape must never crash the rules or make them read
// outside the message (the bounds-checked builds verify the indices).
TEST_F(FalseRules, ArbitraryTextsNeverCrash) {
  constexpr unsigned kSeed = 20261217u;
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  std::mt19937 rng(kSeed);
  const std::string alphabet = "ABCKQRW0123456789 /<>.-+;^_RR73";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> len(0, 37), small(0, 6);
  const int aptypes[] = {0, 1, 2, 3, 11, 21, 40, 41};
  for (int n = 0; n < 4000; ++n) {
    std::string text;
    const int l = len(rng);
    for (int i = 0; i < l; ++i) text += alphabet[pick(rng)];
    if (n % 4 == 0) text = "CQ " + text;
    fstr<37> msg(text);
    delbraces(msg, small(rng));
    int nbadcrc = 0;
    chkfalse8(msg, small(rng), small(rng) % 6, nbadcrc, aptypes[n % 8], n % 3 == 0, -25.0f + small(rng),
              1.5f, n % 2, n % 5 == 0 ? 4 : 8);
    EXPECT_TRUE(nbadcrc == 0 || msg.is_blank());
    fstr<37> other(text);
    chkspecial8(msg, other, nbadcrc);
  }
}

}  // namespace
}  // namespace zv
