// Acceptance of a decode by the candidate decoder, on crafted messages:
// the false-decode rules R1 to R10 with the quality and SNR bar before
// them, the rejection of a partner-decoder message while the partner is
// busy, and the drop of a known-message decode that names the own call
// in the wrong place.
#include <gtest/gtest.h>

#include <string>

#include "../validate/validate_fixture.h"
#include "candidate_call_util.h"

namespace zv {
namespace {

using ft8test::candidate_call;

class CandidateAccept : public test::log_fixture {
 protected:
  void SetUp() override {
    test::log_fixture::SetUp();  // call list K1ABC W9XYZ DL1AB G4ABC PY2XX ZS6AA EA8ZZ
    ft8test::quiet_contact_state();
    auto& m = ft8_mod1;
    m.mycall = m.mybcall = "K1ABC";
    m.mycalllen1 = 5;
    test::set_call_list({"K1ABC", "W9XYZ", "DL1AB", "G4ABC", "PY2XX", "ZS6AA", "EA8ZZ"});
  }
};

struct rule_case {
  const char* what;
  const char* msg;
  int i3, n3, iaptype, nharderror;
  float dmin, xsnr, xdtd;
  bool lhash2;
  const char* want;  // the message that goes on, "" for a rejection
  const char* want2 = "";
};

// Runs the rules on each message as the decoding passes leave it.
void run_rules(const rule_case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const rule_case& k = cases[i];
    candidate_call c;
    c.args.msg37 = k.msg;
    c.args.i3 = k.i3;
    c.args.n3 = k.n3;
    c.args.iaptype = k.iaptype;
    c.args.xsnr = k.xsnr;
    c.args.xdt = k.xdtd + 0.5f;
    c.args.nbadcrc = 0;
    c.call.nharderror = k.nharderror;
    c.call.dmin = k.dmin;
    c.call.lhash2 = k.lhash2;
    const bool goes_on = c.call.false_decode_rules();
    const std::string want = k.want;
    EXPECT_EQ(goes_on, !want.empty()) << k.what << ": " << k.msg;
    if (goes_on) {
      EXPECT_EQ(c.args.msg37, k.want) << k.what;
      EXPECT_EQ(c.args.msg37_2, k.want2) << k.what;
    }
  }
}

// A pair of calls that no list knows: the call-list rules reject it
// whenever they are asked.
constexpr const char* kUnknownPair = "PA3QQQ ZX9ZZZ -10";

TEST_F(CandidateAccept, QualityAndSnrBarBeforeTheCallListRules) {
  const rule_case cases[] = {
      {"good quality and SNR pass on", kUnknownPair, 1, 0, 0, 10, 0.0f, -20.5f, 0.0f, false, kUnknownPair},
      {"SNR below -20.5: the call lists decide", kUnknownPair, 1, 0, 0, 10, 0.0f, -20.6f, 0.0f, false, ""},
      {"quality 1 - 36/60 = 0.40 passes", kUnknownPair, 1, 0, 0, 30, 6.0f, -10.0f, 0.0f, false, kUnknownPair},
      {"quality 1 - 37/60 < 0.39", kUnknownPair, 1, 0, 0, 30, 7.0f, -10.0f, 0.0f, false, ""},
      {"DT -0.6 s", kUnknownPair, 1, 0, 0, 10, 0.0f, -10.0f, -0.6f, false, ""},
      {"DT 1.85 s", kUnknownPair, 1, 0, 0, 10, 0.0f, -10.0f, 1.85f, false, kUnknownPair},
      {"DT 2.0 s", kUnknownPair, 1, 0, 0, 10, 0.0f, -10.0f, 2.0f, false, ""},
      // The own-call type asks the call-list rules however good the decode
      // (they refuse a four-character word that is no grid).
      {"plain decode, no grid", "K1ABC DL1AB ZZ99", 1, 0, 0, 0, 0.0f, 0.0f, 0.0f, false, "K1ABC DL1AB ZZ99"},
      {"own-call type, no grid", "K1ABC DL1AB ZZ99", 1, 0, 2, 0, 0.0f, 0.0f, 0.0f, false, ""},
      {"CQ type always asks the lists", kUnknownPair, 1, 0, 1, 0, 0.0f, 0.0f, 0.0f, false, ""},
      // The partner's RRR, 73 and RR73 skip every further rule however weak.
      {"type 4, poor quality: no rule", kUnknownPair, 1, 0, 4, 50, 5.0f, -24.0f, 0.0f, false, kUnknownPair},
      {"type 6, poor quality: no rule", kUnknownPair, 1, 0, 6, 50, 5.0f, -24.0f, 0.0f, false, kUnknownPair},
      {"type 0, poor quality", kUnknownPair, 1, 0, 0, 50, 5.0f, -24.0f, 0.0f, false, ""},
      // The own base call ending the message lets a weak one pass on.
      {"own call last", "PA3QQQ ZX9ZZZ K1ABC", 1, 0, 0, 50, 5.0f, -24.0f, 0.0f, false, "PA3QQQ ZX9ZZZ K1ABC"},
  };
  run_rules(cases, std::size(cases));
}

TEST_F(CandidateAccept, RulesOneToTen) {
  const rule_case cases[] = {
      // R1: a rover first call of a DX-search type must be listed; R2
      // does not apply to these types.
      {"R1 listed rover", "DL1AB/R K1ABC RR73", 1, 0, 36, 50, 5.0f, -15.0f, 0.0f, false, "DL1AB/R K1ABC RR73"},
      {"R1 unlisted rover", "PA3QQQ/R K1ABC RR73", 1, 0, 36, 0, 0.0f, -15.0f, 0.0f, false, ""},
      // R3: directed CQ of a plain decode: the grid must fit the call.
      {"R3 grid fits", "CQ POTA W9XYZ FN42", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, "CQ POTA W9XYZ FN42"},
      {"R3 grid far from the call", "CQ POTA W9XYZ JO22", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      {"R3 only for plain decodes", "CQ POTA W9XYZ JO22", 1, 0, 31, 0, 0.0f, -10.0f, 0.0f, false, "CQ POTA W9XYZ JO22"},
      // R4: roger with a grid.
      {"R4 grid fits", "G4ABC W9XYZ R FN42", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, "G4ABC W9XYZ R FN42"},
      {"R4 grid far from the call", "G4ABC W9XYZ R JO22", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      {"R4 portable call of type 2", "G4ABC W9XYZ/P R JO22", 2, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      {"R4 hashed second call: first call listed", "G4ABC W9XYZ R JO22", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, true, "G4ABC W9XYZ R JO22"},
      {"R4 hashed second call: first call unlisted", "ZX9ZZZ W9XYZ R FN42", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, true, ""},
      // R5: Field Day exchange.
      {"R5 sender in the US", "G4ABC W9XYZ 3A EMA", 0, 3, 0, 0, 0.0f, -10.0f, 0.0f, false, "G4ABC W9XYZ 3A EMA"},
      {"R5 sender elsewhere", "W9XYZ G4ABC 3A EMA", 0, 3, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      {"R5 sender elsewhere, DX", "W9XYZ G4ABC 3A DX", 0, 3, 0, 0, 0.0f, -10.0f, 0.0f, false, "W9XYZ G4ABC 3A DX"},
      {"R5 weak, unknown pair", "PA3QQQ W1QQQ 3A EMA", 0, 3, 0, 0, 0.0f, -20.0f, 0.0f, false, ""},
      {"R5 strong, unknown pair", "PA3QQQ W1QQQ 3A EMA", 0, 3, 0, 0, 0.0f, -10.0f, 0.0f, false, "PA3QQQ W1QQQ 3A EMA"},
      // R6: rover pair of a plain decode.
      {"R6 listed pair", "G4ABC/R DL1AB/R RR73", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, "G4ABC/R DL1AB/R RR73"},
      {"R6 unknown pair", "PA3QQQ/R ZX9ZZZ/R RR73", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      // R7: leading unresolved hash before a call and grid, weak.
      {"R7 grid fits", "<...> W9XYZ FN42", 1, 1, 0, 0, 0.0f, -19.0f, 0.0f, false, "<...> W9XYZ FN42"},
      {"R7 unlisted call, far grid", "<...> W1QQQ JO22", 1, 1, 0, 0, 0.0f, -19.0f, 0.0f, false, ""},
      {"R7 not weak", "<...> W1QQQ JO22", 1, 1, 0, 0, 0.0f, -17.0f, 0.0f, false, "<...> W1QQQ JO22"},
      // R8: unresolved hash before a grid.
      {"R8 listed first call", "G4ABC <...> FN42", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, "G4ABC <...> FN42"},
      {"R8 unlisted first call", "ZX9ZZZ <...> FN42", 1, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      // R9: "TU;" exchange: split in two lines when both calls are listed.
      {"R9 listed", "TU; W9XYZ G4ABC 579 MA", 3, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, "DE G4ABC TU",
       "W9XYZ G4ABC 579 MA"},
      {"R9 unknown", "TU; PA3QQQ ZX9ZZZ 579 MA", 3, 0, 0, 0, 0.0f, -10.0f, 0.0f, false, ""},
      // R10: weak decodes of the DX-search types.
      {"R10 weak, unlisted", "ZX9ZZZ K1ABC RR73", 1, 0, 35, 0, 0.0f, -21.5f, 0.0f, false, ""},
      {"R10 weak, listed", "DL1AB K1ABC RR73", 1, 0, 35, 0, 0.0f, -21.5f, 0.0f, false, "DL1AB K1ABC RR73"},
      {"R10 not weak", "ZX9ZZZ K1ABC RR73", 1, 0, 35, 0, 0.0f, -20.9f, 0.0f, false, "ZX9ZZZ K1ABC RR73"},
      {"R10 late", "ZX9ZZZ K1ABC RR73", 1, 0, 35, 0, 0.0f, -10.0f, 1.1f, false, ""},
  };
  run_rules(cases, std::size(cases));
}

// A decode handed to the acceptance sequence with spectra that show its
// tones clearly.
struct accepted {
  candidate_call c;
  explicit accepted(const std::string& msg, bool lft8s, bool lsd = false) {
    c.args.msg37 = msg;
    c.args.i3 = c.args.n3 = 1;
    c.args.lft8s = lft8s;
    c.args.lsd = lsd;
    c.args.nbadcrc = 0;
    c.work->s8.fill(1.0f);
    for (int k = 1; k <= 79; ++k) {
      c.call.itone(k) = k % 8;
      c.work->s8(k % 8, k) = 10.0f;
    }
  }
  void run() { c.call.accept(); }
};

TEST_F(CandidateAccept, PartnerMessageWhileThePartnerIsBusyIsRejected) {
  for (bool busy : {false, true}) {
    accepted a("K1ABC W9XYZ R-12", true);
    a.c.args.lhisbusy = busy;
    a.run();
    EXPECT_EQ(a.c.args.nbadcrc, busy ? 1 : 0) << busy;
    EXPECT_EQ(a.c.args.msg37, busy ? "" : "K1ABC W9XYZ R-12") << busy;
  }
  // Busy matters only for the partner decoder's messages.
  accepted plain("K1ABC W9XYZ R-12", false);
  plain.c.args.lhisbusy = true;
  plain.run();
  EXPECT_EQ(plain.c.args.nbadcrc, 0);
  EXPECT_EQ(plain.c.args.msg37, "K1ABC W9XYZ R-12");
}

TEST_F(CandidateAccept, KnownMessageNamingTheOwnCallLaterIsDropped) {
  struct Case {
    const char* mycall;
    const char* msg;
    bool lft8s, lsd;
    bool dropped;
  };
  const Case cases[] = {
      {"K1ABC", "W9XYZ K1ABC R-12", true, false, true},   // own call second: not to us
      {"K1ABC", "W9XYZ K1ABC R-12", false, true, true},   // the follow-up decoders too
      {"K1ABC", "K1ABC W9XYZ R-12", true, false, false},  // to us: goes on
      {"K1A", "W9XYZ K1A R-12", true, false, false},       // calls of 3 characters are not looked for
      {"K1ABC", "W9XYZ K1ABC R-12", false, false, false},  // a decoding pass: the rules decide
  };
  for (const Case& k : cases) {
    ft8_mod1.mycall = k.mycall;
    accepted a(k.msg, k.lft8s, k.lsd);
    a.run();
    EXPECT_EQ(a.c.args.nbadcrc, 0) << k.msg;  // a drop is no rejection
    EXPECT_EQ(a.c.args.msg37, k.dropped ? "" : k.msg) << k.mycall << ": " << k.msg;
  }
}

}  // namespace
}  // namespace zv
