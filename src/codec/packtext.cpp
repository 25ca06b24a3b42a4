// Free text of 13 characters in the 72-bit message: three base-42
// numbers, the two top bits of the third moved into the low bits of the
// first two so that the third fits the grid field's 15 bits.
#include "codec/packjt.h"

namespace zv {

namespace {
constexpr std::string_view alphabet42 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ +-./?";

int value42(char c) {
  const auto p = alphabet42.find(c);
  return p == std::string_view::npos ? 36 : static_cast<int>(p);  // unknown -> blank
}
}  // namespace

void packtext(const fstr<22>& msg, int& nc1, int& nc2, int& nc3) {
  nc1 = 0;
  nc2 = 0;
  nc3 = 0;
  for (int i = 1; i <= 5; ++i) nc1 = 42 * nc1 + value42(msg(i));
  for (int i = 6; i <= 10; ++i) nc2 = 42 * nc2 + value42(msg(i));
  for (int i = 11; i <= 13; ++i) nc3 = 42 * nc3 + value42(msg(i));
  nc1 = 2 * nc1 + ((nc3 >> 15) & 1);
  nc2 = 2 * nc2 + ((nc3 >> 16) & 1);
  nc3 &= 32767;
}

void unpacktext(int nc1a, int nc2a, int nc3a, fstr<22>& msg) {
  // Received fields may hold any bit pattern: work unsigned so that every
  // digit stays inside the alphabet.
  unsigned nc1 = static_cast<unsigned>(nc1a), nc2 = static_cast<unsigned>(nc2a);
  unsigned nc3 = static_cast<unsigned>(nc3a) & 32767u;
  if (nc1 & 1u) nc3 += 32768u;
  if (nc2 & 1u) nc3 += 65536u;
  nc1 /= 2;
  nc2 /= 2;
  msg.blank();
  for (int i = 5; i >= 1; --i) {
    msg(i) = alphabet42[nc1 % 42];
    nc1 /= 42;
  }
  for (int i = 10; i >= 6; --i) {
    msg(i) = alphabet42[nc2 % 42];
    nc2 /= 42;
  }
  for (int i = 13; i >= 11; --i) {
    msg(i) = alphabet42[nc3 % 42];
    nc3 /= 42;
  }
}

}  // namespace zv
