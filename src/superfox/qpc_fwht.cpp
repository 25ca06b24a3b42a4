// Walsh-Hadamard transforms of pdfs for the XOR convolution of the polar
// decoder: natural (Sylvester) order, unnormalised, out of place.
#include "superfox/simd4.h"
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
// y - x), so the results agree to the bit.  The stages run in two passes
// over the data, eight groups at a time in registers and then four groups
// 8 apart, rather than one pass per stage; each value still meets its
// stages in the same order.
using simd4::load;
using simd4::v4;

inline v4 swap_pairs(v4 a) { return simd4::shuffle<1, 0, 3, 2>(a); }
inline v4 swap_halves(v4 a) { return simd4::shuffle<2, 3, 0, 1>(a); }

[[gnu::always_inline]] inline void butterfly(v4& a, v4& b) {
  const v4 s = a + b, d = a - b;
  a = s;
  b = d;
}

// The two innermost stages, inside one group.
[[gnu::always_inline]] inline v4 within_group(v4 x) {
  const v4 s1 = {1.0f, -1.0f, 1.0f, -1.0f}, s2 = {1.0f, 1.0f, -1.0f, -1.0f};
  x = x * s1 + swap_pairs(x);
  return x * s2 + swap_halves(x);
}

// Stages between groups 1, 2 and 4 apart, on eight groups held in registers.
// (Loops unrolled so that the eight stay in registers.)
[[gnu::always_inline]] inline void block_of_eight(v4* r) {
#pragma GCC unroll 4
  for (int i = 0; i < 8; i += 2) butterfly(r[i], r[i + 1]);
#pragma GCC unroll 2
  for (int i = 0; i < 8; i += 4) {
    butterfly(r[i], r[i + 2]);
    butterfly(r[i + 1], r[i + 3]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) butterfly(r[i], r[i + 4]);
}

// First pass: the groups given by group(g) (raw values, or the product of
// two transforms) through the stages up to groups 4 apart, in blocks of
// eight groups.
template <class Group>
[[gnu::always_inline]] inline void first_pass(v4* dst, Group group) {
  for (int blk = 0; blk < 32; blk += 8) {
    v4 r[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) r[i] = within_group(group(blk + i));
    block_of_eight(r);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) dst[blk + i] = r[i];
  }
}

// Second pass: the stages between groups 8 and 16 apart; put(g, value)
// receives every finished group.
template <class Put>
[[gnu::always_inline]] inline void second_pass(const v4* x, Put put) {
  for (int j = 0; j < 8; ++j) {
    v4 r0 = x[j], r1 = x[j + 8], r2 = x[j + 16], r3 = x[j + 24];
    butterfly(r0, r1);
    butterfly(r2, r3);
    butterfly(r0, r2);
    butterfly(r1, r3);
    put(j, r0);
    put(j + 8, r1);
    put(j + 16, r2);
    put(j + 24, r3);
  }
}

// The forward transform of a pdf into h.
[[gnu::always_inline]] inline void forward(v4* h, const float* p) {
  first_pass(h, [p](int g) { return load(p + 4 * g); });
  second_pass(h, [h](int g, v4 v) { h[g] = v; });
}

}  // namespace

void qpc_fwht8(float* dst, const float* src) { fwht8(dst, src); }
void qpc_fwht16(float* dst, const float* src) { fwht<16>(dst, src); }
void qpc_fwht32(float* dst, const float* src) { fwht<32>(dst, src); }
void qpc_fwht64(float* dst, const float* src) { fwht<64>(dst, src); }
void qpc_fwht128(float* dst, const float* src) { fwht<128>(dst, src); }

void pdf_conv(float* out, const float* a, const float* b) {
  v4 ha[32], hb[32];
  forward(ha, a);
  forward(hb, b);
  first_pass(ha, [&](int g) { return ha[g] * hb[g]; });
  // b is read in full before out (which may be b) is written.
  const v4 scale = {1.0f / 128.0f, 1.0f / 128.0f, 1.0f / 128.0f, 1.0f / 128.0f};
  second_pass(ha, [out, scale](int g, v4 v) {
    simd4::store(out + 4 * g, v * scale);
  });
}

}  // namespace zv
