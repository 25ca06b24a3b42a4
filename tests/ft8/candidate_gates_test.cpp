// Gates of the a-priori decoding passes, their set-up and the reply flags
// that open them, entered with codeword LLRs in which exactly the bits a
// pass type fixes are turned against the message: only a pass that runs,
// reads that LLR set and fixes those bits right decodes it.  The other LLR
// sets hold another message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>

#include "candidate_call_util.h"
#include "ft8/ft8.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8::llr174;
using ft8test::candidate_call;
using ft8test::llrs_of;

// LLRs of `text` with bits first..last turned against it.
llr174 turned(const std::string& text, int first, int last) {
  llr174 l = llrs_of(text);
  for (int k = first; k <= last; ++k) l(k) = -l(k);
  return l;
}

const char* const kOther = "K1ABC G4XYZ -01";

// Which LLR set holds the message: 'a', 'b' or 'c' (llrd is never read by
// an a-priori pass).
struct where {
  char set;
};

class CandidateGates : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::quiet_contact_state();
    auto& m = ft8_mod1;
    // Own call W9XYZ, partner UF0XYZ at KO85, both standard.
    m.hiscall = m.hisbcall = "";
    ft8apset(1, 0);  // forget an earlier partner
    m.hiscall = m.hisbcall = "UF0XYZ";
    m.hisgrid4 = "KO85";
    m.lhiscallstd = true;
    m.lapmyc = true;
    tone8();
    ft8apset(1, 0);
    c_.args.lhiscallshort = false;
    c_.args.lnohisgrid = false;
    c_.args.lqsoband = false;  // no partner fallback after a failed pass
    c_.call.lsyncweak = true;  // no plain pass: only the a-priori passes decode
    c_.work->s8.fill(1.0f);
  }
  // Runs the passes of round isd with `good` in the set `w` and the other
  // message in the two others; the decoded text, or "" for none.
  std::string passes(int isd, const llr174& good, where w) {
    const llr174 other = llrs_of(kOther);
    c_.args.msg37.blank();
    c_.args.iaptype = 0;
    const ft8::step r = c_.call.decoding_passes(isd, w.set == 'a' ? good : other,
                                                w.set == 'b' ? good : other,
                                                w.set == 'c' ? good : other, other);
    if (r != ft8::step::decoded) return "";
    return std::string(c_.args.msg37.trimmed());
  }
  // Tone-power ratio x of the first nine data symbols on the expected
  // tones e(j): strength x there, 1 on the seven other tones.
  template <typename E>
  void quick_ratio(float x, E&& expected) {
    c_.work->s8.fill(1.0f);
    for (int j = 8; j <= 16; ++j) c_.work->s8(expected(j - 7), j) = x;
  }
  candidate_call c_;
};

// Type 3 (own call and partner fixed, passes 5-7 at QSO progress 1).
TEST_F(CandidateGates, PartnerPassNeedsThePartnerNearTheQsoFrequencies) {
  const char* const msg = "W9XYZ UF0XYZ -05";
  const llr174 good = turned(msg, 1, 58);
  struct Case {
    const char* what;
    float f1;
    int nftx;
    bool seen, partner, hintoff, qsodone, qsomsg;
    bool decoded;
  };
  const Case cases[] = {
      {"at the receive frequency", 1500.0f, 1500, true, true, false, false, false, true},
      {"own-call symbols not seen", 1500.0f, 1500, false, true, false, false, false, false},
      {"off both QSO frequencies", 1600.0f, 1500, true, true, false, false, false, false},
      {"at the transmit frequency", 1600.0f, 1600, true, true, false, false, false, true},
      {"no partner", 1500.0f, 1500, true, false, false, false, false, false},
      {"partner hints off", 1500.0f, 1500, true, true, true, false, false, false},
      {"partner already decoded in this call", 1500.0f, 1500, true, true, false, true, false, false},
      {"partner's message already in", 1500.0f, 1500, true, true, false, false, true, false},
  };
  c_.args.nqsoprogress = 1;
  for (const Case& k : cases) {
    c_.args.f1 = k.f1;
    c_.args.nftx = k.nftx;
    c_.call.lqsoseen = k.seen;
    c_.args.lhiscallshort = !k.partner;
    c_.args.lhintoff = k.hintoff;
    c_.args.lqsodone = k.qsodone;
    ft8_mod1.lqsomsgdcd = k.qsomsg ? 1 : 0;
    EXPECT_EQ(passes(1, good, {'a'}), k.decoded ? msg : "") << k.what;
    if (k.decoded) {
      EXPECT_EQ(c_.args.iaptype, 3) << k.what;
    }
  }
  ft8_mod1.lqsomsgdcd = 0;
}

// The quick tests of the own-call passes (type 3 at passes 5 and 6) and of
// the CQ passes (type 1 at passes 20 and 21): a first pass needs a ratio
// of 1.0, a second one 1.2 (own call) or 1.3 (CQ; 1.2 in sensitive modes).
TEST_F(CandidateGates, QuickTestsSkipHopelessFirstAndSecondPasses) {
  auto& m = ft8_mod1;
  const auto myc = [&](int j) { return m.idtonemyc(j); };
  const auto cq = [&](int j) { return m.idtone25(2, j); };
  const char* const to_us = "W9XYZ UF0XYZ -05";
  const char* const cq_msg = "CQ K1ABC FN42";
  struct Case {
    const char* what;
    bool cqpass;
    float ratio;
    char set;
    bool sens, cqcand, decoded;
  };
  const Case cases[] = {
      {"own call, pass 5, ratio 0.95", false, 0.95f, 'c', false, false, false},
      {"own call, pass 5, ratio 1.05", false, 1.05f, 'c', false, false, true},
      {"own call, pass 6, ratio 1.15", false, 1.15f, 'b', false, false, false},
      {"own call, pass 6, ratio 1.25", false, 1.25f, 'b', false, false, true},
      {"own call, pass 7, no test", false, 0.5f, 'a', false, false, true},
      {"CQ, pass 20, ratio 0.95", true, 0.95f, 'c', false, false, false},
      {"CQ, pass 20, ratio 1.05", true, 1.05f, 'c', false, false, true},
      {"CQ, pass 20, ratio 0.5, CQ-shaped candidate", true, 0.5f, 'c', false, true, true},
      {"CQ, pass 21, ratio 1.25", true, 1.25f, 'b', false, false, false},
      {"CQ, pass 21, ratio 1.35", true, 1.35f, 'b', false, false, true},
      {"CQ, pass 21, ratio 1.25, sensitive", true, 1.25f, 'b', true, false, true},
      {"CQ, pass 21, ratio 1.15, sensitive", true, 1.15f, 'b', true, false, false},
  };
  for (const Case& k : cases) {
    c_.args.nqsoprogress = k.cqpass ? 0 : 1;  // row 0: CQ at 20-22; row 1: type 3 at 5-7
    c_.call.lqsoseen = true;
    c_.call.lcqcand = k.cqcand;
    c_.args.lft8sens = k.sens;
    if (k.cqpass)
      quick_ratio(k.ratio, cq);
    else
      quick_ratio(k.ratio, myc);
    const char* msg = k.cqpass ? cq_msg : to_us;
    const llr174 good = k.cqpass ? turned(msg, 1, 28) : turned(msg, 1, 58);
    EXPECT_EQ(passes(1, good, {k.set}), k.decoded ? msg : "") << k.what;
  }
}

// Type 2 (own call fixed, passes 17-19 at QSO progress 4) and the rounds
// in which a-priori passes run.
TEST_F(CandidateGates, OwnCallPassAndTheRoundsOfEachType) {
  const char* const to_us = "W9XYZ K1ABC -05";
  const llr174 good2 = turned(to_us, 1, 29);
  const char* const from_him = "W9XYZ UF0XYZ -05";
  const llr174 good3 = turned(from_him, 1, 58);
  c_.args.nqsoprogress = 4;
  c_.call.lmycand = true;  // past the own-call quick tests
  struct Case {
    const char* what;
    int isd;
    bool type3;  // the partner's message (type 3) instead of one to us (type 2)
    int nmyctone;
    bool rescue, hislist, decoded;
  };
  const Case cases[] = {
      {"own call in 2 of its symbols", 1, false, 2, false, false, true},
      {"own call in 1 of its symbols", 1, false, 1, false, false, false},
      {"sync rescued by the candidate flag", 1, false, 2, true, false, false},
      {"round 8, own-call candidate: type 2", 8, false, 2, false, false, true},
      {"round 8, own-call candidate: no type 3", 8, true, 2, false, false, false},
      {"round 9, own-call candidate: type 3 again", 9, true, 2, false, false, true},
      {"round 5, own-call candidate: nothing", 5, false, 2, false, false, false},
      {"partner rounds, round 2", 2, false, 2, false, true, true},
      {"partner rounds, round 8", 8, false, 2, false, true, false},
      {"partner rounds, round 9: no own-call pass", 9, false, 2, false, true, false},
      {"partner rounds, round 9: type 3", 9, true, 2, false, true, true},
  };
  for (const Case& k : cases) {
    c_.call.lqsoseen = k.type3;
    c_.call.nmyctone = k.nmyctone;
    c_.call.lcandrescue = k.rescue;
    c_.call.lhislist = k.hislist;
    const char* msg = k.type3 ? from_him : to_us;
    EXPECT_EQ(passes(k.isd, k.type3 ? good3 : good2, {'a'}), k.decoded ? msg : "") << k.what;
  }
}

// Types 4, 5 and 6 (the whole message fixed: RRR, 73, RR73 at passes
// 14-16, 11-13 and 8-10 of QSO progress 3); their groups read llrc, llrb,
// llrb.
TEST_F(CandidateGates, ReplyPassesFixTheirOwnSignOff) {
  c_.args.nqsoprogress = 3;
  struct Case {
    const char* msg;
    bool rrr, s73, rr73;
    char set;
    int type;  // 0: not decoded
  };
  const Case cases[] = {
      {"W9XYZ UF0XYZ RRR", true, false, false, 'b', 4},
      {"W9XYZ UF0XYZ RRR", true, false, false, 'a', 0},
      {"W9XYZ UF0XYZ 73", false, true, false, 'b', 5},
      {"W9XYZ UF0XYZ 73", false, true, false, 'a', 0},
      {"W9XYZ UF0XYZ RR73", false, false, true, 'b', 6},
      {"W9XYZ UF0XYZ RR73", false, false, true, 'c', 6},
      {"W9XYZ UF0XYZ RR73", false, false, true, 'a', 0},
      {"W9XYZ UF0XYZ RR73", false, true, false, 'b', 0},  // only the flag seen opens a pass
  };
  for (const Case& k : cases) {
    c_.call.lrrrseen = k.rrr;
    c_.call.l73seen = k.s73;
    c_.call.lrr73seen = k.rr73;
    const std::string what = std::string(k.msg) + " in llr" + k.set;
    EXPECT_EQ(passes(1, turned(k.msg, 1, 77), {k.set}), k.type ? k.msg : "") << what;
    if (k.type) {
      EXPECT_EQ(c_.args.iaptype, k.type) << what;
    }
  }
}

// Type 31 (the partner calling CQ, passes 23-25 with partner hints off):
// his grid is fixed too unless it is missing.
TEST_F(CandidateGates, PartnersCqFixesHisGridOnlyWhenKnown) {
  c_.args.nqsoprogress = 1;
  c_.args.lhintoff = true;
  ft8_mod1.lenabledxcsearch = true;
  c_.call.lcqhisseen = true;
  const char* const other_grid = "CQ UF0XYZ KO86";
  const char* const his_grid = "CQ UF0XYZ KO85";
  struct Case {
    const char* msg;
    bool nogrid;
    bool decoded;
  };
  const Case cases[] = {
      {other_grid, true, true}, {other_grid, false, false}, {his_grid, false, true}};
  for (const Case& k : cases) {
    c_.args.lnohisgrid = k.nogrid;
    EXPECT_EQ(passes(1, turned(k.msg, 1, 58), {'a'}), k.decoded ? k.msg : "")
        << k.msg << ", grid missing " << k.nogrid;
    if (k.decoded) {
      EXPECT_EQ(c_.args.iaptype, 31);
    }
  }
  ft8_mod1.lenabledxcsearch = false;
}

// Hound mode, type 21 (own call and Fox fixed, passes 5-7 at progress 1):
// only on the Fox's 60 Hz slots within 245 Hz of the receive frequency.
TEST_F(CandidateGates, HoundPassesOnTheFoxSlotsOnly) {
  auto& m = ft8_mod1;
  m.lhound = true;
  m.hiscall = m.hisbcall = "";
  ft8apset(1, 0);
  m.hiscall = m.hisbcall = "UF0XYZ";
  ft8apset(1, 0);
  c_.args.nqsoprogress = 1;
  const char* const msg = "W9XYZ UF0XYZ -05";
  const struct { float df; bool decoded; } cases[] = {
      {0.0f, true}, {62.0f, true}, {63.5f, false}, {58.0f, false}, {240.0f, true}, {-123.0f, true},
      {300.0f, false}};
  for (const auto& k : cases) {
    c_.args.f1 = 1500.0f + k.df;
    EXPECT_EQ(passes(1, turned(msg, 1, 58), {'a'}), k.decoded ? msg : "") << k.df << " Hz off";
  }
  m.lhound = false;
}

// Plain passes are not run for a candidate whose sync was only rescued.
TEST_F(CandidateGates, NoPlainPassForARescuedCandidate) {
  const llr174 l = llrs_of(kOther);
  c_.call.lsyncweak = false;
  c_.args.nqsoprogress = 3;
  for (bool rescue : {false, true}) {
    c_.call.lcandrescue = rescue;
    c_.args.msg37.blank();
    const bool ok = c_.call.decoding_passes(1, l, l, l, l) == ft8::step::decoded;
    EXPECT_EQ(ok, !rescue) << "rescue " << rescue;
  }
}

// A payload of a type the passes do not accept (i3 = 0, n3 = 6) is
// refused before unpacking, although the unpacker reads it.
TEST_F(CandidateGates, PayloadTypesBeyondTheKnownOnesAreRefused) {
  // A call, grid AA00 and power field 0 in the layout of that type.
  farray<std::int8_t, 1, 77> bits = ft8test::message_bits(kOther);
  for (int k = 29; k <= 71; ++k) bits(k) = 0;
  bits(72) = 1;
  bits(73) = 1;
  bits(74) = 0;
  bits(75) = bits(76) = bits(77) = 0;
  {
    fstr<77> c77;
    for (int k = 1; k <= 77; ++k) c77(k) = static_cast<char>('0' + bits(k));
    fstr<37> text;
    bool ok = false;
    unpack77(c77, 1, text, ok, 1, 1500);
    ASSERT_TRUE(ok);
  }
  farray<std::int8_t, 1, 174> cw;
  encode174_91(bits.data(), cw.data());
  llr174 l;
  for (int k = 1; k <= 174; ++k) l(k) = cw(k) ? 4.0f : -4.0f;
  c_.call.lsyncweak = false;
  c_.args.nqsoprogress = 3;
  c_.args.msg37.blank();
  EXPECT_NE(c_.call.decoding_passes(1, l, l, l, l), ft8::step::decoded);
}

// Reply flags from the candidate's strongest tones: symbols 8-26 and
// 8-29 against the partner's first message (row 1), and data symbols
// 24-58 against his RRR, RR73 and 73 (rows 54, 55, 56).
class ReplyFlags : public CandidateGates {
 protected:
  // Strongest tone `tone` at channel symbol k.
  void hard(int k, int tone) {
    for (int t = 0; t <= 7; ++t) c_.work->s8(t, k) = 1.0f;
    c_.work->s8(tone, k) = 10.0f;
  }
  // A tone at data symbol j that none of the rows listed has there.
  int none_of(int j, std::initializer_list<int> rows) {
    for (int t = 0; t <= 7; ++t) {
      bool used = false;
      for (int r : rows) used = used || ft8_mod1.idtone56(r, j) == t;
      if (!used) return t;
    }
    return 0;
  }
  // Symbols 8-29 match row 1 at `calls` (channel symbols), nowhere else.
  void calls_at(const std::set<int>& calls) {
    for (int k = 8; k <= 29; ++k) hard(k, calls.count(k) ? ft8_mod1.idtone56(1, k - 7) : none_of(k - 7, {1}));
  }
  // Data symbols 24-58 match row r at the first n[r] of the symbols where
  // it differs from the two other rows (listed from the last symbol back),
  // and none of the three rows elsewhere.
  void signoff(int nrrr, int nrr73, int n73) {
    const int rows[3] = {54, 55, 56};
    const int want[3] = {nrrr, nrr73, n73};
    std::set<int> used;
    for (int j = 24; j <= 58; ++j) hard(ft8::data_symbol(j), none_of(j, {54, 55, 56}));
    for (int i = 0; i < 3; ++i) {
      int n = 0;
      for (int j = 58; j >= 24 && n < want[i]; --j) {
        const int t = ft8_mod1.idtone56(rows[i], j);
        bool unique = true;
        for (int o : rows)
          if (o != rows[i] && ft8_mod1.idtone56(o, j) == t) unique = false;
        if (!unique || used.count(j)) continue;
        used.insert(j);
        hard(ft8::data_symbol(j), t);
        ++n;
      }
      ASSERT_EQ(n, want[i]) << "row " << rows[i];
    }
  }
  std::string flags() {
    c_.call.reply_flags();
    std::string f;
    if (c_.call.lqsocalls) f += "calls ";
    if (c_.call.lqsoseen) f += "seen ";
    if (c_.call.lrrrseen) f += "RRR ";
    if (c_.call.lrr73seen) f += "RR73 ";
    if (c_.call.l73seen) f += "73 ";
    return f;
  }
};

TEST_F(ReplyFlags, PartnersCallsInTheFirstSymbols) {
  c_.args.nqsoprogress = 1;
  const auto first = [](int from, int n) {
    std::set<int> s;
    for (int k = from; k < from + n; ++k) s.insert(k);
    return s;
  };
  const struct { std::set<int> at; const char* want; } cases[] = {
      {first(8, 7), "calls seen "},   // 7 of symbols 8-26
      {first(8, 6), "seen "},         // 6 of them: more than 3 of 8-29
      {first(27, 3), ""},             // 3 of 8-29
      {{26, 27, 28, 29}, "seen "},    // 4 of 8-29, at its end
      {{20, 21, 22, 23, 24, 25, 26}, "calls seen "},
  };
  for (const auto& c : cases) {
    calls_at(c.at);
    EXPECT_EQ(flags(), c.want) << c.at.size() << " symbols from " << *c.at.begin();
  }
}

TEST_F(ReplyFlags, OneSignOffWinsAboveSixMatches) {
  calls_at({});
  const struct { int progress, nrrr, nrr73, n73; const char* want; } cases[] = {
      {3, 0, 7, 0, "RR73 "},
      {3, 0, 6, 0, ""},
      {4, 0, 7, 0, "RR73 "},
      {2, 0, 9, 0, ""},         // not at this stage of the contact
      {3, 8, 0, 0, "RRR "},
      {3, 0, 0, 7, "73 "},
      {3, 8, 8, 0, "RR73 "},    // RR73 and RRR level: RR73
      {3, 0, 8, 8, "73 "},      // RR73 and 73 level: 73
      {3, 8, 0, 8, "73 "},      // RRR and 73 level: 73
      {3, 7, 9, 8, "RR73 "},
  };
  for (const auto& c : cases) {
    c_.args.nqsoprogress = c.progress;
    signoff(c.nrrr, c.nrr73, c.n73);
    EXPECT_EQ(flags(), c.want) << "progress " << c.progress << ": RRR " << c.nrrr << ", RR73 " << c.nrr73
                               << ", 73 " << c.n73;
  }
  // Near the transmit frequency only: the calls count, the sign-offs not.
  c_.args.nqsoprogress = 3;
  calls_at({8, 9, 10, 11});
  signoff(0, 9, 0);
  c_.args.f1 = 1600.0f;
  c_.args.nftx = 1600;
  EXPECT_EQ(flags(), "seen ");
  c_.args.nftx = 1500;
  EXPECT_EQ(flags(), "");  // near neither
}

// After a failed a-priori pass of type 3 or more in round 1, the partner
// decoder gets its chance at the receive frequency; after pass 3 the
// follow-up decoder gets one while the Costas ratio is below 7.
TEST_F(CandidateGates, FallbacksAfterAFailedPass) {
  auto& m = ft8_mod1;
  m.nlasttx = 3;
  m.lastrxmsg.flag = 0;
  m.lastrxmsg.dt = 0.0f;
  c_.args.lqsoband = true;
  c_.args.nft8depth = 1;
  c_.call.ftsratio = 2.0f;
  struct Case {
    const char* what;
    int jpass, t;
    float df;
    bool decoded;
  };
  const Case cases[] = {
      {"after type 3 at the receive frequency", 5, 3, 0.0f, true},
      {"after type 3, 1.9 Hz off", 5, 3, 1.9f, true},
      {"after type 3, 2.1 Hz off", 5, 3, 2.1f, false},
      {"after type 2", 17, 2, 0.0f, false},
  };
  const ft8_spectra his = ft8test::crafted_spectra(ft8test::tones_of("W9XYZ UF0XYZ RR73"), {}, false);
  for (const Case& k : cases) {
    c_.call.partner_fallback_used = false;
    c_.args.lqsodone = false;
    c_.args.f1 = 1500.0f + k.df;
    c_.work->s8 = his;
    c_.args.msg37.blank();
    c_.args.lft8s = false;
    const bool ok = c_.call.after_failed_pass(1, k.jpass, k.t) == ft8::step::decoded;
    EXPECT_EQ(ok, k.decoded) << k.what;
    if (k.decoded) {
      EXPECT_EQ(c_.args.msg37, "W9XYZ UF0XYZ RR73") << k.what;
    }
  }

  // The follow-up of a message heard one period earlier.
  c_.args.lqsoband = false;
  c_.args.f1 = 1500.0f;
  c_.call.lprevmatch = true;
  c_.call.msgd = "K1ABC G4XYZ -12";
  c_.call.lcq = false;
  c_.work->s8 = ft8test::crafted_spectra(ft8test::tones_of("K1ABC G4XYZ RR73"), {}, false);
  c_.work->s8eq = c_.work->s8;
  const struct { int jpass; float ftsratio; bool decoded; } followups[] = {
      {3, 6.9f, true}, {3, 7.0f, false}, {2, 2.0f, false}, {4, 2.0f, false}};
  for (const auto& k : followups) {
    c_.call.ftsratio = k.ftsratio;
    c_.args.lsd = false;
    c_.args.msg37.blank();
    const bool ok = c_.call.after_failed_pass(1, k.jpass, 0) == ft8::step::decoded;
    EXPECT_EQ(ok, k.decoded) << "pass " << k.jpass << ", ratio " << k.ftsratio;
    if (k.decoded) {
      EXPECT_EQ(c_.args.msg37, "K1ABC G4XYZ RR73");
    }
  }
}

// Candidates kept for averaging in later periods: CQ-shaped ones after
// pass 22 and own-call ones after pass 19 of the last outer pass but one,
// at most 20 and 5, and none where a decode already stands.
TEST_F(CandidateGates, StoredSignalsForLaterPeriods) {
  c_.args.npass = 5;
  c_.args.ipass = 4;
  c_.call.lcqcand = true;
  c_.call.lmycand = true;
  c_.args.f1 = 1000.0f;
  c_.args.xdt = 0.3f;
  struct Case {
    const char* what;
    int jpass, ncq, nmyc;
    float decoded_df, decoded_ddt;  // a decode already at f1 + df, xdt + ddt
    int want_cq, want_myc;
  };
  const Case cases[] = {
      {"CQ list", 22, 0, 0, 100.0f, 0.0f, 1, 0},
      {"CQ list, 19 held", 22, 19, 0, 100.0f, 0.0f, 20, 0},
      {"CQ list full", 22, 20, 0, 100.0f, 0.0f, 20, 0},
      {"CQ decoded 4.9 Hz away", 22, 0, 0, 4.9f, 0.04f, 0, 0},
      {"CQ decoded 5.1 Hz away", 22, 0, 0, 5.1f, 0.0f, 1, 0},
      {"CQ decoded 0.06 s away", 22, 0, 0, 0.0f, 0.06f, 1, 0},
      {"own-call list", 19, 0, 4, 100.0f, 0.0f, 0, 5},
      {"own-call list full", 19, 0, 5, 100.0f, 0.0f, 0, 5},
      {"another pass", 21, 0, 0, 100.0f, 0.0f, 0, 0},
  };
  for (const Case& k : cases) {
    c_.args.ntmpcqsig = k.ncq;
    c_.args.ntmpmycsig = k.nmyc;
    c_.args.cqdecs(1, 1) = c_.args.f1 + k.decoded_df;
    c_.args.cqdecs(2, 1) = c_.args.xdt + k.decoded_ddt;
    c_.args.mycdecs(1, 1) = 6000.0f;
    c_.call.store_signal(k.jpass, 1);
    EXPECT_EQ(c_.args.ntmpcqsig, k.want_cq) << k.what;
    EXPECT_EQ(c_.args.ntmpmycsig, k.want_myc) << k.what;
  }
}

// Hound flags: the Fox's two-part message to us and his RR73, from the
// strongest tones at the Fox's slot.
TEST_F(CandidateGates, HoundFlagsOfTheFoxReply) {
  auto& m = ft8_mod1;
  m.lhound = true;
  tone8();
  const auto hard_data = [&](auto&& tone_of_j) {
    c_.work->s8.fill(1.0f);
    for (int j = 1; j <= 58; ++j) c_.work->s8(tone_of_j(j), ft8::data_symbol(j)) = 10.0f;
  };
  // Tones of neither Fox message where nothing is asked.
  const auto neither = [&](int j) {
    for (int t = 0; t <= 7; ++t)
      if (t != m.idtonefox73(j) && t != m.idtonespec(j) && t != m.idtone56(1, j)) return t;
    return 0;
  };
  // His RR73 in all 58 data symbols at progress 3: RR73 seen, the
  // two-part message not.
  c_.args.nqsoprogress = 3;
  hard_data([&](int j) { return m.idtonefox73(j); });
  c_.call.hound_flags();
  EXPECT_TRUE(c_.call.lfoxrr73);
  EXPECT_FALSE(c_.call.lfoxspec);
  // The two-part message's symbols (11-22 and 25) at progress 1.
  c_.args.nqsoprogress = 1;
  hard_data([&](int j) { return (j >= 11 && j <= 22) || j == 25 ? m.idtonespec(j) : neither(j); });
  c_.call.hound_flags();
  EXPECT_TRUE(c_.call.lfoxspec);
  EXPECT_FALSE(c_.call.lfoxrr73);
  EXPECT_EQ(c_.call.nspectone, 13);
  // Off the Fox's slots nothing is looked at.
  c_.args.f1 = 1504.0f;
  c_.call.hound_flags();
  EXPECT_FALSE(c_.call.lfoxspec);
  EXPECT_EQ(c_.call.nspectone, 0);
  m.lhound = false;
}

}  // namespace
}  // namespace zv
