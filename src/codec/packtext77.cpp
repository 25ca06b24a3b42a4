// Free text of 13 characters as one base-42 number of 71 bits, with the
// byte-string arithmetic it is computed in.
#include <cstdint>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace c77 {

// Arrays are 1-based in the descriptions: r[0] is R(1).  Only one carry
// byte is kept, which bounds v (mult <= 256, add <= 255).
void mp_short_mult(std::uint8_t* r, const std::uint8_t* u, int n, int v) {
  int c = 0;
  for (int j = n; j >= 1; --j) {
    const int t = v * u[j - 1] + c;
    r[j] = static_cast<std::uint8_t>(t & 0xff);
    c = (t >> 8) & 0xff;
  }
  r[0] = static_cast<std::uint8_t>(c);
}

void mp_short_add(std::uint8_t* r, const std::uint8_t* u, int n, int v) {
  int c = v & 0xff;
  for (int j = n; j >= 1; --j) {
    const int t = u[j - 1] + c;
    r[j] = static_cast<std::uint8_t>(t & 0xff);
    c = (t >> 8) & 0xff;
  }
  r[0] = static_cast<std::uint8_t>(c);
}

void mp_short_div(std::uint8_t* r, const std::uint8_t* u, int n, int v, int& ir) {
  int rem = 0;
  for (int j = 1; j <= n; ++j) {
    const int t = 256 * rem + u[j - 1];
    r[j - 1] = static_cast<std::uint8_t>(t / v);
    rem = t % v;
  }
  ir = n <= 0 ? 0 : rem;
}

}  // namespace c77

void packtext77(const fstr<13>& c13, fstr<71>& c71) {
  // Right-adjust: trailing blanks move to the front.
  const int n = c13.len_trim();
  fstr<13> w;
  w.set(13 - n + 1, 13, c13.sub(1, n));
  if (n == 0) w.blank();

  std::uint8_t a[10] = {}, b[10] = {};
  for (int i = 1; i <= 13; ++i) {
    int v = c77::alpha_index(c77::atext, w(i));
    if (v < 0) v = 0;  // outside the alphabet: a blank
    c77::mp_short_mult(b, a + 1, 9, 42);   // B(1..10) = A(2..10) * 42
    c77::mp_short_add(a, b + 1, 9, v);     // A(1..10) = B(2..10) + v
  }
  // A(2) as 7 bits (its top bit is 0), then A(3)..A(10) as 8 bits each.
  c77::put_bits(c71, 1, 7, a[1] & 0x7f);
  for (int k = 0; k < 8; ++k) c77::put_bits(c71, 8 + 8 * k, 8, a[2 + k]);
}

void unpacktext77(const fstr<71>& c71, fstr<13>& c13) {
  std::uint8_t q[9];
  q[0] = 0;
  for (int i = 1; i <= 7; ++i) q[0] = static_cast<std::uint8_t>((q[0] << 1) | (c71(i) == '1'));
  for (int k = 0; k < 8; ++k) {
    std::uint8_t b = 0;
    for (int i = 0; i < 8; ++i) b = static_cast<std::uint8_t>((b << 1) | (c71(8 + 8 * k + i) == '1'));
    q[1 + k] = b;
  }
  for (int i = 13; i >= 1; --i) {
    std::uint8_t r[9];
    int rem = 0;
    c77::mp_short_div(r, q, 9, 42, rem);
    for (int k = 0; k < 9; ++k) q[k] = r[k];
    c13(i) = c77::atext[static_cast<std::size_t>(rem)];
  }
}

}  // namespace zv
