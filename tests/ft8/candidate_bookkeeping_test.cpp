// Bookkeeping after an accepted decode: the partner seen busy (calling CQ
// or working another station at the receive frequency), the refusal of a
// known-message decode whose pair of calls was already decoded, and the
// subtraction, aligned on the decoded signal to a fraction of a sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "candidate_call_util.h"

namespace zv {
namespace {

using ft8test::candidate_call;

class CandidateBookkeeping : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::quiet_contact_state();
    auto& m = ft8_mod1;
    m.mycall = m.mybcall = "K1ABC";
    m.mycalllen1 = 5;
    m.hiscall = m.hisbcall = "UF0XYZ";
    m.msgroot = "K1ABC UF0XYZ";
    m.msgrootlen = 12;
    m.lhiscallstd = true;
    m.nlasttx = 3;
  }
  // Hands `msg` (type 1) to the bookkeeping of call c as an accepted decode.
  static void keep(candidate_call& c, const char* msg, bool lft8s = false, bool lsd = false, int i3 = 1) {
    c.args.msg37 = msg;
    c.args.i3 = i3;
    c.args.n3 = 1;
    c.args.lft8s = lft8s;
    c.args.lsd = lsd;
    c.args.nbadcrc = 0;
    c.call.bookkeeping();
  }
};

TEST_F(CandidateBookkeeping, PartnerSeenBusyAtTheReceiveFrequency) {
  struct Case {
    const char* hiscall;
    const char* msg;
    int i3;
    float f1;
    bool lhintoff;
    int nlasttx;
    bool busy;
  };
  // A standard message (type 1) that names the partner but not first as
  // us: he works somebody else.  Other types count only as his CQ, with
  // his call right after "CQ " or after a two-letter modifier.
  const Case cases[] = {
      {"UF0XYZ", "G4ABC UF0XYZ -05", 1, 1500.0f, false, 3, true},
      {"UF0XYZ", "CQ UF0XYZ KO85", 1, 1500.0f, false, 3, true},
      {"UF0XYZ", "K1ABC UF0XYZ -05", 1, 1500.0f, false, 3, false},  // working us
      {"UF0XYZ", "G4ABC UF0XYZ -05", 1, 1502.0f, false, 3, false},  // away from the receive frequency
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1500.0f, false, 3, true},
      {"PJ4/UF0XYZ", "CQ DX PJ4/UF0XYZ", 4, 1500.0f, false, 3, true},
      {"PJ4/UF0XYZ", "CQ POTA PJ4/UF0XYZ", 4, 1500.0f, false, 3, false},  // longer modifiers
      {"PJ4/UF0XYZ", "CQ PJ4/G4ABC", 4, 1500.0f, false, 3, false},        // somebody else's CQ
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1502.0f, false, 3, false},
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1500.0f, true, 3, false},        // partner hints off
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1500.0f, false, 0, false},       // nothing sent yet
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1500.0f, false, 5, true},
      {"PJ4/UF0XYZ", "CQ PJ4/UF0XYZ", 4, 1500.0f, false, 6, false},
  };
  for (const Case& k : cases) {
    ft8_mod1.hiscall = k.hiscall;
    ft8_mod1.msgroot = "K1ABC " + std::string(k.hiscall);
    ft8_mod1.nlasttx = k.nlasttx;
    ft8_mod1.lqsomsgdcd = 0;
    candidate_call c;
    c.args.f1 = k.f1;
    c.args.lhintoff = k.lhintoff;
    keep(c, k.msg, false, false, k.i3);
    EXPECT_EQ(c.args.lhisbusy, k.busy) << k.msg << " at " << k.f1 << " Hz, hints off " << k.lhintoff
                                       << ", last sent " << k.nlasttx;
    EXPECT_EQ(c.args.nbadcrc, 0);
  }
}

TEST_F(CandidateBookkeeping, BusyPartnersReplyFromThePartnerDecoderIsRefused) {
  candidate_call cq;
  keep(cq, "CQ UF0XYZ KO85");
  ASSERT_TRUE(cq.args.lhisbusy);
  // The driver carries the flag to the next candidates of its call.
  candidate_call reply;
  reply.args.lhisbusy = cq.args.lhisbusy;
  reply.args.msg37 = "K1ABC UF0XYZ R-05";
  reply.args.i3 = reply.args.n3 = 1;
  reply.args.lft8s = true;
  reply.work->s8.fill(1.0f);
  reply.call.itone.fill(0);
  reply.call.accept();
  EXPECT_EQ(reply.args.nbadcrc, 1);
  EXPECT_EQ(reply.args.msg37, "");
}

TEST_F(CandidateBookkeeping, KnownMessageOfAPairAlreadyDecodedIsRefused) {
  candidate_call c;  // one driver call: its list of decoded pairs lives on
  keep(c, "G4ABC DL1AB -12");
  ASSERT_EQ(c.args.nmsgsrcvd, 1);
  EXPECT_EQ(c.args.msgsrcvd(1), "G4ABC DL1AB");
  struct Case {
    const char* msg;
    bool lft8s, lsd;
    bool refused;
  };
  const Case cases[] = {
      {"G4ABC DL1AB RR73", false, true, true},   // follow-up of a pair already heard
      {"G4ABC EA8ZZ RR73", false, true, false},  // another pair
      {"G4ABC DL1AB RR73", false, false, false}, // decoded by the passes
      {"G4ABC DL1AB RR73", true, false, false},  // by the partner decoder
  };
  for (const Case& k : cases) {
    keep(c, k.msg, k.lft8s, k.lsd);
    EXPECT_EQ(c.args.nbadcrc, k.refused ? 1 : 0) << k.msg << " lft8s " << k.lft8s << " lsd " << k.lsd;
    EXPECT_EQ(c.args.msg37, k.refused ? "" : k.msg) << k.msg;
  }
  // Known-message decodes and CQs are not recorded as pairs.
  const int n = c.args.nmsgsrcvd;
  keep(c, "CQ PY2XX GG66");
  keep(c, "ZS6AA PY2XX -03", false, true);
  EXPECT_EQ(c.args.nmsgsrcvd, n);
}

// A clean signal half a baseband sample (2.5 ms) after the 5-ms grid of
// the time search: the subtraction must find that half sample from the
// correlation peak and place its reference there.
TEST(CandidateSubtraction, AlignedOnTheSignalBetweenBasebandSamples) {
  ft8test::quiet_contact_state();
  const unsigned seed = 2511;
  std::printf("tone seed %u\n", seed);
  std::mt19937 rng(seed);
  const auto tones = ft8test::random_tones(rng);
  const float f0 = 1500.0f, start = 0.5025f;
  auto& dd8 = ft8_mod1.dd8;
  ft8_mod1.lagcc = false;
  using period = farray<float, 1, ft8::kNdd8>;
  const auto clean = std::make_unique<period>();
  clean->fill(0.0f);
  ft8test::add_signal(clean->span(), tones, f0, start, 100.0f);
  auto residual_db = [&] {
    double es = 0.0, er = 0.0;
    for (int n = 1; n <= ft8::kNdd8; ++n) {
      es += static_cast<double>((*clean)(n)) * (*clean)(n);
      er += static_cast<double>(dd8(n)) * dd8(n);
    }
    return 10.0 * std::log10(er / es);
  };

  candidate_call c;
  dd8 = *clean;
  {
    int newdat = 1, nsub = 0;
    bool changed = false, first = true;
    farray<float, 1, 200> freqsub{};
    ft8_downsample(newdat, f0, 1, c.work->cd0, c.work->cdalt1, c.work->cdalt2, false, changed, nsub,
                   freqsub, 500, first, false, 1.0f, 0.0f);
  }
  c.args.f1 = f0;
  c.args.xdt = 0.5f;  // the time search's grid: sample 100
  c.call.ibest = 100;
  c.call.itone = tones;
  c.call.xsnr2 = 20.0f;
  c.call.subtract_signal(false);
  const double aligned = residual_db();
  EXPECT_TRUE(c.args.ldd8changed);
  ASSERT_EQ(c.args.nfreqsub, 1);
  EXPECT_EQ(c.args.freqsub(1), f0);

  // The same subtraction on the grid, and half a sample the wrong way.
  dd8 = *clean;
  subtractft8(tones, f0, 0.5f, 20.0f, false);
  const double on_grid = residual_db();
  dd8 = *clean;
  subtractft8(tones, f0, 0.4975f, 20.0f, false);
  const double wrong_way = residual_db();
  std::printf("residual: aligned %.1f dB, on the grid %.1f dB, half a sample the wrong way %.1f dB\n",
              aligned, on_grid, wrong_way);
  EXPECT_LT(aligned, -30.0);
  EXPECT_LT(aligned, on_grid - 6.0);
  EXPECT_GT(wrong_way, aligned + 10.0);
}

}  // namespace
}  // namespace zv
