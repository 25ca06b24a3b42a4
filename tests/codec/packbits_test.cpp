// Symbols <-> one-byte-per-bit vectors, and the 50-bit packer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "codec/packjt.h"

namespace zv {
namespace {

TEST(Packbits, MostSignificantBitFirst) {
  // Read in threes, first bit highest: 101 is 5 and 011 is 3.
  const std::int8_t bits[] = {1, 0, 1, 0, 1, 1};
  int sym[2] = {-1, -1};
  packbits(bits, 2, 3, sym);
  EXPECT_EQ(sym[0], 5);
  EXPECT_EQ(sym[1], 3);
  packbits(bits, 2, 0, sym);  // no bits per symbol: zero symbols
  EXPECT_EQ(sym[0], 0);
  EXPECT_EQ(sym[1], 0);

  // The 9s are neither 0 nor 1, so an element that unpackbits leaves unwritten fails the
  // comparison.
  std::int8_t back[6] = {9, 9, 9, 9, 9, 9};
  const int s[2] = {5, 3};
  unpackbits(s, 2, 3, back);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], bits[i]) << i;
}

// The JT9 paths: 207 code bits <-> 69 three-bit symbols, and 9 bytes ->
// 72 bits -> twelve 6-bit symbols.
TEST(Packbits, RoundTripsOfTheDecoderShapes) {
  const unsigned seed = 7207;
  SCOPED_TRACE(seed);
  std::mt19937 rng(seed);
  std::array<std::int8_t, 207> bits{};
  for (auto& b : bits) b = static_cast<std::int8_t>(rng() & 1u);
  std::array<int, 69> sym{};
  packbits(bits.data(), 69, 3, sym.data());
  for (int v : sym) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 7);
  }
  std::array<std::int8_t, 207> back{};
  unpackbits(sym.data(), 69, 3, back.data());
  EXPECT_EQ(back, bits);

  const int bytes[9] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F};
  std::array<std::int8_t, 72> b72{};
  unpackbits(bytes, 9, 8, b72.data());
  std::array<int, 12> six{};
  packbits(b72.data(), 12, 6, six.data());
  // Six-bit symbols straddle the bytes: 0x12, 0x34 is 00010010 00110100, so the first symbol is
  // 000100 (4) and the second 100011 (35).
  EXPECT_EQ(six[0], 0x12 >> 2);
  EXPECT_EQ(six[1], ((0x12 & 3) << 4) | (0x34 >> 4));
  EXPECT_EQ(six[11], 0x0F);
}

TEST(Pack50, ByteLayout) {
  std::int8_t dat[11];
  // Filled with 99 so that the zeros expected in the last four bytes must come from pack50.
  for (auto& d : dat) d = 99;
  pack50(0x0ABCDEF, 0x3FFFFF, dat);
  // The first value gives 28 bits: 0A, BC, DE and the nibble F. The second gives 22, split 4 + 8 +
  // 8 + 2; its last two bits top byte 6, 0xC0, which is -64 as a signed byte.
  const int want[11] = {0x0A, static_cast<std::int8_t>(0xBC), static_cast<std::int8_t>(0xDE), -1, -1, -1, -64,
                        0, 0, 0, 0};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(dat[i], want[i]) << i;
  pack50(0x0000001, 0x000001, dat);
  EXPECT_EQ(dat[3], 16);
  EXPECT_EQ(dat[6], 64);
}

}  // namespace
}  // namespace zv
