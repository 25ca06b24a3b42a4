// The period as an analytic signal, and removal of narrow carriers from
// the SuperFox band of it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kN = sfox::kNpts;
constexpr int kNs = 45000;           // spectrum bins kept: 0..3000 Hz
constexpr float kDf = 12000.0f / kN;  // 0.0666667 Hz

// Carrier filter response, built on the first carrier search.
struct carrier_filter {
  bool first = true;
  std::vector<cfloat> cwindow;
};
carrier_filter& filter_state() {
  static carrier_filter f;
  return f;
}

void build_cwindow(std::vector<cfloat>& cwindow) {
  const float pi = ft8_mod1.pivalue;
  std::vector<float> w(8001);  // w(j), j = -4000..4000, at w[j + 4000]
  float sum = 0.0f;
  for (int j = -4000; j <= 4000; ++j) {
    const float c = std::cos(pi * static_cast<float>(j) / 8000.0f);
    w[static_cast<std::size_t>(j + 4000)] = c * c;
    sum += c * c;
  }
  // w(j) sits at lag j - 1 of the circular array: w(0) at the last
  // element, w(1..4000) at 0..3999, w(-4000..-1) at 175999..179998.
  cwindow.assign(kN, cfloat(0.0f, 0.0f));
  for (int j = -4000; j <= 4000; ++j) {
    const int lag = modulo(j - 1, kN);
    cwindow[static_cast<std::size_t>(lag)] = cfloat(w[static_cast<std::size_t>(j + 4000)] / sum, 0.0f);
  }
  four2a(cwindow.data(), kN, 1, -1, 1);
  for (cfloat& c : cwindow) c /= static_cast<float>(kN);
}

// Power centroid (nearest bin) of s(lo..hi) around i0.  A band without
// power leaves the peak where it is.
int centroid(const std::vector<float>& s, int i0, int lo, int hi) {
  float num = 0.0f, den = 0.0f;
  for (int i = lo; i <= hi; ++i) {
    num += static_cast<float>(i - i0) * s[static_cast<std::size_t>(i)];
    den += s[static_cast<std::size_t>(i)];
  }
  if (!(den > 0.0f)) return i0;
  const float c = static_cast<float>(i0) + num / den;
  return std::isfinite(c) ? nint(c) : i0;
}

}  // namespace

void sfox_ana(int npts, cfloat* c0, int nc0) {
  static int nfft1 = 0, nfft2 = 0;
  nfft1 = nfft2 = npts;
  if (npts <= 0 || nc0 < npts) return;
  const float fac = 2.0f / (32767.0f * static_cast<float>(nfft1));
  for (int i = 0; i < npts; ++i) c0[i] = cfloat(fac * ft8_mod1.dd8(i + 1), 0.0f);
  four2a(c0, nfft1, 1, -1, 1);
  for (int i = nfft2 / 2 + 1; i < nfft2; ++i) c0[i] = cfloat(0.0f, 0.0f);
  c0[0] *= 0.5f;
  four2a(c0, nfft2, 1, 1, 1);
}

void sfox_remove_tone(cfloat* c0, float fsync, float ftol) {
  if (fsync > 1400.0f) return;
  carrier_filter& flt = filter_state();
  if (flt.first) {
    build_cwindow(flt.cwindow);
    flt.first = false;
  }
  const float twopi = ft8_mod1.twopi;

  std::vector<cfloat> work(c0, c0 + kN);
  for (cfloat& c : work) c /= static_cast<float>(kN);
  four2a(work.data(), kN, 1, -1, 1);
  std::vector<float> s(kNs + 1);  // s(i), i = 1..45000: bin i - 1
  for (int i = 1; i <= kNs; ++i) s[static_cast<std::size_t>(i)] = std::norm(work[static_cast<std::size_t>(i - 1)]);

  std::vector<cfloat> r(kN), b(kN);
  for (int rep = 1; rep <= 4; ++rep) {
    const int ia = std::max(1, nint((fsync - ftol) / kDf));
    const int ib = std::min(kNs, nint((fsync + 1500.0f + ftol) / kDf));
    if (ia > ib) return;
    int i0 = ia;
    for (int i = ia + 1; i <= ib; ++i)
      if (s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(i0)]) i0 = i;
    const int i1 = centroid(s, i0, std::max(1, i0 - 176), std::min(kNs, i0 + 176));
    const float f = static_cast<float>(i1) * kDf;
    float num = 0.0f, den = 0.0f;
    for (int k = std::max(1, i1 - 176); k <= std::min(kNs, i1 + 176); ++k) {
      const float d = static_cast<float>(k - i1);
      num += d * d * s[static_cast<std::size_t>(k)];
      den += s[static_cast<std::size_t>(k)];
    }
    // Nothing left in the band: there is no carrier to take out.
    if (!(den > 0.0f)) return;
    const float width = kDf * std::sqrt(num / den);
    if (width > 2.5f) {
      for (int k = std::max(1, i1 - 105); k <= std::min(kNs, i1 + 105); ++k) s[static_cast<std::size_t>(k)] = 0.0f;
      continue;
    }
    for (int k = std::max(1, i1 - 23); k <= std::min(kNs, i1 + 23); ++k) s[static_cast<std::size_t>(k)] = 0.0f;
    for (int n = 1; n <= kN; ++n) {
      const float ph = static_cast<float>(n) * twopi * f / 12000.0f;
      r[static_cast<std::size_t>(n - 1)] = cfloat(std::cos(ph), std::sin(ph));
      b[static_cast<std::size_t>(n - 1)] = c0[n - 1] * std::conj(r[static_cast<std::size_t>(n - 1)]);
    }
    four2a(b.data(), kN, 1, -1, 1);
    for (int k = 0; k < kN; ++k) b[static_cast<std::size_t>(k)] *= flt.cwindow[static_cast<std::size_t>(k)];
    four2a(b.data(), kN, 1, 1, 1);
    // The last 0.6 s keeps its carrier: the filter's tail would smear it.
    for (int n = 0; n < 172800; ++n) c0[n] -= b[static_cast<std::size_t>(n)] * r[static_cast<std::size_t>(n)];
  }
}

}  // namespace zv
