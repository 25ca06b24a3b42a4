// The 28-bit call field and the call check.
#include <gtest/gtest.h>

#include "codec/packjt77.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

constexpr int kStd = c77::NTOKENS + c77::MAX22;

int pack28_of(const std::string& c, fstr<13>* out = nullptr) {
  fstr<13> c13(c);
  int n28 = -7;
  pack28(c13, n28, 0);
  if (out) *out = c13;
  return n28;
}

TEST(Pack28, WorkedValues) {
  test77::reset_codec_state();
  const struct { const char* call; int n28; } cases[] = {
      {"DE", 0},          {"QRZ", 1},         {"CQ", 2},
      {"CQ_000", 3},      {"CQ_999", 1002},   {"CQ_A", 1004},
      {"CQ_DX", 1135},    {"CQ_ZZZZ", 532443}, {"W9XYZ", 12751800},
      {"AA1AAA", 86191316}, {"ZZ9ZZZ", 268435455},
  };
  for (const auto& c : cases) EXPECT_EQ(pack28_of(c.call), c.n28) << c.call;
}

TEST(Pack28, HashedCalls) {
  test77::reset_codec_state();
  const int hw = c77::NTOKENS + ihashcall("W9XYZ", 22);
  // Not tokens or directed CQ: general rules, hashed.
  for (const char* c : {"W9XYZ/P", "DEF", "QRZA", "CQ_12", "CQ_A1", "CQ_12A", "", "A", "ABCDEF"}) {
    const int v = pack28_of(c);
    EXPECT_GE(v, c77::NTOKENS) << c;
    EXPECT_LT(v, kStd) << c;
    EXPECT_EQ(v, c77::NTOKENS + ihashcall(c, 22)) << c;
  }
  fstr<13> out;
  EXPECT_EQ(pack28_of("<W9XYZ>", &out), hw);
  EXPECT_EQ(out, "W9XYZ");
  EXPECT_EQ(pack28_of("<W9XYZ", &out), c77::NTOKENS + ihashcall("", 22));
  EXPECT_TRUE(out.is_blank());
}

// A standard-looking call with a character outside its position's
// alphabet, or with characters beyond the six sent, is refused rather than
// sent as another call.
TEST(Pack28, RefusesStandardFormWithForeignCharacters) {
  test77::reset_codec_state();
  for (const char* c : {"A1B/", "W9X/Z", "W9XYZ/", "A1#BC", "W9X#"}) EXPECT_EQ(pack28_of(c), -1) << c;
  // Likewise a directed CQ whose digits or letters come with another
  // character: it is neither a CQ value nor a call.
  for (const char* c : {"CQ_1/23", "CQ_A/B", "CQ_DX."}) EXPECT_EQ(pack28_of(c), -1) << c;
  // Without the directed-CQ shape the text is a call as usual.
  for (const char* c : {"CQ_1/2", "CQ_/"}) EXPECT_EQ(pack28_of(c), c77::NTOKENS + ihashcall(c, 22)) << c;
}

TEST(Unpack28, WorkedValues) {
  test77::reset_codec_state();
  const struct { int n28; const char* text; bool ok; } cases[] = {
      {0, "DE", true},          {1, "QRZ", true},         {2, "CQ", true},
      {10, "CQ_007", true},     {1135, "CQ_DX", true},    {1003, "CQ_", true},
      {532443, "CQ_ZZZZ", true}, {20740, "QU1RK", false}, {2063591, "<...>", true},
      {532444, "<...>", true},  {12751800, "W9XYZ", true}, {86191316, "AA1AAA", true},
      {268435455, "ZZ9ZZZ", true}, {kStd, "QU1RK", false},  // " 00   ": two leading digits
      {c77::NTOKENS + 5, "<...>", true},
  };
  for (const auto& c : cases) {
    fstr<13> t;
    bool ok = !c.ok;
    unpack28(c.n28, t, ok, 1);
    EXPECT_EQ(t, c.text) << c.n28;
    EXPECT_EQ(ok, c.ok) << c.n28;
  }
  // A standard value with an inner blank: " A1 BC".
  const int inner = kStd + 0 * 7085880 + 10 * 196830 + 1 * 19683 + 0 * 729 + 2 * 27 + 3;
  fstr<13> t;
  bool ok = true;
  unpack28(inner, t, ok, 1);
  EXPECT_EQ(t, "QU1RK");
  EXPECT_FALSE(ok);
}

TEST(Pack28, RoundTripOfStandardCallsAndDirectedCq) {
  test77::reset_codec_state();
  for (const char* c : {"W9XYZ", "AA1AAA", "UF0XYZ", "A1", "AB1", "K1ABC", "9A1AA", "CQ_DX",
                        "CQ_TEST", "CQ_123", "QRZ", "DE", "CQ"}) {
    fstr<13> t;
    bool ok = false;
    unpack28(pack28_of(c), t, ok, 1);
    EXPECT_EQ(t, c);
    EXPECT_TRUE(ok) << c;
  }
}

TEST(Chkcall, ShapesAndBaseCalls) {
  const struct { const char* w; bool ok; const char* base; } cases[] = {
      {"W9XYZ", true, "W9XYZ"},     {"AA1AAA", true, "AA1AAA"},  {"UF0XYZ", true, "UF0XYZ"},
      {"W9XYZ/P", true, "W9XYZ"},   {"PA/W9XYZ", true, "W9XYZ"}, {"A12BC", true, "A12BC"},
      {"9A1AA", true, "9A1AA"},     {"QU1RK", true, "QU1RK"},    {"QA1ABC", false, ""},
      {"W9XYZ.", false, ""},        {"W9-XYZ", false, ""},       {"AB1CDEFGHIJK", false, ""},
      {"ABCDEFG", false, ""},       {"W9", false, ""},           {"W9XYZAB", false, ""},
      {"1A", false, ""},            {"ABCDEFG/P", false, ""},    {"W9?XYZ", false, ""},
      {"W9+XYZ", false, ""},        {"QRZ", false, ""},
  };
  for (const auto& c : cases) {
    fstr<6> bc;
    bool ok = !c.ok;
    chkcall(fstr<13>(c.w), bc, ok);
    EXPECT_EQ(ok, c.ok) << c.w;
    if (c.ok) {
      EXPECT_EQ(bc, c.base) << c.w;
    }
  }
}

}  // namespace
}  // namespace zv
