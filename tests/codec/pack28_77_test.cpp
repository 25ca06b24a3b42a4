// The 28-bit call field and the call check.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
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

// Characters a call field may show: the call alphabet, "_" of a directed
// CQ and the brackets and dots of a hashed call.
bool shows_only_call_characters(std::string_view text) {
  for (char ch : text)
    if (!(ch == ' ' || ch == '_' || ch == '<' || ch == '>' || ch == '.' || ch == '/' ||
          (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')))
      return false;
  return true;
}

// The ends of every range of the field: tokens, numbered CQ, lettered CQ,
// the unassigned gap, the 22-bit hashes and the standard calls.  Each value
// is read back, and packed from its text where a text stands for it.
struct field_edge {
  int n28;
  const char* text;
  bool ok;
  const char* packed_from;  // nullptr: no text packs to this value
};
const field_edge kFieldEdges[] = {
    {0, "DE", true, "DE"},
    {1, "QRZ", true, "QRZ"},
    {2, "CQ", true, "CQ"},
    {3, "CQ_000", true, "CQ_000"},
    {4, "CQ_001", true, "CQ_001"},
    {1001, "CQ_998", true, "CQ_998"},
    {1002, "CQ_999", true, "CQ_999"},
    {1003, "CQ_", true, nullptr},
    {1004, "CQ_A", true, "CQ_A"},
    {1005, "CQ_B", true, "CQ_B"},
    {1029, "CQ_Z", true, "CQ_Z"},
    {1031, "CQ_AA", true, "CQ_AA"},
    {1731, "CQ_ZZ", true, "CQ_ZZ"},
    {1760, "CQ_AAA", true, "CQ_AAA"},
    {20685, "CQ_ZZZ", true, "CQ_ZZZ"},
    {21443, "CQ_AAAA", true, "CQ_AAAA"},
    {532442, "CQ_ZZZY", true, "CQ_ZZZY"},
    {532443, "CQ_ZZZZ", true, "CQ_ZZZZ"},
    {532444, "<...>", true, nullptr},
    {c77::NTOKENS - 1, "<...>", true, nullptr},
    {c77::NTOKENS, "<K1ABC>", true, nullptr},  // hash 0, known
    {c77::NTOKENS + 1, "<...>", true, nullptr},
    {kStd - 2, "<...>", true, nullptr},
    {kStd - 1, "<W9XYZ>", true, nullptr},  // last hash, known
    {kStd, "QU1RK", false, nullptr},              // " 00   "
    {kStd + 1968299, "QU1RK", false, nullptr},    // " 99ZZZ": two leading digits
    {kStd + 1968300, "A0", true, "A0"},           // " A0   ": the first call
    {kStd + 1969029, "A0A", true, "A0A"},
    {268435454, "ZZ9ZZY", true, "ZZ9ZZY"},
    {268435455, "ZZ9ZZZ", true, "ZZ9ZZZ"},
};

// Known calls at both ends of the 22-bit hash range (receive tables).
void known_hashes_at_both_ends() {
  test77::reset_codec_state();
  packjt77.ihash22(1) = 0;
  packjt77.calls22(1) = "K1ABC";
  packjt77.ihash22(2) = c77::MAX22 - 1;
  packjt77.calls22(2) = "W9XYZ";
  packjt77.nzhash = 3;
}

TEST(Field28, EveryRangeEdgeBothWays) {
  known_hashes_at_both_ends();
  for (const field_edge& e : kFieldEdges) {
    SCOPED_TRACE(e.n28);
    fstr<13> t;
    bool ok = !e.ok;
    unpack28(e.n28, t, ok, 1);
    EXPECT_EQ(t, e.text);
    EXPECT_EQ(ok, e.ok);
    if (e.packed_from) {
      EXPECT_EQ(pack28_of(e.packed_from), e.n28);
    }
  }
  // Just outside the directed-CQ shapes: the text is a call, hashed.
  for (const char* c : {"CQ_", "CQ_00", "CQ_0000", "CQ_1000", "CQ_ZZZZZ", "CQ_A0"})
    EXPECT_EQ(pack28_of(c), c77::NTOKENS + ihashcall(c, 22)) << c;
}

// Whatever the value, the field shows call characters only (never a NUL
// or another control byte): densely around every range edge and at a
// stride over the whole field.
TEST(Field28, EveryValueShowsCallCharacters) {
  known_hashes_at_both_ends();
  std::vector<int> values;
  for (const field_edge& e : kFieldEdges)
    for (int d = -64; d <= 64; ++d)
      if (e.n28 + d >= 0 && e.n28 + d < (1 << 28)) values.push_back(e.n28 + d);
  for (int v = 0; v < (1 << 28); v += 4099) values.push_back(v);
  for (int v : values) {
    fstr<13> t;
    bool ok = false;
    unpack28(v, t, ok, 1);
    ASSERT_TRUE(shows_only_call_characters(t.view())) << v;
    ASSERT_FALSE(t.is_blank()) << v;
  }
  // The same through the standard message.
  for (const field_edge& e : kFieldEdges)
    for (int d = -2; d <= 2; ++d) {
      const int v = e.n28 + d;
      if (v < 0 || v >= (1 << 28)) continue;
      fstr<77> c(std::string(77, '0'));
      c77::put_bits(c, 1, 28, v);
      c77::put_bits(c, 30, 28, 12751800);
      c77::put_bits(c, 60, 15, 32401);
      c77::put_bits(c, 75, 3, 1);
      const auto u = test77::unpack(c, 1, 1);
      ASSERT_TRUE(shows_only_call_characters(u.msg)) << v << " " << u.msg;
    }
}

// Directed CQ in whole messages at the range ends: the packed field and
// the text read back.
TEST(Field28, DirectedCqMessagesAtTheRangeEnds) {
  test77::reset_codec_state();
  const struct { const char* msg; int n28; } cases[] = {
      {"CQ 000 W9XYZ EN37", 3},     {"CQ 001 W9XYZ EN37", 4},       {"CQ 999 W9XYZ EN37", 1002},
      {"CQ A W9XYZ EN37", 1004},    {"CQ Z W9XYZ EN37", 1029},      {"CQ AAAA W9XYZ EN37", 21443},
      {"CQ ZZZZ W9XYZ EN37", 532443}, {"CQ 998 W9XYZ", 1001},
  };
  for (const auto& c : cases) {
    const auto p = test77::pack(c.msg);
    ASSERT_EQ(p.i3, 1) << c.msg;
    EXPECT_EQ(test77::field(p.c77, 1, 28), c.n28) << c.msg;
    const auto u = test77::unpack(p.c77, 1, 1);
    EXPECT_EQ(u.msg, c.msg);
    EXPECT_TRUE(u.ok) << c.msg;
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
