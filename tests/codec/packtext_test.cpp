// Free text of the 72-bit message.
#include <gtest/gtest.h>

#include "codec/packjt.h"

namespace zv {
namespace {

std::string round_trip(const char* text) {
  int nc1 = 0, nc2 = 0, nc3 = 0;
  packtext(fstr<22>(text), nc1, nc2, nc3);
  EXPECT_LT(nc1, 1 << 28);
  EXPECT_LT(nc2, 1 << 28);
  EXPECT_LT(nc3, 1 << 15);
  fstr<22> out = "XXXXXXXXXXXXXXXXXXXXXX";
  unpacktext(nc1, nc2, nc3, out);
  return out.str();
}

TEST(Packtext, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"HELLO WORLD", "HELLO WORLD"},
      {"hello", ""},                                  // lower case is outside the alphabet
      {"0123456789ABCDEFG", "0123456789ABC"},         // beyond the 13th: dropped
      {"???????????????", "?????????????"},           // highest values: both moved bits set
      {"+-./? #$%", "+-./?"},                         // the punctuation kept, others blank
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(round_trip(c.in), fstr<22>(c.out).str());
  }
}

TEST(Unpacktext, FreeTextFlagAndAnyBitPatternStayInTheAlphabet) {
  fstr<22> a, b;
  unpacktext(123456, 654321, 1000, a);
  unpacktext(123456, 654321, 1000 + 32768, b);  // bit 15 still set
  EXPECT_EQ(a.view(), b.view());
  for (int nc : {0, (1 << 28) - 1, -1}) {
    fstr<22> m;
    unpacktext(nc, nc, nc, m);
    const std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ +-./?";
    for (int i = 1; i <= 22; ++i) EXPECT_NE(alphabet.find(m(i)), std::string_view::npos);
    EXPECT_TRUE(text_eq(m.sub(14, 22), ""));
  }
}

}  // namespace
}  // namespace zv
