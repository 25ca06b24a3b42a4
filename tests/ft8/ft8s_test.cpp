// Partner message decoder: the early returns, the message range chosen by
// the stage of the contact, the row-53 replacement by the partner's grid,
// the withdrawal guard, and round trips through noisy spectra.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ft8/ft8.h"
#include "ft8/ft8_known.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::crafted_spectra;
using ft8test::tones_of;

class Partner : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::standard_partner_tables();
    stage(3, "");
  }
  static void stage(int nlasttx, const std::string& last) {
    ft8_mod1.nlasttx = nlasttx;
    ft8_mod1.lastrxmsg.flag = last.empty() ? 0 : 1;
    ft8_mod1.lastrxmsg.msg = last;
  }
  struct outcome {
    bool lft8s = true;
    fstr<37> msg37 = "untouched";
    ft8_tones itone;
  };
  static outcome run(const ft8_spectra& s8, float ftsratio = 2.0f, int depth = 3, bool hintoff = false) {
    outcome o;
    o.itone.fill(9);
    ft8s(s8, ftsratio, o.itone, o.msg37, o.lft8s, depth, hintoff);
    return o;
  }
  static outcome run_sent(const std::string& sent, float ftsratio = 2.0f) {
    return run(crafted_spectra(tones_of(sent), {}, false), ftsratio);
  }
};

TEST_F(Partner, ReturnsAtOnceWithoutAContact) {
  const ft8_spectra s8 = crafted_spectra(tones_of("W9XYZ UF0XYZ -05"), {}, false);
  EXPECT_TRUE(run(s8).lft8s);
  const outcome off = run(s8, 2.0f, 3, true);
  EXPECT_FALSE(off.lft8s);
  EXPECT_EQ(off.msg37, "untouched");
  for (int nlasttx : {0, 6}) {
    stage(nlasttx, "");
    EXPECT_FALSE(run(s8).lft8s) << nlasttx;
  }
  stage(3, "");
  ft8_mod1.hiscall = "UF";
  const outcome shortcall = run(s8);
  EXPECT_FALSE(shortcall.lft8s);
  EXPECT_EQ(shortcall.msg37, "untouched");
}

// Clean spectra of each sent message at each contact stage.
TEST_F(Partner, StageOfTheContactChoosesTheMessages) {
  const struct { int nlasttx; const char* last; const char* sent; bool found; } cases[] = {
      {1, "", "W9XYZ UF0XYZ -05", true},               // we called: only reports
      {1, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ -05", true},
      {1, "", "W9XYZ UF0XYZ R-05", false},
      {1, "", "W9XYZ UF0XYZ RR73", false},
      {3, "", "W9XYZ UF0XYZ R-05", true},              // nothing heard yet: all 56
      {2, "", "W9XYZ UF0XYZ R-05", true},              // we sent a report: awaiting R-reports
      {2, "", "W9XYZ UF0XYZ RR73", false},
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ RR73", true},  // he sent a report: no R-reports
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ R-05", false},
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ -09", true},
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ RRR", true},  // he sent R-report: 27-56
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ -05", false},
      {5, "W9XYZ UF0XYZ RR73", "W9XYZ UF0XYZ 73", true},   // he signed off: 54-56, RRR refused
      {5, "W9XYZ UF0XYZ RR73", "W9XYZ UF0XYZ RRR", false},
      {5, "W9XYZ UF0XYZ RRR", "W9XYZ UF0XYZ RR73", true},
      {2, "K1ABC UF0XYZ -03", "W9XYZ UF0XYZ R-05", true},  // he works another station
  };
  for (const auto& c : cases) {
    stage(c.nlasttx, c.last);
    const outcome o = run_sent(c.sent);
    EXPECT_EQ(o.lft8s, c.found) << c.nlasttx << " [" << c.last << "] " << c.sent;
    if (c.found) {
      EXPECT_EQ(o.msg37, c.sent);
      const ft8_tones t = tones_of(c.sent);
      for (int k = 1; k <= 79; ++k) EXPECT_EQ(o.itone(k), t(k));
    } else {
      EXPECT_EQ(o.msg37, "untouched") << c.sent;
    }
  }
}

TEST_F(Partner, PartnersGridReplacesThePlaceholderRow) {
  stage(2, "W9XYZ UF0XYZ KO85");
  const outcome o = run_sent("W9XYZ UF0XYZ KO85");
  EXPECT_TRUE(o.lft8s);
  EXPECT_EQ(o.msg37, "W9XYZ UF0XYZ KO85");
  const auto& m = ft8_mod1;
  EXPECT_EQ(m.msg(53), "W9XYZ UF0XYZ KO85");
  const ft8_tones t = tones_of("W9XYZ UF0XYZ KO85");
  for (int k = 1; k <= 79; ++k) EXPECT_EQ(m.itone56(53, k), t(k));
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone56(53, j), t(ft8::data_symbol(j)));
  // Once replaced it stays, even when the partner's next grid differs.
  stage(2, "W9XYZ UF0XYZ KO86");
  run_sent("W9XYZ UF0XYZ R-05");
  EXPECT_EQ(m.msg(53), "W9XYZ UF0XYZ KO85");
  // R-reports are still found at this stage.
  EXPECT_TRUE(run_sent("W9XYZ UF0XYZ R-05").lft8s);
}

TEST_F(Partner, NonstandardPartnerIsShownInFull) {
  // Own call standard, partner's not: the tones carry the partner's call
  // hashed, the decoded text shows it in full.
  auto& m = ft8_mod1;
  m.hiscall = "PJ4/K1ABC";
  m.hisbcall = "K1ABC";
  m.lhiscallstd = false;
  tone8();
  ft8_tones sent;
  for (int k = 1; k <= 79; ++k) sent(k) = m.itone56(5, k);
  stage(1, "");
  const outcome o = run(crafted_spectra(sent, {}, false));
  EXPECT_TRUE(o.lft8s);
  EXPECT_EQ(o.msg37, "W9XYZ PJ4/K1ABC -05");
}

TEST_F(Partner, NoMatchAnywhereReturnsWithoutScoring) {
  // Every data symbol's strongest tone is one that no message has there.
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int j = 1; j <= 58; ++j) {
    const int k = ft8::data_symbol(j);
    bool used[8] = {};
    for (int i = 1; i <= 56; ++i) used[ft8_mod1.idtone56(i, j)] = true;
    int free = 0;
    while (free < 8 && used[free]) ++free;
    if (free < 8) s8(free, k) = 10.0f;
  }
  EXPECT_FALSE(run(s8).lft8s);
}

TEST_F(Partner, StrongSyncOverWeakDataIsWithdrawn) {
  const ft8_tones t = tones_of("W9XYZ UF0XYZ -05");
  // Data tones right but barely above the rest; Costas tones very strong.
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(t(k), k) = 1.6f;
  for (int k : {1, 2, 3, 4, 5, 6, 7, 37, 38, 39, 40, 41, 42, 43, 73, 74, 75, 76, 77, 78, 79})
    s8(t(k), k) = 20.0f;
  const outcome o = run(s8);
  EXPECT_FALSE(o.lft8s);
  EXPECT_EQ(o.msg37, "");
  for (int k = 1; k <= 79; ++k) EXPECT_EQ(o.itone(k), t(k));  // the withdrawn message's tones
}

// Flat spectra, silent ones and spectra of a period holding NaN or
// infinity: every decoder finds nothing (no division by zero may turn
// into an acceptance).
TEST_F(Partner, DegenerateSpectraFindNothing) {
  tonesd(fstr<37>("K1ABC G4XYZ -07"), false);
  for (float v : {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    for (int nlasttx : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "value " << v << ", nlasttx " << nlasttx);
      stage(nlasttx, "");
      ft8_spectra s8;
      s8.fill(v);
      for (int depth = 1; depth <= 3; ++depth) EXPECT_FALSE(run(s8, 0.0f, depth).lft8s);
      ft8_tones itone;
      fstr<37> msg;
      bool lsd = false;
      ft8sd1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
      ft8sd(s8, 2.0f, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
      ft8mf1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd);
      ft8mfcq(s8, itone, fstr<37>("CQ G4XYZ IO91"), msg, lsd);
      ft8sd1(s8, itone, fstr<37>("CQ G4XYZ IO91"), msg, lsd, true);
      EXPECT_FALSE(lsd);
    }
}

TEST_F(Partner, NoisySpectraRoundTripAndNoise) {
  const struct { int nlasttx; const char* last; const char* sent; } cases[] = {
      {1, "", "W9XYZ UF0XYZ -05"},
      {2, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ RR73"},
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ 73"},
  };
  const ft8_tones other = tones_of("K1ABC W9XYZ RR73");
  for (const auto& c : cases) {
    stage(c.nlasttx, c.last);
    int found = 0, wrong = 0, on_noise = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
      const outcome o = run(ft8test::noisy_spectra(tones_of(c.sent), 1.5f, seed));
      found += o.lft8s && o.msg37 == c.sent;
      wrong += o.lft8s && !(o.msg37 == c.sent);
      for (int depth = 1; depth <= 3; ++depth)
        on_noise += run(ft8test::noisy_spectra(other, 0.0f, 1000 + seed), 2.0f, depth).lft8s;
      on_noise += run(ft8test::noisy_spectra(other, 2.0f, 2000 + seed)).lft8s;  // another message
    }
    std::printf("%s: seeds 1..100 found %d, wrong %d; noise seeds 1001..1100, 2001..2100: %d\n", c.sent,
                found, wrong, on_noise);
    EXPECT_GT(found, 50) << c.sent;
    EXPECT_EQ(wrong, 0) << c.sent;
    EXPECT_EQ(on_noise, 0) << c.sent;
  }
}

}  // namespace
}  // namespace zv
