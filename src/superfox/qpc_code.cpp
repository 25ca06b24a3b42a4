// The (128, 50) polar code over 7-bit symbols: its table and encoder.
// The table below is the transcribed one; the mask is derived from it.
#include <algorithm>

#include "superfox/superfox.h"

namespace zv {

namespace {

// Codeword positions in the order the information symbols take them,
// then the 78 frozen positions.
constexpr std::array<int, 128> kXpos = {
    1,  2,   3,   4,   5,   6,   8,   9,   10,  12,  16,  32,  17,  18,  64,  20,
    33, 34,  24,  7,   11,  36,  13,  19,  14,  65,  40,  21,  66,  22,  35,  68,
    25, 48,  37,  26,  72,  15,  38,  28,  41,  67,  23,  80,  42,  69,  49,  96,
    44, 27,  70,  50,  73,  39,  29,  52,  74,  30,  56,  81,  76,  43,  82,  84,
    97, 45,  71,  88,  98,  46,  100, 51,  104, 53,  75,  112, 54,  57,  99,  119,
    92, 77,  58,  117, 59,  83,  106, 31,  85,  108, 115, 116, 122, 125, 124, 91,
    61, 90,  89,  111, 78,  93,  94,  126, 86,  107, 110, 118, 121, 62,  120, 87,
    105, 55, 114, 60,  127, 63,  103, 101, 123, 95,  102, 47,  109, 79,  113, 0};

qpc_code_t make_code() {
  qpc_code_t c{};
  c.n = 128;
  c.np = 127;
  c.k = 50;
  c.q = 128;
  c.xpos = kXpos;
  c.f.fill(0);
  c.mask.fill(0);
  for (int i = 0; i < c.k; ++i) c.mask[static_cast<std::size_t>(kXpos[static_cast<std::size_t>(i)])] = 1;
  return c;
}

}  // namespace

const qpc_code_t qpccode = make_code();

void _qpc_encode_block(std::uint8_t* y, const std::uint8_t* u, int m) {
  std::copy(u, u + m, y);
  // Butterfly stages: the codeword of a block of 2a symbols is
  // (G(lower), G(upper) XOR G(lower)).
  for (int a = 1; a < m; a *= 2)
    for (int off = 0; off < m; off += 2 * a)
      for (int t = 0; t < a; ++t) y[off + a + t] ^= y[off + t];
}

void _qpc_encode(std::uint8_t* y, const std::uint8_t* u) { _qpc_encode_block(y, u, 128); }

void qpc_encode(std::uint8_t* y, const std::uint8_t* x) {
  std::uint8_t u[128];
  std::copy(qpccode.f.begin(), qpccode.f.end(), u);
  for (int i = 0; i < qpccode.k; ++i) u[qpccode.xpos[static_cast<std::size_t>(i)]] = x[i];
  _qpc_encode(y, u);
}

}  // namespace zv
