// Tables derived from the transcribed LDPC (174,91) data, and the CRC-14.
#include <memory>

#include <boost/crc.hpp>

#include "fec/fec.h"
#include "fec/ldpc174_data.h"

namespace zv {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return c - 'a' + 10;
}

ldpc174_checks build_checks() {
  ldpc174_checks t{};
  t.nm.fill(0);
  t.nrw.fill(0);
  for (int n = 1; n <= ldpc::N; ++n) {
    for (int k = 1; k <= 3; ++k) {
      const int m = ldpc::ldpc174_mn[n - 1][k - 1];
      t.mn(k, n) = m;
      // Bits are visited in increasing order, so each check's list comes
      // out increasing as well.
      t.nrw(m) += 1;
      t.nm(t.nrw(m), m) = n;
    }
  }
  return t;
}

}  // namespace

const ldpc174_checks& ldpc174_check_tables() {
  static const ldpc174_checks tables = build_checks();
  return tables;
}

const char* const* ldpc174_generator_text() { return ldpc::ldpc174_g; }

void ldpc174_fill_gen_dec(farray2<std::int8_t, 1, 83, 1, 91>& gen_dec) {
  gen_dec.fill(0);
  for (int i = 1; i <= ldpc::M; ++i) {
    const char* row = ldpc::ldpc174_g[i - 1];
    for (int j = 1; j <= 23; ++j) {
      const int v = hex_value(row[j - 1]);
      for (int b = 0; b < 4; ++b) {
        const int col = 4 * (j - 1) + 1 + b;
        // The 92nd bit of a row carries no message bit.
        if (col <= ldpc::K && (v & (8 >> b)) != 0) gen_dec(i, col) = 1;
      }
    }
  }
}

void ldpc174_fill_gen(farray2<std::int8_t, 1, 91, 1, 174>& gen) {
  static const auto parity = [] {
    auto p = std::make_unique<farray2<std::int8_t, 1, 83, 1, 91>>();
    ldpc174_fill_gen_dec(*p);
    return p;
  }();
  gen.fill(0);
  for (int r = 1; r <= ldpc::K; ++r) {
    gen(r, r) = 1;
    for (int i = 1; i <= ldpc::M; ++i) gen(r, ldpc::K + i) = (*parity)(i, r);
  }
}

// ---------------------------------------------------------------- CRC-14

void get_crc14(const std::int8_t* mc, int len, int& ncrc) {
  // 15-bit register, r(1) in bit 14; 0x6757 is the divisor with its
  // leading term.
  int r = 0;
  for (int k = 1; k <= 15; ++k) r = (r << 1) | (mc[k - 1] & 1);
  for (int i = 0; i <= len - 15; ++i) {
    r = (r & ~1) | (mc[i + 14] & 1);
    if ((r >> 14) & 1) r ^= 0x6757;
    r = (r << 1) & 0x7fff;
  }
  ncrc = r >> 1;
}

std::int16_t crc14(const std::uint8_t* data, int length) {
  if (length <= 0) return 0;
  return static_cast<std::int16_t>(
      boost::augmented_crc<14, 0x2757>(data, static_cast<std::size_t>(length)));
}

bool crc14_check(const std::uint8_t* data, int length) { return crc14(data, length) == 0; }

void chkcrc14a(const std::int8_t* message91, int& nbadcrc) {
  // Payload followed by 19 zero bits, as 12 bytes.
  std::uint8_t bytes[12] = {};
  for (int k = 1; k <= 77; ++k) {
    if (message91[k - 1] & 1) bytes[(k - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((k - 1) % 8));
  }
  int received = 0;
  for (int k = 78; k <= 91; ++k) received = (received << 1) | (message91[k - 1] & 1);
  nbadcrc = crc14(bytes, 12) == received ? 0 : 1;
}

}  // namespace zv
