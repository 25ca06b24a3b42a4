// SuperFox sync: the sync tone's frequency from a 9-s spectrum, and the
// frame's time offset from the coherent power of the 24 sync symbols at
// 750 samples/s.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {
constexpr int kNfft = 108000;   // 9 s: 0.1111 Hz per bin
constexpr int kNs = 27000;      // bins 1..27000: up to 3000 Hz
constexpr int kNfft2 = 6750;    // 750 samples/s: 64 per symbol
constexpr int kLagMax = 1125;   // +-1.5 s
}  // namespace

void qpc_sync_spectrum_of(const cfloat* c0, qpc_sync_spectrum& sp) {
  std::vector<cfloat>& c = sp.c;
  c.resize(kNfft);
  for (int i = 0; i < kNfft; ++i) c[static_cast<std::size_t>(i)] = c0[i] / static_cast<float>(kNfft);
  four2a(c.data(), kNfft, 1, -1, 1);
  std::vector<float>& s = sp.s;
  s.assign(kNs + 1, 0.0f);  // s(1..27000)
  for (int i = 1; i <= kNs; ++i) s[static_cast<std::size_t>(i)] = std::norm(c[static_cast<std::size_t>(i)]);
  for (int k = 0; k < 4; ++k) smo121(s.data() + 1, kNs);
}

void qpc_sync(const cfloat* c0, float fsample, const int* isync, float fsync, float ftol,
              float& f0, float& t0, float& snrsync) {
  qpc_sync_spectrum sp;
  qpc_sync_spectrum_of(c0, sp);
  qpc_sync(sp, fsample, isync, fsync, ftol, f0, t0, snrsync);
}

void qpc_sync(const qpc_sync_spectrum& sp, float fsample, const int* isync, float fsync, float ftol,
              float& f0, float& t0, float& snrsync) {
  const float df = fsample / static_cast<float>(kNfft);
  const std::vector<cfloat>& c = sp.c;
  const std::vector<float>& s = sp.s;

  const int ia = std::max(1, nint((fsync - ftol) / df));
  const int ib = std::min(kNs, nint((fsync + ftol) / df));
  int i0 = ia;
  for (int i = ia + 1; i <= ib; ++i)
    if (s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(i0)]) i0 = i;

  const float w = 11.71875f / df;
  const int ja = std::max(1, nint(static_cast<float>(i0) - w));
  const int jb = std::min(kNs, nint(static_cast<float>(i0) + w));
  float num = 0.0f, den = 0.0f;
  for (int i = ja; i <= jb; ++i) {
    num += static_cast<float>(i - i0) * s[static_cast<std::size_t>(i)];
    den += s[static_cast<std::size_t>(i)];
  }
  // A band without power (or an empty window) has no centroid: the peak
  // bin stands.
  int i1 = i0;
  if (den > 0.0f) {
    const float ctr = static_cast<float>(i0) + num / den;
    if (std::isfinite(ctr)) i1 = nint(ctr);
  }
  f0 = static_cast<float>(i1) * df - 750.0f;

  // The band +-1 tone spacing around the sync tone, moved to 0 Hz.
  std::vector<cfloat> c1(kNfft2, cfloat(0.0f, 0.0f));
  const int ka = std::max(0, nint(static_cast<float>(i1) - w));
  const int kb = std::min(kNfft - 1, nint(static_cast<float>(i1) + w));
  for (int k = ka; k <= kb; ++k) c1[static_cast<std::size_t>(modulo(k - i1, kNfft2))] = c[static_cast<std::size_t>(k)];
  four2a(c1.data(), kNfft2, 1, 1, 1);

  // Running sums: one symbol's coherent sum is one difference.
  std::vector<cfloat> r(kNfft2);
  cfloat acc(0.0f, 0.0f);
  for (int j = 0; j < kNfft2; ++j) {
    acc += c1[static_cast<std::size_t>(j)];
    r[static_cast<std::size_t>(j)] = acc;
  }
  const int lag0 = nint(0.5f * fsample / 16.0f);
  std::vector<float> p(2 * kLagMax + 1);  // p(lag) at lag + 1125
  for (int lag = -kLagMax; lag <= kLagMax; ++lag) {
    float sum = 0.0f;
    for (int k = 0; k < 24; ++k) {
      const int m = (isync[k] - 1) * 64 + lag0 + lag;
      if (m < 0 || m > kNfft2 - 65) continue;
      sum += std::norm(r[static_cast<std::size_t>(m + 64)] - r[static_cast<std::size_t>(m)]);
    }
    p[static_cast<std::size_t>(lag + kLagMax)] = sum;
  }
  float pmax = 0.0f;
  int best = 0;
  for (int lag = -kLagMax; lag <= kLagMax; ++lag)
    if (p[static_cast<std::size_t>(lag + kLagMax)] > pmax) {
      pmax = p[static_cast<std::size_t>(lag + kLagMax)];
      best = lag;
    }
  t0 = static_cast<float>(best) * 0.0013333f;

  // Noise statistics from the lags at least one symbol from the peak.
  float sum = 0.0f, sum2 = 0.0f;
  int n = 0;
  for (int lag = -kLagMax; lag <= kLagMax; ++lag) {
    if (static_cast<float>(std::abs(lag - best)) * 0.0013333f < 0.0853333f) continue;
    const float v = p[static_cast<std::size_t>(lag + kLagMax)];
    sum += v;
    sum2 += v * v;
    ++n;
  }
  float mean = 0.0f, sig = 0.0f;
  if (n > 0) {
    mean = sum / static_cast<float>(n);
    const float ms = sum2 / static_cast<float>(n);
    sig = std::sqrt(std::max(0.0f, ms - mean * mean));
  }
  snrsync = sig > 0.0f ? (pmax - mean) / sig : 0.0f;
}

void twkfreq2(const cfloat* c0, cfloat* c2, int npts, float fsample, float f) {
  if (npts <= 0) return;
  const float dphi = 2.0f * 3.14159265f * f / fsample;
  const cfloat step(std::cos(dphi), std::sin(dphi));
  cfloat w(1.0f, 0.0f);
  for (int n = 0; n < npts; ++n) {
    w *= step;
    c2[n] = w * c0[n];
  }
}

}  // namespace zv
