// LDPC (174,91) encoders: 91-bit message (payload and CRC-14) followed by
// its 83 parity bits.  The three differ only in where CRC and parity
// matrix come from.
#include <memory>

#include "fec/fec.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

using parity_matrix = farray2<std::int8_t, 1, 83, 1, 91>;

// message91(1..91) -> codeword(1..174) through the parity matrix.
void encode_with(const parity_matrix& pm, const std::int8_t* message91, std::int8_t* codeword) {
  std::int8_t parity[ldpc::M] = {};
  for (int j = 1; j <= ldpc::K; ++j) {
    if ((message91[j - 1] & 1) == 0) continue;
    const std::int8_t* column = &pm(1, j);
    for (int i = 0; i < ldpc::M; ++i) parity[i] ^= column[i];
  }
  for (int j = 0; j < ldpc::K; ++j) codeword[j] = message91[j];
  for (int i = 0; i < ldpc::M; ++i) codeword[ldpc::K + i] = parity[i] & 1;
}

// message91 = message77, then the CRC-14 of message77 + 19 zeros.
void append_crc(const std::int8_t* message77, std::int8_t* message91) {
  std::int8_t block[96] = {};
  for (int k = 0; k < 77; ++k) block[k] = message77[k];
  int ncrc = 0;
  get_crc14(block, 96, ncrc);
  for (int k = 0; k < 77; ++k) message91[k] = message77[k];
  for (int b = 0; b < 14; ++b) message91[77 + b] = static_cast<std::int8_t>((ncrc >> (13 - b)) & 1);
}

}  // namespace

void encode174_91(const std::int8_t* message77, std::int8_t* codeword) {
  // Parsed once, on the first call, and kept for the process.
  static const auto own = [] {
    auto pm = std::make_unique<parity_matrix>();
    ldpc174_fill_gen_dec(*pm);
    return pm;
  }();
  std::int8_t message91[ldpc::K];
  append_crc(message77, message91);
  encode_with(*own, message91, codeword);
}

void encode174_91_dec(const std::int8_t* message77, std::int8_t* codeword) {
  std::int8_t message91[ldpc::K];
  append_crc(message77, message91);
  encode_with(ft8_mod1.gen_dec, message91, codeword);
}

void encode174_91_nocrc(const std::int8_t* message91, std::int8_t* codeword) {
  parity_matrix pm;
  ldpc174_fill_gen_dec(pm);
  encode_with(pm, message91, codeword);
}

}  // namespace zv
