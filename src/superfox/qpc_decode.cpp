// Successive-cancellation decoder of the polar code.  Every temporary pdf
// comes from one static work stack, allocated and released last in, first
// out, so a decode touches no heap.
#include <algorithm>
#include <cstring>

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

void _qpc_decode(std::uint8_t* x, std::uint8_t* y, const float* P, const std::uint8_t* f,
                 const std::uint8_t* mask, int m) {
  if (m == 1) {
    const int v = argmax(P);
    x[0] = static_cast<std::uint8_t>(v);
    y[0] = mask[0] ? static_cast<std::uint8_t>(v) : f[0];
    return;
  }
  const int h = m / 2;
  float* A = stack_alloc(h);
  float* B = stack_alloc(h);
  std::memcpy(A, P, sizeof(float) * static_cast<std::size_t>(h * kQ));
  std::memcpy(B, P + h * kQ, sizeof(float) * static_cast<std::size_t>(h * kQ));
  // Upper half: it sees the XOR of both halves.
  for (int k = 0; k < h; ++k) pdf_conv(B + k * kQ, A + k * kQ, B + k * kQ);
  _qpc_decode(x + h, y + h, B, f + h, mask + h, h);
  // Lower half: its own observation times the upper one, reordered by the
  // upper codeword symbols just decided.
  for (int k = 0; k < h; ++k) {
    const float* up = P + (h + k) * kQ;
    const int yk = y[h + k];
    float* a = A + k * kQ;
    float s = 0.0f;
    for (int v = 0; v < kQ; ++v) {
      a[v] *= up[yk ^ v];
      s += a[v];
    }
    if (s > 0.0f) {
      const float r = 1.0f / s;
      for (int v = 0; v < kQ; ++v) a[v] *= r;
    } else {
      std::memcpy(a, pdf_uniform(), sizeof(float) * kQ);
    }
  }
  stack_release(h);  // B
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
  std::uint8_t x[128], y[128];
  _qpc_decode(x, y, py.data(), c.f.data(), c.mask.data(), c.n);
  for (int i = 0; i < c.k; ++i) xdec[i] = x[c.xpos[static_cast<std::size_t>(i)]];
  std::copy(y, y + 128, ydec);
}

}  // namespace zv
