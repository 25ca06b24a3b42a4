// The partner attempts of the candidate decoder on noise at depth 3: in
// the stages of a contact where depth 3 has rules of its own, thousands of
// candidates whose four spectrum variants hold only noise give a reply of
// the partner no more often than the partner decoder's strictest rules
// allow, while a weak real reply is still found.  Noise must meet the
// partner decoder as it is (square roots squeeze it towards a signal's
// ratios), and depth 3 asks the quality that depth 1 asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "candidate_call_util.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::candidate_call;

struct stage {
  int nlasttx;
  const char* last;  // the partner's last message to us, "" for none
};

// Own call W9XYZ, partner UF0XYZ: the stages after his first message to
// us.  (Before it, while we call him or await his report, the partner
// decoder uses its depth-1 rules at every depth.)
const stage kStages[] = {
    {2, "W9XYZ UF0XYZ -07"},
    {3, "W9XYZ UF0XYZ R-07"},
    {4, "W9XYZ UF0XYZ RRR"},
};

class PartnerOnNoise : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::standard_partner_tables();
    ft8_mod1.lapmyc = true;
    ft8_mod1.lqsomsgdcd = 0;
    c_.args.nft8depth = 3;
    c_.args.ipass = 3;  // all four spectrum variants
    c_.call.ftsratio = 2.0f;
  }
  static void set_stage(const stage& s) {
    ft8_mod1.nlasttx = s.nlasttx;
    ft8_mod1.lastrxmsg.flag = s.last[0] != '\0' ? 1 : 0;
    ft8_mod1.lastrxmsg.msg = s.last;
    ft8_mod1.lastrxmsg.dt = 0.0f;
  }
  // One partner attempt (the spectra of attempts 2 and 3); true when it
  // gives a message.
  bool attempt() {
    c_.args.msg37.blank();
    c_.args.lft8s = false;
    return c_.call.partner_cascade(true, false);
  }
  candidate_call c_;
};

// The strictest rules of the partner decoder take about one pure-noise
// spectrum in 10^4 for a reply (as at depth 1, where no stage loosens
// them): 2 of the 24,000 below.  The decoder that ran square roots of the
// spectra at depth 3 took 14 of them, the one that took a quality below
// 4.0 at depth 3 took 31.
TEST_F(PartnerOnNoise, ReplyFromNoiseAtDepthThreeIsRare) {
  constexpr int kCandidates = 2000;
  constexpr int kBound = 8;
  const ft8_tones any = ft8test::tones_of("K1ABC G4XYZ RR73");  // amplitude 0: noise alone
  std::vector<ft8_spectra> pool;
  pool.reserve(4 * kCandidates);
  for (unsigned seed = 0; seed < 4 * kCandidates; ++seed) pool.push_back(ft8test::noisy_spectra(any, 0.0f, seed));
  int replies = 0;
  for (const stage& s : kStages) {
    set_stage(s);
    int n = 0;
    std::string first;
    for (int i = 0; i < kCandidates; ++i) {
      c_.work->s8 = pool[4 * i];
      c_.work->s8eq = pool[4 * i + 1];
      c_.work->s8half = pool[4 * i + 2];
      c_.work->s8full = pool[4 * i + 3];
      if (attempt() && n++ == 0)
        first = std::string(c_.args.msg37.trimmed()) + " from candidate " + std::to_string(i);
    }
    std::printf("last sent %d, last heard [%s]: noise seeds 0..%d: %d replies %s\n", s.nlasttx, s.last,
                4 * kCandidates - 1, n, first.c_str());
    replies += n;
  }
  EXPECT_LE(replies, kBound);
}

TEST_F(PartnerOnNoise, WeakReplyIsStillFound) {
  set_stage({2, "W9XYZ UF0XYZ -07"});
  const char* sent = "W9XYZ UF0XYZ RR73";
  const unsigned seed = 77;
  std::printf("reply seed %u\n", seed);
  const ft8_tones t = ft8test::tones_of(sent);
  c_.work->s8 = ft8test::noisy_spectra(t, 1.5f, seed);
  c_.work->s8eq = c_.work->s8;
  c_.work->s8half = c_.work->s8;
  c_.work->s8full = c_.work->s8;
  ASSERT_TRUE(attempt());
  EXPECT_EQ(c_.args.msg37, sent);
}

}  // namespace
}  // namespace zv
