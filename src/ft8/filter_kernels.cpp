// Low-pass kernels of the carrier removal and the signal subtraction,
// stored as the few transform bins nearest zero frequency of a normalised
// long window, so that users filter by one short multiplication in the
// frequency domain instead of a convolution with thousands of taps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "dsp/dsp.h"
#include "ft8/ft8_dsp.h"

namespace zv::ft8 {

namespace {

template <typename T>
void allocate_or_stop(std::vector<T>& v, std::size_t n) {
  try {
    v.assign(n, T{});
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "Allocation of %zu bytes failed\n", n * sizeof(T));
    std::exit(1);
  }
}

struct kernel_def {
  int nfft;                          // transform length
  int L;                             // window has L+1 points
  std::function<float(int)> point;   // window value of point n = 1..L+1
  int A, B;                          // bins kept above / below zero
  cfloat* out;                       // kernel entries 1..A+B
  bool with_ec4000;
};

// Normalises the window, centres it one place before zero phase (the
// rotation by L/2+1), transforms it and keeps A bins from 0 up and B bins
// below 0, divided by nfft.
void build_one(const kernel_def& k, std::vector<cfloat>& work, std::vector<float>& w) {
  allocate_or_stop(w, static_cast<std::size_t>(k.L + 1));
  float S = 0.0f;
  for (int n = 1; n <= k.L + 1; ++n) {
    w[n - 1] = k.point(n);
    S += w[n - 1];
  }

  // End correction of the 4000-point window: the share of the window that
  // still covers the signal when the sample lies k places from an end.
  if (k.with_ec4000) {
    const int c = k.L / 2;  // point c+1 is j = 0
    for (int e = 0; e <= 2000; ++e) {
      float tail = 0.0f;
      for (int j = e; j <= 2000; ++j) tail += w[c + j];
      ft8_mod1.ec4000(e) = 1.0f / (1.0f - tail / S);
    }
  }

  std::fill(work.begin(), work.begin() + k.nfft, cfloat(0.0f, 0.0f));
  // New point p holds old point 1 + mod(p - 1 + L/2 + 1, N): the old point
  // n goes to p = n - (L/2 + 1), wrapped into 1..N.
  const int rot = k.L / 2 + 1;
  for (int n = 1; n <= k.L + 1; ++n) {
    int p = n - rot;
    if (p < 1) p += k.nfft;
    work[p - 1] = cfloat(w[n - 1] / S, 0.0f);
  }
  four2a(work.data(), k.nfft, 1, -1, 1);
  const float fn = static_cast<float>(k.nfft);
  for (int i = 1; i <= k.A; ++i) k.out[i - 1] = work[i - 1] / fn;
  for (int i = 1; i <= k.B; ++i) k.out[k.A + i - 1] = work[k.nfft - k.B + i - 1] / fn;
}

}  // namespace

void apply_kernel(cfloat* X, int nfft, const cfloat* kernel, int A, int B) {
  for (int b = 0; b < A; ++b) X[b] *= kernel[b];
  std::fill(X + A, X + (nfft - B), cfloat(0.0f, 0.0f));
  for (int b = nfft - B; b < nfft; ++b) X[b] *= kernel[A + (b - (nfft - B))];
}

void build_filter_kernels() {
  ft8_mod1_t& m = ft8_mod1;
  const float pi = m.pivalue;
  const float twopi = m.twopi;

  // cos^2 window over j = -L/2..L/2, point n being j = n - 1 - L/2.
  auto cos2 = [pi](int L) {
    const float a = pi / static_cast<float>(L);
    return [a, L](int n) {
      const float c = std::cos(a * static_cast<float>(n - 1 - L / 2));
      return c * c;
    };
  };
  auto cos1 = [pi](int L) {
    const float a = pi / static_cast<float>(L);
    return [a, L](int n) { return std::cos(a * static_cast<float>(n - 1 - L / 2)); };
  };
  auto welch = [](int n) {
    const float x = (static_cast<float>(n - 1) - 675.0f) / 675.0f;
    return 1.0f - x * x;
  };
  auto flattop = [twopi](int n) {
    const float z = twopi * static_cast<float>(n - 1) / 5500.0f;
    return 1.0f - 1.90796f * std::cos(z) + 1.07349f * std::cos(2.0f * z) -
           0.18199f * std::cos(3.0f * z);
  };

  const kernel_def long_kernels[] = {
      {180000, 3500, cos2(3500), 1750, 1750, m.cw3500x2.data(), false},
      {180000, 3200, cos2(3200), 1600, 1600, m.cw3200x2.data(), false},
      {180000, 1800, cos2(1800), 900, 900, m.cw1800x2.data(), false},
  };
  const kernel_def short_kernels[] = {
      {153600, 3700, cos1(3700), 105, 104, m.cw3700.data(), false},
      {153600, 4000, cos2(4000), 78, 77, m.cw4000x2.data(), true},
      {153600, 3920, cos2(3920), 119, 118, m.cw3920x2.data(), false},
      {153600, 3890, cos2(3890), 119, 118, m.cw3890x2.data(), false},
      {153600, 1350, welch, 121, 120, m.cw1350w.data(), false},
      {153600, 5500, flattop, 113, 112, m.cw5500ft70.data(), false},
  };

  std::vector<cfloat> work;
  std::vector<float> w;
  allocate_or_stop(work, 180000);
  for (const auto& k : long_kernels) build_one(k, work, w);
  allocate_or_stop(work, 153600);
  for (const auto& k : short_kernels) build_one(k, work, w);
}

}  // namespace zv::ft8
