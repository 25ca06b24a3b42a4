// FT8 channel symbols of a codeword, shared by the FT8 front end and the
// SuperFox FT8 removal pass: the Costas array at symbols 1-7, 37-43 and
// 73-79; data symbol d (1..58) at symbol 7 + d (d <= 29) or 14 + d, the
// Gray-mapped value of codeword bits 3d-2 (most significant), 3d-1, 3d.
// Thread rules: no state; any thread.
#pragma once

#include <cstdint>

namespace zv {

// cw[0..173] bits (0/1) -> itone[0..78] (tones 0..7).
void ft8_tones_from_codeword(const std::int8_t* cw, int* itone);

}  // namespace zv
