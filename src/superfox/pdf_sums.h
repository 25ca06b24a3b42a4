// Sums of N adjacent 128-value pdfs, each summed over v in order (so each
// sum is the plain loop's, to the bit).  The N chains of additions go side
// by side, so the time is one chain's latency rather than N of them.
#pragma once

namespace zv {

template <int N>
inline void pdf_sums(const float* p, float* s) {
  float acc[N];
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) acc[j] = 0.0f;
  for (int v = 0; v < 128; ++v) {
#pragma GCC unroll 8
    for (int j = 0; j < N; ++j) acc[j] += p[j * 128 + v];
  }
#pragma GCC unroll 8
  for (int j = 0; j < N; ++j) s[j] = acc[j];
}

}  // namespace zv
