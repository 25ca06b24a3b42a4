// The transcribed tables of the LDPC (174,91) code (see ldpc174_data.cpp).
// Internal to the error-correction codes; others use fec.h.
#pragma once

namespace zv::ldpc {

// Row i-1: parity bit i, 23 lower-case hex digits.
extern const char* const ldpc174_g[83];
// Row n-1: the three checks (1..83) of codeword bit n, increasing.
extern const int ldpc174_mn[174][3];

}  // namespace zv::ldpc
