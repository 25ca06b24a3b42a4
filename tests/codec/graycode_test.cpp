// Gray coding of channel symbols.
#include <gtest/gtest.h>

#include <array>

#include "codec/packjt.h"

namespace zv {
namespace {

TEST(Igray, WorkedExamples) {
  EXPECT_EQ(igray(5, 1), 7);
  EXPECT_EQ(igray(7, -1), 5);
  EXPECT_EQ(igray(7, 0), 5);  // any direction not above 0 is the inverse
  EXPECT_EQ(igray(0, 1), 0);
  EXPECT_EQ(igray(0, -1), 0);
}

TEST(Igray, InverseUndoesCodeOverTheWholeDomain) {
  for (int n = 0; n < 65536; ++n) {
    ASSERT_EQ(igray(igray(n, 1), -1), n) << n;
    ASSERT_EQ(igray(igray(n, -1), 1), n) << n;
  }
  // Neighbouring values differ in one bit of their codes.
  for (int n = 0; n < 63; ++n) EXPECT_EQ(__builtin_popcount(igray(n, 1) ^ igray(n + 1, 1)), 1) << n;
}

TEST(Graycode, ArrayFormsInPlaceAndApart) {
  std::array<int, 64> a{}, b{};
  for (int i = 0; i < 64; ++i) a[static_cast<std::size_t>(i)] = i;
  graycode(a.data(), 63, 1, b.data());
  for (int i = 0; i < 63; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], i ^ (i >> 1));
  EXPECT_EQ(b[63], 0);  // beyond n: untouched

  graycode(b.data(), 63, -1, b.data());  // same array in and out
  for (int i = 0; i < 63; ++i) EXPECT_EQ(b[static_cast<std::size_t>(i)], i);

  graycode65(a.data(), 63, 1);
  graycode65(a.data(), 63, -1);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(a[static_cast<std::size_t>(i)], i);

  int one = 5;
  graycode(&one, 0, 1, &one);
  graycode65(&one, -3, 1);
  EXPECT_EQ(one, 5);  // n <= 0 does nothing
}

}  // namespace
}  // namespace zv
