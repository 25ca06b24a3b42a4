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

// Every row of the partner tables, for each pair of call kinds that
// builds them: its text (reports -01..-26, R-01..R-26, the placeholder
// grid, RRR, RR73, 73) and the tones of the text it is sent as.  With one
// call not standard the tones carry one call hashed: the nonstandard one
// beside a report, the standard one beside RRR, RR73 or 73, and the own
// call in row 53, which shows that form too.
TEST_F(ApsetTone8, EveryRowOfThePartnerTables) {
  auto& m = ft8_mod1;
  const auto report = [](int i) -> std::string {
    if (i > 52) return i == 53 ? "AA00" : i == 54 ? "RRR" : i == 55 ? "RR73" : "73";
    const int db = i <= 26 ? i : i - 26;
    return (i <= 26 ? "-" : "R-") + std::string(db < 10 ? "0" : "") + std::to_string(db);
  };
  const struct {
    const char *my, *his;
    bool mystd, hisstd;
  } pairs[] = {{"W9XYZ", "UF0XYZ", true, true}, {"W9XYZ", "PJ4/K1ABC", true, false},
               {"PJ4/K1ABC", "W9XYZ", false, true}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p.my << " " << p.his);
    set_identity(p.my, p.his, p.mystd, p.hisstd);
    tone8();
    const std::string my = p.my, his = p.his, myh = "<" + my + ">", hish = "<" + his + ">";
    for (int i = 1; i <= 56; ++i) {
      SCOPED_TRACE(i);
      std::string shown = my + " " + his + " " + report(i), sent = shown;
      if (p.mystd != p.hisstd) {
        if (i == 53) shown = sent = myh + " " + his;
        else if (i < 53) sent = (p.mystd ? my + " " + hish : myh + " " + his) + " " + report(i);
        else sent = (p.mystd ? myh + " " + his : my + " " + hish) + " " + report(i);
      }
      EXPECT_EQ(m.msg(i), fstr<37>(shown));
      int i3 = -1, n3 = -1;
      fstr<37> out;
      farray<std::int8_t, 1, 77> bits;
      farray<int, 1, 79> itone;
      genft8_dec(fstr<37>(sent), i3, n3, 0, out, bits, itone);
      bool any = false;
      for (int k = 1; k <= 79; ++k) {
        ASSERT_EQ(m.itone56(i, k), itone(k)) << sent << ", symbol " << k;
        any = any || itone(k) != 0;
      }
      EXPECT_TRUE(any) << sent << " does not pack";
      for (int j = 1; j <= 58; ++j) ASSERT_EQ(m.idtone56(i, j), itone(j <= 29 ? j + 7 : j + 14));
    }
  }
}

// The data tones of one text, as the tables hold them.
farray<int, 1, 58> data_tones_of(const std::string& text) {
  int i3 = -1, n3 = -1;
  fstr<37> sent;
  farray<std::int8_t, 1, 77> bits;
  farray<int, 1, 79> itone;
  genft8_dec(fstr<37>(text), i3, n3, 0, sent, bits, itone);
  farray<int, 1, 58> d;
  for (int j = 1; j <= 58; ++j) d(j) = itone(j <= 29 ? j + 7 : j + 14);
  return d;
}

// The special rows: the Fox's sign-off and two-part message to the own
// call in Hound mode (with the sign-off's three forms for a compound
// partner call), a nonstandard partner's CQ and 73, and the own-call
// template.  A row a build does not reach keeps what it held.
TEST_F(ApsetTone8, SpecialRowsOfHoundModeAndANonstandardPartner) {
  auto& m = ft8_mod1;
  const std::string kept = "";  // the row keeps its earlier content
  const struct {
    const char *my, *mybase, *his, *hisbase;
    bool hisstd, hound, lmshv, lpelmix;
    std::string fox73, two_part, cq, dx73;
  } cases[] = {
      {"W9XYZ", "W9XYZ", "K1ABC", "K1ABC", true, true, false, false, "W9XYZ K1ABC RR73",
       "W9XYZ RR73; W9XYZ <K1ABC> -12", kept, kept},
      {"W9XYZ", "W9XYZ", "PJ4/K1ABC", "K1ABC", false, true, false, true, "W9XYZ K1ABC RR73",
       "W9XYZ RR73; W9XYZ <PJ4/K1ABC> -12", "CQ PJ4/K1ABC", "<AA1AAA> PJ4/K1ABC 73"},
      {"W9XYZ", "W9XYZ", "PJ4/K1ABC", "K1ABC", false, true, true, true, "W9XYZ K1ABC RR73",
       "W9XYZ RR73; W9XYZ <PJ4/K1ABC> -12", "CQ PJ4/K1ABC", "<AA1AAA> PJ4/K1ABC 73"},
      {"W9XYZ", "W9XYZ", "PJ4/K1ABC", "K1ABC", false, true, true, false, "<W9XYZ> PJ4/K1ABC RR73",
       "W9XYZ RR73; W9XYZ <PJ4/K1ABC> -12", "CQ PJ4/K1ABC", "<AA1AAA> PJ4/K1ABC 73"},
      {"W9XYZ", "W9XYZ", "K1ABC/P", "K1ABC", false, true, false, false, "W9XYZ K1ABC RR73",
       "W9XYZ RR73; W9XYZ <K1ABC/P> -12", "CQ K1ABC/P", "<AA1AAA> K1ABC/P 73"},
      {"W9XYZ/P", "W9XYZ", "K1ABC", "K1ABC", true, true, false, false, "W9XYZ K1ABC RR73",
       "W9XYZ RR73; W9XYZ <K1ABC> -12", kept, kept},
      // Base calls of two characters: no Hound rows.
      {"W9", "W9", "K1ABC", "K1ABC", true, true, false, false, kept, kept, kept, kept},
      {"W9XYZ", "W9XYZ", "K1", "K1", false, true, false, false, kept, kept, kept, kept},
      {"W9XYZ", "W9XYZ", "K1A", "K1A", false, true, false, false, "W9XYZ K1A RR73", "W9XYZ RR73; W9XYZ <K1A> -12",
       "CQ K1A", "<AA1AAA> K1A 73"},
      // Not Hound mode.
      {"W9XYZ", "W9XYZ", "PJ4/K1ABC", "K1ABC", false, false, false, false, kept, kept, "CQ PJ4/K1ABC",
       "<AA1AAA> PJ4/K1ABC 73"},
  };
  const auto expect_row = [](const farray<int, 1, 58>& row, const std::string& text, const char* name) {
    if (!text.empty()) {
      bool packs = false;
      for (int j = 1; j <= 58; ++j) packs = packs || data_tones_of(text)(j) != 0;
      ASSERT_TRUE(packs) << text;
    }
    for (int j = 1; j <= 58; ++j) {
      if (text.empty()) {
        ASSERT_EQ(row(j), 9) << name << " rebuilt, symbol " << j;
      } else {
        ASSERT_EQ(row(j), data_tones_of(text)(j)) << name << ": " << text << ", symbol " << j;
      }
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.my << " " << c.his << (c.hound ? " hound" : "") << (c.lmshv ? " lmshv" : "")
                                    << (c.lpelmix ? " lpelmix" : ""));
    set_identity(c.my, c.his, true, c.hisstd, c.hound);
    m.mybcall = c.mybase;
    m.hisbcall = c.hisbase;
    m.lmshv = c.lmshv;
    m.lpelmix = c.lpelmix;
    for (auto* row : {&m.idtonefox73, &m.idtonespec, &m.idtonecqdxcns, &m.idtonedxcns73}) row->fill(9);
    tone8();
    expect_row(m.idtonefox73, c.fox73, "fox73");
    expect_row(m.idtonespec, c.two_part, "two-part");
    expect_row(m.idtonecqdxcns, c.cq, "cq");
    expect_row(m.idtonedxcns73, c.dx73, "dx73");
  }
  m.lmshv = false;
  m.lpelmix = false;
  set_identity("W9XYZ", "", true, false);
  tone8myc();
  expect_row(m.idtonemyc, "W9XYZ AA1AAA FN25", "own-call template");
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
