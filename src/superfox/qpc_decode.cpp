// Successive-cancellation decoder of the polar code.  Every temporary pdf
// comes from one static work stack, allocated and released last in, first
// out, so a decode touches no heap.
#include <algorithm>
#include <cstring>

#include "superfox/pdf_sums.h"
#include "superfox/simd4.h"
#include "superfox/superfox.h"

namespace zv {

namespace {

constexpr int kQ = 128;
// Room for 256 pdfs; one decode needs at most 2 * (64 + 32 + ... + 1) = 254.
alignas(64) float qpc_stack[256 * kQ];
float* qpc_stack_base = qpc_stack;

float* stack_alloc(int m) {
  float* p = qpc_stack_base;
  qpc_stack_base += m * kQ;
  return p;
}
void stack_release(int m) { qpc_stack_base -= m * kQ; }

const float* pdf_uniform() {
  static const auto table = [] {
    std::array<float, kQ> t;
    t.fill(1.0f / kQ);
    return t;
  }();
  return table.data();
}

// First maximum wins: a later entry must be strictly larger.
int argmax(const float* p) {
  int best = 0;
  float pmax = p[0];
  for (int v = 1; v < kQ; ++v)
    if (p[v] > pmax) {
      pmax = p[v];
      best = v;
    }
  return best;
}

// a[v] = p[v] * up[y ^ v]: group g of a meets group g ^ (y >> 2) of up with
// its lanes permuted by y & 3.
template <int L0, int L1, int L2, int L3>
void product_by_xor(float* a, const float* p, const float* up, int ghi) {
  for (int g = 0; g < 32; ++g) {
    const simd4::v4 u = simd4::shuffle<L0, L1, L2, L3>(simd4::load(up + 4 * (g ^ ghi)));
    simd4::store(a + 4 * g, simd4::load(p + 4 * g) * u);
  }
}

void product_by_xor(float* a, const float* p, const float* up, int y) {
  switch (y & 3) {
    case 0: product_by_xor<0, 1, 2, 3>(a, p, up, y >> 2); break;
    case 1: product_by_xor<1, 0, 3, 2>(a, p, up, y >> 2); break;
    case 2: product_by_xor<2, 3, 0, 1>(a, p, up, y >> 2); break;
    default: product_by_xor<3, 2, 1, 0>(a, p, up, y >> 2); break;
  }
}

// N lower-half pdfs: each the product of its own observation and the upper
// one reordered by the decided upper symbol, scaled to unit sum (uniform
// when the sum is not positive).
template <int N>
void lower_products(float* A, const float* P, const float* Pup, const std::uint8_t* yup) {
  for (int j = 0; j < N; ++j) product_by_xor(A + j * kQ, P + j * kQ, Pup + j * kQ, yup[j]);
  float s[N];
  pdf_sums<N>(A, s);
  for (int j = 0; j < N; ++j) {
    float* a = A + j * kQ;
    if (s[j] > 0.0f) {
      const float r = 1.0f / s[j];
      for (int v = 0; v < kQ; ++v) a[v] *= r;
    } else {
      std::memcpy(a, pdf_uniform(), sizeof(float) * kQ);
    }
  }
}

bool all_frozen(const std::uint8_t* mask, int m) {
  return std::none_of(mask, mask + m, [](std::uint8_t b) { return b != 0; });
}

// x receives a decision at every information position (frozen positions
// are left as they are: nobody reads them); y the decided codeword.
void _qpc_decode(std::uint8_t* x, std::uint8_t* y, const float* P, const std::uint8_t* f,
                 const std::uint8_t* mask, int m) {
  // A block of frozen symbols needs no pdfs: its codeword is that of its
  // frozen values, whatever was received.
  if (all_frozen(mask, m)) {
    _qpc_encode_block(y, f, m);
    return;
  }
  if (m == 1) {
    const int v = argmax(P);
    x[0] = static_cast<std::uint8_t>(v);
    y[0] = static_cast<std::uint8_t>(v);
    return;
  }
  const int h = m / 2;
  const float* Plo = P;
  const float* Pup = P + h * kQ;
  float* A = stack_alloc(h);
  // Upper half: it sees the XOR of both halves.
  if (all_frozen(mask + h, h)) {
    _qpc_encode_block(y + h, f + h, h);
  } else {
    float* B = stack_alloc(h);
    for (int k = 0; k < h; ++k) pdf_conv(B + k * kQ, Plo + k * kQ, Pup + k * kQ);
    _qpc_decode(x + h, y + h, B, f + h, mask + h, h);
    stack_release(h);  // B
  }
  // Lower half: its own observation times the upper one, reordered by the
  // upper codeword symbols just decided.
  if (h >= 8) {
    for (int k = 0; k < h; k += 8) lower_products<8>(A + k * kQ, Plo + k * kQ, Pup + k * kQ, y + h + k);
  } else if (h == 4) {
    lower_products<4>(A, Plo, Pup, y + h);
  } else if (h == 2) {
    lower_products<2>(A, Plo, Pup, y + h);
  } else {
    lower_products<1>(A, Plo, Pup, y + h);
  }
  _qpc_decode(x, y, A, f, mask, h);
  stack_release(h);  // A
  for (int k = 0; k < h; ++k) y[h + k] ^= y[k];
}

}  // namespace

std::size_t qpc_stack_in_use() {
  return static_cast<std::size_t>(qpc_stack_base - qpc_stack) * sizeof(float);
}

void qpc_decode(std::uint8_t* xdec, std::uint8_t* ydec, qpc_pdfs& py) {
  const qpc_code_t& c = qpccode;
  // Symbol 0 is never sent: it is certainly its frozen value.
  if (c.np < c.n) {
    for (int v = 0; v < kQ; ++v) py(v, 0) = 0.0f;
    py(c.f[0], 0) = 1.0f;
  }
  std::uint8_t x[128] = {}, y[128];
  _qpc_decode(x, y, py.data(), c.f.data(), c.mask.data(), c.n);
  for (int i = 0; i < c.k; ++i) xdec[i] = x[c.xpos[static_cast<std::size_t>(i)]];
  std::copy(y, y + 128, ydec);
}

}  // namespace zv
