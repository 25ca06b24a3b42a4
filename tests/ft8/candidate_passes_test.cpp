// Decoding passes of the candidate decoder on crafted LLR sets: which set
// each plain pass reads, the hard-error limit of the later passes, the
// ordered-statistics depth each candidate gets, and the refusal of the
// message that the CQ bits alone make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "candidate_call_util.h"
#include "ft8/ft8.h"

namespace zv {
namespace {

using ft8::llr174;
using ft8test::candidate_call;
using ft8test::llrs_of;

struct llr_sets {
  llr174 a, b, c, d;
};

llr174 zeros() {
  llr174 z;
  z.fill(0.0f);
  return z;
}

class CandidatePasses : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::quiet_contact_state();
    c_.args.nqsoprogress = 3;  // with no partner no a-priori pass runs
    c_.work->s8.fill(1.0f);
  }
  // Runs the 31 passes of round isd; the decoded text, or "" for none.
  std::string passes(int isd, const llr_sets& s) {
    c_.args.msg37.blank();
    c_.args.iaptype = 0;
    const ft8::step r = c_.call.decoding_passes(isd, s.a, s.b, s.c, s.d);
    if (r != ft8::step::decoded) return "";
    EXPECT_EQ(c_.args.nbadcrc, 0);
    return std::string(c_.args.msg37.trimmed());
  }
  candidate_call c_;
};

const char* const kA = "K1ABC G4XYZ -01";
const char* const kB = "K1ABC G4XYZ -02";
const char* const kC = "K1ABC G4XYZ -03";
const char* const kD = "K1ABC G4XYZ -04";

TEST_F(CandidatePasses, EachPlainPassReadsItsLlrSet) {
  // Each set holds its own message, or nothing (zeros); the first plain
  // pass that reads a filled set decodes its message.
  struct Case {
    int isd, ipass;
    bool lswl;
    const char* filled;  // which of a, b, c, d hold their message
    const char* want;
  };
  const Case cases[] = {
      {1, 1, false, "abcd", kD},  // pass 1: the normalised metric on the first outer pass
      {1, 2, false, "abcd", kA},  // later outer passes: the 1-symbol metric
      {1, 1, true, "abcd", kA},   // SWL: the 1-symbol metric at once
      {2, 1, true, "abcd", kA},   // round 2, first outer pass: the 1-symbol metric
      {2, 2, false, "abcd", kD},  // round 2, later outer passes: the normalised one
      {1, 2, false, "bcd", kB},   // pass 2 of round 1: the 2-symbol metric
      {2, 2, false, "abc", kA},   // pass 2 of round 2: the 1-symbol metric
      {1, 2, false, "cd", kC},    // pass 3: the 3-symbol metric
      {2, 2, false, "c", kC},
      {1, 2, true, "d", kD},      // pass 4 (SWL only): the normalised metric
      {1, 2, false, "d", ""},     // no pass 4 without SWL
  };
  for (const Case& k : cases) {
    const std::string f = k.filled;
    auto set = [&](char name, const char* text) { return f.find(name) != std::string::npos ? llrs_of(text) : zeros(); };
    const llr_sets s{set('a', kA), set('b', kB), set('c', kC), set('d', kD)};
    c_.args.ipass = k.ipass;
    c_.args.lswl = k.lswl;
    EXPECT_EQ(passes(k.isd, s), k.want) << "round " << k.isd << ", outer pass " << k.ipass
                                        << ", swl " << k.lswl << ", filled " << k.filled;
    if (!std::string(k.want).empty()) {
      EXPECT_EQ(c_.args.iaptype, 0);
    }
  }
}

// The codeword LLRs of kA at magnitude 4 with `errors` bits of the
// parity part turned against it at magnitude 0.2: belief propagation
// decodes it and counts that many hard errors.
llr174 with_hard_errors(int errors) {
  llr174 l = llrs_of(kA);
  for (int k = 92; k < 92 + errors; ++k) l(k) = l(k) > 0.0f ? -0.2f : 0.2f;
  return l;
}

TEST_F(CandidatePasses, HardErrorLimitHoldsFromPassThreeOn) {
  c_.args.ipass = 2;  // pass 1 reads a, pass 2 b, pass 3 c
  struct Case {
    int pass, errors;
    bool decoded;
  };
  const Case cases[] = {{1, 45, true}, {2, 45, true}, {3, 39, true}, {3, 40, false}, {3, 45, false}};
  for (const Case& k : cases) {
    llr_sets s{zeros(), zeros(), zeros(), zeros()};
    (k.pass == 1 ? s.a : k.pass == 2 ? s.b : s.c) = with_hard_errors(k.errors);
    EXPECT_EQ(passes(1, s), k.decoded ? kA : "") << "pass " << k.pass << ", " << k.errors << " errors";
    if (k.decoded) {
      EXPECT_EQ(c_.call.nharderror, k.errors);
    }
  }
}

// Bits an a-priori pass fixes: positions and their +-1 values.
struct fixed_bits {
  std::vector<std::pair<int, int>> bits;
};

// Noisy codeword LLRs of `text` that belief propagation and ordered
// statistics of depth 3 cannot decode, and depths 4 and 5 can (first
// seed from 1 that does so; printed), with the bits `ap` fixed the way an
// a-priori pass fixes them (at 1.01 times the largest LLR).
llr174 needs_depth(int depth, const char* text, const fixed_bits& ap = {}) {
  const auto cw = ft8test::codeword_of(text);
  farray<std::int8_t, 1, 174> mask, out;
  farray<std::int8_t, 1, 77> m77;
  mask.fill(0);
  for (const auto& [k, v] : ap.bits) mask(k) = 1;
  auto decodes = [&](const llr174& l, int depth) {
    int nh = -1;
    float dmin = 0.0f;
    osd174_91(l.data(), mask.data(), depth, m77.data(), out.data(), nh, dmin);
    if (nh < 0) return -1;  // failed
    for (int k = 1; k <= 174; ++k)
      if (out(k) != cw(k)) return 0;  // another codeword
    return nh <= 39 && static_cast<float>(nh) + dmin < 60.0f ? 1 : 0;
  };
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    const llr174 l = ft8test::noisy_llrs_of(text, 0.95f, seed);
    llr174 z = l;
    float apmag = 0.0f;
    for (float v : l) apmag = std::max(apmag, std::fabs(v));
    for (const auto& [k, v] : ap.bits) z(k) = 1.01f * apmag * static_cast<float>(v);
    int nh = 0, iter = 0;
    bpdecode174_91(z.data(), mask.data(), 30, m77.data(), out.data(), nh, iter);
    if (nh >= 0) continue;
    if (decodes(z, depth - 1) == -1 && decodes(z, depth) == 1 && decodes(z, 5) == 1) {
      std::printf("LLRs of %s that need depth %d: noise seed %u, sigma 0.95, %zu bits fixed\n", text, depth,
                  seed, ap.bits.size());
      return l;
    }
  }
  ADD_FAILURE() << "no seed up to 3000 needs depth " << depth;
  return zeros();
}

llr174 needs_depth_four(const char* text, const fixed_bits& ap = {}) { return needs_depth(4, text, ap); }

TEST_F(CandidatePasses, OrderedStatisticsDepthFollowsTheCandidate) {
  const llr174 l = needs_depth_four(kA);
  const llr_sets s{l, l, l, l};
  struct Case {
    const char* what;
    bool lhisseen, lhintoff, near_rx, lmycand, lhound, lqsoonly;
    bool decoded;  // depth 4 or 5
  };
  const Case cases[] = {
      {"plain candidate: depth 3", false, false, true, false, false, false, false},
      {"partner seen with partner hints off, at the receive frequency: 4", true, true, true, false, false, false, true},
      {"the same away from the receive frequency: 3", true, true, false, false, false, false, false},
      {"partner seen, hints on: 3", true, false, true, false, false, false, false},
      {"own-call candidate, partner seen, hints off, at the receive frequency: 4", true, true, true, true, false, false, true},
      {"own-call candidate with hints on, plain pass: 3", true, false, true, true, false, false, false},
      {"decode at the QSO frequency only: 5", false, false, true, false, false, true, true},
      {"Hound mode: 3", true, true, true, false, true, false, false},
      {"Hound mode, QSO frequency only: 5", false, false, true, false, true, true, true},
  };
  for (const Case& k : cases) {
    ft8_mod1.lhound = k.lhound;
    c_.args.nqsoprogress = k.lhound ? 2 : 3;  // rows without an a-priori pass here
    c_.call.lhisseen = k.lhisseen;
    c_.args.lhintoff = k.lhintoff;
    c_.args.f1 = k.near_rx ? 1500.0f : 1520.0f;
    c_.args.nftx = k.near_rx ? 1500 : 1540;
    c_.call.lmycand = k.lmycand;
    c_.args.lqsoonly = k.lqsoonly;
    EXPECT_EQ(passes(1, s), k.decoded ? kA : "") << k.what;
  }
}

// The own-call pass (type 2: the own call and i3 = 1 fixed) of a message
// to us: deeper search near our frequencies, unless the partner's message
// is already in or a partner is set while his hints are on.
// Decoding at the QSO frequency only searches deepest (depth 5), in
// Hound mode as well.
TEST_F(CandidatePasses, QsoFrequencyOnlySearchesDeepest) {
  const llr174 l = needs_depth(5, kA);
  const llr_sets s{l, l, l, l};
  for (bool hound : {false, true})
    for (bool qsoonly : {false, true}) {
      ft8_mod1.lhound = hound;
      c_.args.nqsoprogress = hound ? 2 : 3;
      c_.call.lhisseen = true;
      c_.args.lhintoff = true;  // depth 4 otherwise, at the receive frequency
      c_.args.lqsoonly = qsoonly;
      EXPECT_EQ(passes(1, s), qsoonly ? kA : "") << "hound " << hound << ", QSO frequency only " << qsoonly;
    }
  ft8_mod1.lhound = false;
}

TEST_F(CandidatePasses, OrderedStatisticsDepthOfTheOwnCallPass) {
  auto& m = ft8_mod1;
  m.hiscall = m.hisbcall = "UF0XYZ";
  m.lhiscallstd = true;
  m.lapmyc = true;
  ft8apset(1, 0);
  fixed_bits own;
  for (int k = 1; k <= 29; ++k) own.bits.push_back({k, m.apsym(k)});
  own.bits.insert(own.bits.end(), {{75, -1}, {76, -1}, {77, 1}});
  const char* const to_us = "W9XYZ K1ABC -05";
  const llr174 l = needs_depth_four(to_us, own);
  const llr_sets s{l, l, l, l};
  c_.args.nqsoprogress = 0;   // row 0: the own-call passes 17-19, the CQ passes 20-22
  c_.call.lsyncweak = true;   // no plain pass
  c_.call.lmycand = true;     // past the own-call quick tests
  struct Case {
    const char* what;
    float f1;
    int nftx;
    bool partner, lhintoff, lhisseen, qsomsg;
    bool decoded;
  };
  const Case cases[] = {
      {"at the receive frequency: 4", 1500.0f, 1500, false, false, false, false, true},
      {"at the transmit frequency only: 4", 1520.0f, 1520, false, false, false, false, true},
      {"at neither: 3", 1520.0f, 1540, false, false, false, false, false},
      {"partner's message already in: 3", 1500.0f, 1500, false, false, false, true, false},
      {"partner set, hints on: 3", 1500.0f, 1500, true, false, false, false, false},
      {"partner set, hints off: 4", 1500.0f, 1500, true, true, false, false, true},
  };
  for (const Case& k : cases) {
    c_.args.f1 = k.f1;
    c_.args.nftx = k.nftx;
    c_.args.lhiscallshort = !k.partner;
    c_.args.lhintoff = k.lhintoff;
    c_.call.lhisseen = k.lhisseen;
    m.lqsomsgdcd = k.qsomsg ? 1 : 0;
    EXPECT_EQ(passes(1, s), k.decoded ? to_us : "") << k.what;
    if (k.decoded) {
      EXPECT_EQ(c_.args.iaptype, 2) << k.what;
    }
  }
  m.lqsomsgdcd = 0;
}

// "CQ DE AA00": the CQ token, the token DE in the second call field and
// grid AA00 (all zero), i3 = 1.
farray<std::int8_t, 1, 77> cq_de_aa00_bits() {
  farray<std::int8_t, 1, 77> m;
  m.fill(0);
  m(27) = 1;  // first call field 28 bits = 2 (CQ)
  m(77) = 1;  // i3 = 1
  return m;
}

TEST_F(CandidatePasses, CqPassRefusesWhatTheCqBitsAloneMake) {
  const auto bits = cq_de_aa00_bits();
  {
    fstr<77> c77;
    for (int k = 1; k <= 77; ++k) c77(k) = static_cast<char>('0' + bits(k));
    fstr<37> msg;
    bool ok = false;
    unpack77(c77, 1, msg, ok, 1, 1500);
    ASSERT_TRUE(ok);
    ASSERT_EQ(msg, "CQ DE AA00");
  }
  farray<std::int8_t, 1, 174> cw;
  encode174_91(bits.data(), cw.data());
  llr174 de;
  for (int k = 1; k <= 174; ++k) de(k) = cw(k) ? 4.0f : -4.0f;
  const llr174 real = llrs_of("CQ K1ABC FN42");

  c_.args.nqsoprogress = 0;  // row 0: the CQ passes 20-22
  c_.call.lcqcand = true;    // past the CQ quick tests
  c_.call.lsyncweak = true;  // no plain pass
  EXPECT_EQ(passes(1, {de, de, de, de}), "");
  EXPECT_EQ(passes(1, {real, real, real, real}), "CQ K1ABC FN42");
  EXPECT_EQ(c_.args.iaptype, 1);
  // A plain pass is not the CQ pass: it keeps the message.
  c_.call.lsyncweak = false;
  EXPECT_EQ(passes(1, {de, de, de, de}), "CQ DE AA00");
  EXPECT_EQ(c_.args.iaptype, 0);
}

}  // namespace
}  // namespace zv
