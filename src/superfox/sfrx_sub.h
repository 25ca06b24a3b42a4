// SuperFox reception in an FT8 period.
//
// Thread rules: main thread only, outside the parallel regions.
#pragma once

namespace zv {

// Removes the ordinary FT8 signals from ft8_mod1.dd8, searches for and
// decodes a SuperFox transmission and, on success, writes its own decoded
// lines on standard output; writes nothing on failure.
// nyymmdd: date as yymmdd, or -1 for today; nutc: period start hhmmss;
// nfqso: QSO frequency [Hz]; ntol: frequency tolerance [Hz].
void sfrx_sub(int nyymmdd, int nutc, int nfqso, int ntol);

}  // namespace zv
