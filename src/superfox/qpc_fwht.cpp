// Walsh-Hadamard transforms of pdfs for the XOR convolution of the polar
// decoder: natural (Sylvester) order, unnormalised, out of place.
#include <cstring>

#include "superfox/superfox.h"

namespace zv {

namespace {

// dst[i] = A[i] + B[i], dst[h + i] = A[i] - B[i] from the half transforms.
inline void combine(float* dst, const float* A, const float* B, int h) {
  for (int i = 0; i < h; ++i) {
    const float a = A[i], b = B[i];
    dst[i] = a + b;
    dst[h + i] = a - b;
  }
}

// The 8-point transform written out.
inline void fwht8(float* dst, const float* s) {
  const float a0 = s[0] + s[1], a1 = s[0] - s[1], a2 = s[2] + s[3], a3 = s[2] - s[3];
  const float a4 = s[4] + s[5], a5 = s[4] - s[5], a6 = s[6] + s[7], a7 = s[6] - s[7];
  const float b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
  const float b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
  dst[0] = b0 + b4;
  dst[1] = b1 + b5;
  dst[2] = b2 + b6;
  dst[3] = b3 + b7;
  dst[4] = b0 - b4;
  dst[5] = b1 - b5;
  dst[6] = b2 - b6;
  dst[7] = b3 - b7;
}

// The N-point transform from the two N/2-point transforms of the halves.
template <int N>
void fwht(float* dst, const float* src) {
  if constexpr (N == 8) {
    fwht8(dst, src);
  } else {
    float A[N / 2], B[N / 2];
    fwht<N / 2>(A, src);
    fwht<N / 2>(B, src + N / 2);
    combine(dst, A, B, N / 2);
  }
}

// The convolution's transforms on 32 groups of four values: the two
// innermost stages inside each group, then whole groups.  Every output is
// formed by the same additions as in fwht<128> (x * -1 + y is exactly
// y - x), so the results agree to the bit.
typedef float v4 __attribute__((vector_size(16)));
typedef int i4 __attribute__((vector_size(16)));

inline v4 swap_pairs(v4 a) {
#if defined(__clang__)
  return __builtin_shufflevector(a, a, 1, 0, 3, 2);
#else
  return __builtin_shuffle(a, i4{1, 0, 3, 2});
#endif
}

inline v4 swap_halves(v4 a) {
#if defined(__clang__)
  return __builtin_shufflevector(a, a, 2, 3, 0, 1);
#else
  return __builtin_shuffle(a, i4{2, 3, 0, 1});
#endif
}

inline void fwht128_groups(v4* x) {
  const v4 s1 = {1.0f, -1.0f, 1.0f, -1.0f}, s2 = {1.0f, 1.0f, -1.0f, -1.0f};
  for (int g = 0; g < 32; ++g) {
    x[g] = x[g] * s1 + swap_pairs(x[g]);
    x[g] = x[g] * s2 + swap_halves(x[g]);
  }
  for (int h = 1; h < 32; h *= 2)
    for (int i = 0; i < 32; i += 2 * h)
      for (int j = i; j < i + h; ++j) {
        const v4 a = x[j], b = x[j + h];
        x[j] = a + b;
        x[j + h] = a - b;
      }
}

}  // namespace

void qpc_fwht8(float* dst, const float* src) { fwht8(dst, src); }
void qpc_fwht16(float* dst, const float* src) { fwht<16>(dst, src); }
void qpc_fwht32(float* dst, const float* src) { fwht<32>(dst, src); }
void qpc_fwht64(float* dst, const float* src) { fwht<64>(dst, src); }
void qpc_fwht128(float* dst, const float* src) { fwht<128>(dst, src); }

void pdf_conv(float* out, const float* a, const float* b) {
  v4 ha[32], hb[32];
  std::memcpy(ha, a, sizeof ha);
  std::memcpy(hb, b, sizeof hb);
  fwht128_groups(ha);
  fwht128_groups(hb);
  for (int g = 0; g < 32; ++g) ha[g] *= hb[g];
  fwht128_groups(ha);
  const v4 scale = {1.0f / 128.0f, 1.0f / 128.0f, 1.0f / 128.0f, 1.0f / 128.0f};
  for (int g = 0; g < 32; ++g) ha[g] *= scale;
  std::memcpy(out, ha, sizeof ha);
}

}  // namespace zv
