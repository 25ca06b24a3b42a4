// Call fields of the 72-bit message: standard calls, special words, the
// prefix and suffix tables and compound calls.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codec/packjt.h"

namespace zv {
namespace {

int pack(const char* call, bool* is_call = nullptr) {
  fstr<12> w = call;
  int n = -7;
  bool text = false;
  const bool ok = packcall(w, n, text);
  EXPECT_EQ(ok, !text) << call;
  if (is_call) *is_call = ok;
  return ok ? n : -7;
}

std::string unpack(int n) {
  fstr<12> w;
  fstr<4> psfx;
  int iv2 = -1;
  unpackcall(n, w, iv2, psfx);
  return std::string(w.trimmed());
}

TEST(Packcall, SpecialWords) {
  EXPECT_EQ(pack("CQ"), 262177561);
  EXPECT_EQ(pack("CQ 005"), 262177568);
  EXPECT_EQ(pack("CQ 999"), NBASE + 3 + 999);
  EXPECT_EQ(pack("QRZ"), 262177562);
  EXPECT_EQ(pack("DE"), 267796945);
  EXPECT_EQ(pack("000AAA"), 0);
  EXPECT_EQ(unpack(0), "000AAA");
}

TEST(Packcall, CallsRoundTrip) {
  struct Case {
    const char* in;
    const char* back;
  } cases[] = {
      {"W9XYZ", "W9XYZ"},   // digit second: placed as " W9XYZ"
      {"AA1AAA", "AA1AAA"}, {"K1A", "K1A"},       {"CQ5", "CQ5"},  // CQ5 is a call
      {"w9xyz", "W9XYZ"},   {"4X1AB", "4X1AB"},   {"3DA0XY", "3DA0XY"},
      {"3XA1AA", "3XA1AA"}, {"9Z9ZZZ", "9Z9ZZZ"}, {"AA1", "AA1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    bool is_call = false;
    const int n = pack(c.in, &is_call);
    ASSERT_TRUE(is_call);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, NBASE);
    EXPECT_EQ(unpack(n), c.back);
  }
  EXPECT_EQ(pack("w9xyz"), pack("W9XYZ"));
}

TEST(Packcall, ShortenedFormsRewriteTheWord) {
  fstr<6> a = "3DA0XY";
  int na = 0, nb = 0;
  bool text = true;
  packcall(a, na, text);
  EXPECT_EQ(a.view(), "3D0XY ");
  fstr<6> b = "3D0XY";
  packcall(b, nb, text);
  EXPECT_EQ(na, nb);

  fstr<6> q = "3XA1AA";
  packcall(q, na, text);
  EXPECT_EQ(q.view(), "QA1AA ");
  EXPECT_EQ(na, pack("QA1AA"));
}

TEST(Packcall, WordsThatAreNotCalls) {
  // Digit second with six characters, no digit in 2 or 3, letters where
  // digits must be, punctuation, control characters.
  for (const char* w : {"A1AAAA", "ABCDEF", "", "AB/CD", "W9X1Z", "K1A-C", "AA11AA", "W9\x01YZ", "\x01" "9XYZ"}) {
    SCOPED_TRACE(w);
    fstr<12> word = w;
    int n = -7;
    bool text = false;
    EXPECT_FALSE(packcall(word, n, text));
    EXPECT_TRUE(text);
    EXPECT_EQ(n, -7);  // left unchanged
  }
}

TEST(Packcall, OnlyTheFirstSixCharactersCount) {
  EXPECT_EQ(pack("AA1AAAZ"), pack("AA1AAA"));
}

// Every call number comes back as itself through its word (a stride over
// the whole range), except the two shortened forms, whose words are longer.
TEST(Unpackcall, CallNumbersRoundTrip) {
  int checked = 0;
  for (int n = 0; n < NBASE; n += 104729) {
    const std::string w = unpack(n);
    if (w.rfind("3DA0", 0) == 0 || w.rfind("3X", 0) == 0) continue;
    ASSERT_EQ(pack(w.c_str()), n) << w;
    ++checked;
  }
  EXPECT_GT(checked, 2400);
}

TEST(Unpackcall, FieldKindsAndAffixes) {
  struct Case {
    int n;
    const char* word;
    int iv2;
    const char* psfx;
  } cases[] = {
      {NBASE, "......", 0, ""},
      {NBASE + 1, "......", 0, ""},  // CQ: the message unpacker names it
      {262178563 + 522069, "......", 1, "ABC"},
      {264002072, "......", 2, "0000"},
      {265825581 + 1822100, "......", 3, "ZZZZ"},
      {267649090 + 36618, "......", 4, "QRP"},
      {267698375 + 14133, "......", 5, "AB"},
      {267747660 + 49245, "......", 6, "ZZZ"},
      {267796945, "......", 7, ""},
      {267796946, "......", 0, ""},
      {(1 << 28) - 1, "......", 0, ""},
      {-5, "......", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    fstr<12> w;
    fstr<4> psfx;
    int iv2 = -1;
    unpackcall(c.n, w, iv2, psfx);
    EXPECT_EQ(w.trimmed(), c.word);
    EXPECT_EQ(iv2, c.iv2);
    EXPECT_EQ(psfx.trimmed(), c.psfx);
  }
}

TEST(Nchar, Codes) {
  EXPECT_EQ(nchar('0'), 0);
  EXPECT_EQ(nchar('9'), 9);
  EXPECT_EQ(nchar('A'), 10);
  EXPECT_EQ(nchar('z'), 35);
  EXPECT_EQ(nchar(' '), 36);
  EXPECT_EQ(nchar('/'), 36);
  EXPECT_EQ(nchar('\xC9'), 36);  // codes above 127
  EXPECT_EQ(nchar('\x1F'), -1);
  EXPECT_EQ(nchar('\0'), -1);
}

TEST(PrefixTable, PositionsAndDistinctEntries) {
  const struct {
    int i;
    const char* p;
  } marks[] = {{1, "1A"}, {10, "3D2C"}, {50, "9K"}, {100, "EA8"}, {150, "HK"}, {200, "OD"},
               {250, "TJ"}, {281, "VK9X"}, {300, "XF4"}, {339, "E5"}};
  for (const auto& m : marks) EXPECT_EQ(packjt::pfx_entry(m.i), m.p) << m.i;
  std::set<std::string_view> distinct(packjt::pfx.begin(), packjt::pfx.end());
  EXPECT_EQ(distinct.size(), 339u);
  for (auto p : packjt::pfx) {
    EXPECT_GE(p.size(), 1u);
    EXPECT_LE(p.size(), 4u);
  }
}

// Every table prefix is found by its position and put back by it.
TEST(PrefixTable, EveryEntryRoundTripsThroughGetpfx) {
  for (int i = 1; i <= 339; ++i) {
    const std::string compound = cat({packjt::pfx_entry(i), "/W9XYZ"});
    fstr<12> w(compound);
    int k = -1, nv2 = -1;
    ASSERT_TRUE(getpfx1(w, k, nv2));
    ASSERT_EQ(k, i) << compound;
    ASSERT_EQ(nv2, 2);
    ASSERT_EQ(w.trimmed(), "W9XYZ");
    getpfx2(i + 450, w);  // the second word's code names the same prefix
    ASSERT_EQ(w.trimmed(), compound);
  }
}

TEST(Getpfx1, CompoundWords) {
  struct Case {
    const char* in;
    int k, nv2;
    const char* rest;
  } cases[] = {
      {"VK9X/W9XYZ", 281, 2, "W9XYZ"},
      {"3D2/W9XYZ", 9, 2, "W9XYZ"},
      {"W9XYZ/P", 401, 3, "W9XYZ"},
      {"W9XYZ/7", 409, 3, "W9XYZ"},
      {"W9XYZ/A", 412, 3, "W9XYZ"},
      {"W9XYZ/QRP", 36618, 5, "W9XYZ"},  // type-2 suffix "QRP"
      {"W9XYZ/AB", 14133, 5, "W9XYZ"},   // two characters after the slash
      {"W9XYZ/X", 46545, 5, "W9XYZ"},    // one character not in the table
      {"ABC/W9XYZ", 522069, 4, "W9XYZ"}, // type-2 prefix "ABC "
      {"AB1/XYZ", 521662, 4, "XYZ"},     // digit before the slash: prefix
      {"ABC/XYZ", 46470, 5, "ABC"},      // letter before the slash: suffix
      {"AB/CD", 0, 1, "AB/CD"},          // both too short: no affix
      {"ABCDE/W9XYZ", -1, 1, "W9XYZ"},   // cannot be coded; the call remains
      {"W9XYZ/ABCDE", -1, 1, "ABCDE"},
      {"W9XYZ", 0, 1, "W9XYZ"},
      {"", 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    fstr<12> w = c.in;
    int k = -7, nv2 = -7;
    EXPECT_TRUE(getpfx1(w, k, nv2));
    EXPECT_EQ(k, c.k);
    EXPECT_EQ(nv2, c.nv2);
    EXPECT_EQ(w.trimmed(), c.rest);
  }
}

// A control character in an affix can come from received or file data:
// the word is refused, the process goes on.
TEST(Getpfx1, ControlCharacterInAnAffixIsRefused) {
  for (const char* in : {"A\x01" "C/W9XYZ", "W9XYZ/\x01", "W9XYZ/Q\x1fP", "\x02/W9XYZ"}) {
    SCOPED_TRACE(in);
    fstr<12> w = in;
    int k = 0, nv2 = 0;
    EXPECT_FALSE(getpfx1(w, k, nv2));
    EXPECT_EQ(k, -1);
    EXPECT_EQ(nv2, 1);
  }
}

TEST(Getpfx2, Codes) {
  struct Case {
    int k;
    const char* out;
  } cases[] = {
      {851, "W9XYZ/P"}, {401, "W9XYZ/P"},    {862, "W9XYZ/A"}, {281, "VK9X/W9XYZ"},
      {1, "1A/W9XYZ"},  {789, "E5/W9XYZ"},   {340, "W9XYZ"},   {400, "W9XYZ"},
      {413, "W9XYZ"},   {448, "W9XYZ"},      {450, "W9XYZ"},   {0, "W9XYZ"},
      {901, "W9XYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.k);
    fstr<12> w = "W9XYZ";
    getpfx2(c.k, w);
    EXPECT_EQ(w.trimmed(), c.out);
  }
  // A long compound is cut to 12 characters.
  fstr<12> w = "AA1AAA";
  getpfx2(281, w);
  EXPECT_EQ(w.view(), "VK9X/AA1AAA ");
  fstr<12> full = "ABCDEFGHIJKL";  // no blank: the suffix replaces the word
  getpfx2(401, full);
  EXPECT_EQ(full.trimmed(), "/P");
}

TEST(Getpfx2, AddedPrefixIsEightZeroBytes) {
  fstr<12> w = "W9XYZ";
  getpfx2(449, w);
  EXPECT_EQ(w.view(), std::string_view("\0\0\0\0\0\0\0\0/W9X", 12));
  fstr<12> w2 = "W9XYZ";
  getpfx2(899, w2);
  EXPECT_EQ(w.view(), w2.view());
}

// The alternative compound-call coding: suffix of one character, of two
// digits, or a prefix of up to three characters right-aligned, with bit 15
// of a large prefix value moved to nadd.
TEST(Packpfx, SuffixesAndPrefixes) {
  struct Case {
    const char* call;
    const char* base;  // packed into ncall
    int ng, nadd;
  } cases[] = {
      {"W9XYZ/P", "W9XYZ", 27232 + 25, 1},
      {"W9XYZ/7", "W9XYZ", 27232 + 7, 1},
      {"W9XYZ/?", "W9XYZ", 27232 + 38, 1},
      {"W9XYZ/12", "W9XYZ", 60026 + 12, 1},
      {"123/W9XYZ", "W9XYZ", 1369 * 1 + 37 * 2 + 3, 0},
      {"VK9X/W9XYZ", "W9XYZ", 1369 * 31 + 37 * 20 + 9 - 32768, 1},  // first three: "VK9"
      {"AB/W9XYZ", "W9XYZ", 1369 * 36 + 37 * 10 + 11 - 32768, 1},   // " AB"
      {"K/W9XYZ", "W9XYZ", 1369 * 36 + 37 * 36 + 20 - 32768, 1},    // "  K"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    int ncall = -1, ng = -1, nadd = -1;
    ASSERT_TRUE(packpfx(c.call, ncall, ng, nadd));
    EXPECT_EQ(ncall, pack(c.base));
    EXPECT_EQ(ng, c.ng);
    EXPECT_EQ(nadd, c.nadd);
  }
  for (const char* no_slash : {"W9XYZ", "ABCDEFGHI/XY"}) {
    SCOPED_TRACE(no_slash);
    int ncall = -1, ng = -1, nadd = -1;
    EXPECT_FALSE(packpfx(no_slash, ncall, ng, nadd));
    EXPECT_EQ(ncall, 0);
    EXPECT_EQ(ng, 0);
    EXPECT_EQ(nadd, 0);
  }
}

}  // namespace
}  // namespace zv
