// Moving between symbols and one-byte-per-bit vectors, most significant
// bit first.
#include "codec/packjt.h"

namespace zv {

// Converts between m0-bit symbols and one-byte bits, where k runs on across symbols without gaps,
// and packs two numbers into bytes.
void packbits(const std::int8_t* dbits, int nsymd, int m0, int* sym) {
  int k = 0;
  for (int i = 0; i < nsymd; ++i) {
    unsigned n = 0;
    for (int j = 0; j < m0; ++j) n = (n << 1) | (dbits[k++] != 0 ? 1u : 0u);
    sym[i] = static_cast<int>(n);
  }
}

void unpackbits(const int* sym, int nsymd, int m0, std::int8_t* dbits) {
  int k = 0;
  for (int i = 0; i < nsymd; ++i) {
    const unsigned n = static_cast<unsigned>(sym[i]);
    // Shifting a 32-bit value by 32 or more is undefined, so the higher places of a wide symbol
    // get 0.
    for (int b = m0 - 1; b >= 0; --b) dbits[k++] = static_cast<std::int8_t>(b < 32 ? (n >> b) & 1u : 0u);
  }
}

void pack50(int ncall, int nextra, std::int8_t* dat) {
  const unsigned c = static_cast<unsigned>(ncall), x = static_cast<unsigned>(nextra);
  const auto byte = [](unsigned v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 255u)); };
  dat[0] = byte(c >> 20);
  dat[1] = byte(c >> 12);
  dat[2] = byte(c >> 4);
  // The call's last four bits share this byte with the top four of nextra's 22 bits.
  dat[3] = byte(16u * (c & 15u) + ((x >> 18) & 15u));
  dat[4] = byte(x >> 10);
  dat[5] = byte(x >> 2);
  dat[6] = byte(64u * (x & 3u));
  for (int i = 7; i < 11; ++i) dat[i] = 0;
}

}  // namespace zv
