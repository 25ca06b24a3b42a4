/*
 * Small examples fix the conventions of the string, array, number-format, number-reading and
 * arithmetic helpers: text blank-padded to a set length, positions counted from 1, arrays with
 * inclusive bounds, numbers that overflow their field shown as asterisks. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "support/farray.h"
#include "support/fmath.h"
#include "support/freeread.h"
#include "support/fstr.h"
#include "support/numfmt.h"

namespace zv {
namespace {

TEST(Fstr, PadsCutsAndComparesOverWholeLength) {
  fstr<6> a = "K1ABC";
  EXPECT_EQ(a.view(), "K1ABC ");
  fstr<4> cut = "EN37XY";
  EXPECT_EQ(cut.view(), "EN37");
  EXPECT_TRUE(a == "K1ABC");
  // Blanks past the declared length do not matter in a comparison, but a missing letter does.
  EXPECT_TRUE(a == "K1ABC      ");
  EXPECT_FALSE(a == "K1AB");
  fstr<12> longer = "K1ABC";
  EXPECT_TRUE(a == longer);
  EXPECT_EQ(a(1), 'K');
  EXPECT_EQ(a.sub(2, 3), "1A");
  EXPECT_EQ(a.len_trim(), 5);
  EXPECT_EQ(a.index("AB"), 3);
  EXPECT_EQ(a.index("ZZ"), 0);
  // The new text is padded to the two positions it replaces, so "K1" becomes "W ".
  a.set(1, 2, "W");
  EXPECT_EQ(a.view(), "W ABC ");
  EXPECT_TRUE(fstr<3>().is_blank());
  EXPECT_EQ(adjustl("  AB"), "AB  ");
}

TEST(Farray, IndexesWithGivenBounds) {
  farray<int, -800, 4000> a{};
  a(-800) = 1;
  a(4000) = 2;
  EXPECT_EQ(a.data()[0], 1);
  EXPECT_EQ(a.data()[4800], 2);
  farray2<int, 1, 3, 1, 2> m{};
  m(2, 1) = 5;
  m(1, 2) = 7;
  EXPECT_EQ(m.data()[1], 5);  // column-major
  // With three rows to a column, (1, 2) lies at 0 + 1 * 3 = 3.
  EXPECT_EQ(m.data()[3], 7);
  EXPECT_EQ(m.col(2)(1), 7);
  fvec<float> v(0, 9);
  v(9) = 1.5f;
  EXPECT_EQ(v.size(), 10);
  EXPECT_FLOAT_EQ(v(9), 1.5f);
}

TEST(Numfmt, FieldsAndOverflow) {
  struct Case { std::string got, want; };
  // 0.25 is an exact tie at one decimal and goes to the even digit; a leading zero gives way when
  // the field has no room for it.
  const Case cases[] = {
      {fmt_i(-15, 4), " -15"},    {fmt_i(12345, 4), "****"},
      {fmt_i(7, 4, 4), "0007"},   {fmt_i(123, 6, 6), "000123"},
      {fmt_i(-1000, 4), "****"},  {fmt_f(0.25, 5, 1), "  0.2"},
      {fmt_f(-0.04, 5, 1), " -0.0"}, {fmt_f(12.345, 6, 2), " 12.35"},
      {fmt_f(1234.5, 5, 1), "*****"}, {fmt_f(0.5, 3, 2), ".50"},
      {fmt_f(-0.5, 4, 2), "-.50"},  {fmt_f(99.96, 5, 1), "100.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FreeRead, IntegerWords) {
  struct Case { const char* in; std::optional<int> want; };
  const Case cases[] = {
      {"-15", -15}, {"  +05", 5}, {"5", 5}, {"12 AB", 12}, {"7,", 7}, {"7/", 7},
      {"R-05", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt},
      {"12A", std::nullopt}, {"/5", std::nullopt}, {"99999999999", std::nullopt},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(read_int(c.in), c.want) << c.in;
}

TEST(Fmath, RoundingHalfAwayAndModulo) {
  EXPECT_EQ(nint(2.5f), 3);
  EXPECT_EQ(nint(-2.5f), -3);
  // Adding 0.5 to this value in float gives exactly 1, so rounding by floor(x + 0.5) would return
  // 1.
  EXPECT_EQ(nint(0.49999997f), 0);
  EXPECT_EQ(nint(-1.5), -2);
  EXPECT_EQ(modulo(-7, 3), 2);
  EXPECT_EQ(modulo(7, -3), -2);
  EXPECT_EQ(-7 % 3, -1);
  EXPECT_FLOAT_EQ(modulo(-1.0f, 360.0f), 359.0f);
}

}  // namespace
}  // namespace zv
