// The a-priori bit patterns and the partner tone tables, built from the
// identity the host copies in, against packs of the same texts.
#include <gtest/gtest.h>

#include <string>

#include "codec/packjt77.h"
#include "ft8/ft8.h"
#include "ft8/ft8_waveform.h"
#include "ft8b_test_util.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

void set_identity(const char* my, const char* his, bool mystd, bool hisstd, bool hound = false,
                  const char* grid = "") {
  auto& m = ft8_mod1;
  m.mycall = my;
  m.hiscall = his;
  m.mybcall = my;
  m.hisbcall = his;
  m.hisgrid4 = grid;
  m.lmycallstd = mystd;
  m.lhiscallstd = hisstd;
  m.lhound = hound;
}

// +-1 of the first n payload bits of text.
std::vector<int> bits_of(const std::string& text, int n) {
  int i3 = 0, n3 = 0;
  fstr<77> c77;
  pack77(fstr<37>(text), i3, n3, c77, 0);
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(c77(k) == '1' ? 1 : -1);
  return v;
}

template <typename A>
std::vector<int> first(const A& a, int n) {
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(a(k));
  return v;
}

class ApsetTone8 : public ::testing::Test {
 protected:
  void SetUp() override { ft8test::init_tables(); }
};

TEST_F(ApsetTone8, OwnCallPatternAndNoRebuildWhenNothingChanged) {
  set_identity("K1ABC", "", true, false);
  ft8apset(1, 0);
  auto& m = ft8_mod1;
  std::vector<int> want = bits_of("K1ABC K1ABC RRR", 58);
  want[29] = 99;  // no partner yet: the second call is not known
  EXPECT_EQ(first(m.apsym, 58), want);

  m.apsym(1) = 7;  // a rebuild would overwrite this
  m.lmshv = true;
  ft8apset(1, 0);
  EXPECT_EQ(m.apsym(1), 7);
  EXPECT_TRUE(m.lmshv.load());
}

TEST_F(ApsetTone8, PartnerPatternsAndTheChainForANonstandardPartner) {
  auto& m = ft8_mod1;
  set_identity("K1ABC", "W9XYZ", true, true, false, "EN37");
  fillhash(1, false, 8, 0);
  ft8apset(1, 0);
  EXPECT_EQ(first(m.apcqsym, 77), bits_of("CQ W9XYZ EN37", 77));
  EXPECT_EQ(first(m.apsym, 58), bits_of("K1ABC W9XYZ RRR", 58));

  // A nonstandard partner.  Whether a bracketed call survives the round
  // trip depends on the hash tables; each pattern of the chain is either
  // the exact bits of its text or marked, and nothing after a marked one is
  // built (the sentinel 5 stays).
  set_identity("K2DEF", "PJ4/W9XYZ", true, false);
  fillhash(1, false, 8, 0);
  m.apsymdxns1.fill(5);
  m.apsymdxnsr73.fill(5);
  m.apsymdxnsrrr.fill(5);
  m.apsymdxns732.fill(5);
  ft8apset(1, 0);
  EXPECT_EQ(first(m.apcqsym, 77), bits_of("CQ PJ4/W9XYZ", 77));
  EXPECT_EQ(first(m.apsym, 58), bits_of("K1ABC W9XYZ RRR", 58));  // not this branch's
  auto state = [&](const auto& ap, int n, const std::string& text) {
    if (ap(1) == 5) return 0;   // not reached
    if (ap(1) == 99) return 1;  // marked
    { EXPECT_EQ(first(ap, n), bits_of(text, n)) << text; }
    return 2;
  };
  const int st[4] = {state(m.apsymdxns1, 58, "K2DEF <PJ4/W9XYZ> -16"),
                     state(m.apsymdxnsr73, 77, "<K2DEF> PJ4/W9XYZ RR73"),
                     state(m.apsymdxnsrrr, 77, "<K2DEF> PJ4/W9XYZ RRR"),
                     state(m.apsymdxns732, 77, "<K2DEF> PJ4/W9XYZ 73")};
  bool stopped = false;
  for (int k = 0; k < 4; ++k) {
    if (stopped) { EXPECT_EQ(st[k], 0) << k; }
    if (st[k] != 2) stopped = true;
  }
}

TEST_F(ApsetTone8, PartnerThatDoesNotPackAsExpectedMarksAndStops) {
  auto& m = ft8_mod1;
  set_identity("K1ABC", "W9XYZ", true, true);
  ft8apset(1, 0);
  const std::vector<int> before = first(m.apsym, 58);
  // Claimed standard, but "CQ" with it packs as another type.
  set_identity("K1ABC", "ABCDEFGHIJK", true, true);
  ft8apset(1, 0);
  EXPECT_EQ(m.apcqsym(1), 99);
  EXPECT_EQ(m.apcqsym(30), 99);
  EXPECT_EQ(m.apcqsym(2), 0);
  EXPECT_EQ(first(m.apsym, 58), before);  // no later pattern built
}

TEST_F(ApsetTone8, PartnerTablesOfTwoStandardCalls) {
  auto& m = ft8_mod1;
  set_identity("W9XYZ", "UF0XYZ", true, true);
  tone8();
  const std::pair<int, const char*> rows[] = {{1, "W9XYZ UF0XYZ -01"},  {27, "W9XYZ UF0XYZ R-01"},
                                              {53, "W9XYZ UF0XYZ AA00"}, {54, "W9XYZ UF0XYZ RRR"},
                                              {55, "W9XYZ UF0XYZ RR73"}, {56, "W9XYZ UF0XYZ 73"}};
  for (const auto& [i, text] : rows) {
    EXPECT_EQ(m.msg(i), fstr<37>(text)) << i;
    int i3 = -1, n3 = -1;
    fstr<37> sent;
    farray<std::int8_t, 1, 77> bits;
    farray<int, 1, 79> itone;
    genft8_dec(fstr<37>(text), i3, n3, 0, sent, bits, itone);
    for (int k = 1; k <= 79; ++k) ASSERT_EQ(m.itone56(i, k), itone(k)) << i << " " << k;
  }
  for (int i = 1; i <= 56; ++i)
    for (int j = 1; j <= 58; ++j)
      ASSERT_EQ(m.idtone56(i, j), m.itone56(i, j <= 29 ? j + 7 : j + 14));
  farray<int, 1, 79> t1;
  for (int k = 1; k <= 79; ++k) t1(k) = m.itone56(1, k);
  farray<cfloat, 1, 2528> w;
  gen_ft8cwave(std::as_const(t1).span(), 79, 32, 0.0f, w.span(), 2528);
  EXPECT_EQ(m.csynce(1, 1), w(225));
  EXPECT_EQ(m.csynce(19, 32), w(224 + 32 * 18 + 32));
}

TEST_F(ApsetTone8, MixedCallsShowPlainTextAndSendTheHashedForm) {
  auto& m = ft8_mod1;
  set_identity("W9XYZ", "PJ4/K1ABC", true, false);
  tone8();
  EXPECT_EQ(m.msg(5), fstr<37>("W9XYZ PJ4/K1ABC -05"));
  EXPECT_EQ(m.msg(54), fstr<37>("W9XYZ PJ4/K1ABC RRR"));
  EXPECT_EQ(m.msg(53), fstr<37>("<W9XYZ> PJ4/K1ABC"));
  int i3 = -1, n3 = -1;
  fstr<37> sent;
  farray<std::int8_t, 1, 77> bits;
  farray<int, 1, 79> itone;
  genft8_dec(fstr<37>("W9XYZ <PJ4/K1ABC> -05"), i3, n3, 0, sent, bits, itone);
  for (int k = 1; k <= 79; ++k) ASSERT_EQ(m.itone56(5, k), itone(k));

  // Neither call standard: the rows stay as they were.
  const fstr<37> kept = m.msg(5);
  set_identity("PJ4/W9XYZ", "VP2/K1ABC", false, false);
  tone8();
  EXPECT_EQ(m.msg(5), kept);
}

}  // namespace
}  // namespace zv
