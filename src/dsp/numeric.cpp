// Small stateless numeric helpers: decibels, smoothing, peak
// interpolation, copying, the GFSK pulse and frequency shifters.
#include <cmath>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"

namespace zv {

float db(float x) {
  // The comparison is false for NaN as well, which then gives -99.
  if (x > 1.259e-10f) return 10.0f * std::log10(x);
  return -99.0f;
}

void smo121(float* x, int nz) {
  if (nz < 3) return;
  float before = x[0];  // x(i-1) before smoothing
  for (int i = 2; i <= nz - 1; ++i) {
    const float xi = x[i - 1];
    x[i - 1] = (before + x[i]) * 0.25f + xi * 0.5f;
    before = xi;
  }
}

void normalizebmet(float* bmet, int n) {
  if (n <= 0) return;
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += bmet[i] * bmet[i];
  const float r = std::sqrt(s / static_cast<float>(n));
  for (int i = 0; i < n; ++i) bmet[i] /= r;
}

void peakup(float ym, float y0, float yp, float& dx) {
  const float bend = ym + yp - 2.0f * y0;
  // Three points on a line (a flat peak above all) have no vertex: the
  // peak stays on the middle point.
  if (bend == 0.0f) {
    dx = 0.0f;
    return;
  }
  dx = 0.5f * (ym - yp) / bend;
}

void move(const float* x, float* y, int n) {
  for (int i = 0; i < n; ++i) y[i] = x[i];
}

float gfsk_pulse(float bt, float t) {
  const float c = 5.3364463f * bt;  // pi * sqrt(2 / ln 2)
  return 0.5f * (std::erf(c * (t + 0.5f)) - std::erf(c * (t - 0.5f)));
}

void twkfreq(const cfloat* c3, cfloat* c4, int npts, float fsample, const float* a) {
  cfloat w(1.0f, 0.0f);
  const float x0 = static_cast<float>(npts + 1) * 0.5f;
  const float s = 2.0f / static_cast<float>(npts);
  const float dphi0 = 6.2831855f / fsample;
  for (int i = 1; i <= npts; ++i) {
    const float x = (static_cast<float>(i) - x0) * s;
    const float dphi = ((1.5f * x * x - 0.5f) * a[2] + x * a[1] + a[0]) * dphi0;
    w = w * cfloat(std::cos(dphi), std::sin(dphi));
    c4[i - 1] = c3[i - 1] * w;
  }
}

void twkfreq1(const cfloat* ca, int j1, int npts, int j2, float fsample, float f0, cfloat* cb) {
  if (npts < 0) return;
  const float dphi = (ft8_mod1.twopi / fsample) * f0;
  const cfloat wstep(std::cos(dphi), std::sin(dphi));
  cfloat w(1.0f, 0.0f);
  for (int k = 0; k <= npts; ++k) {
    w = w * wstep;
    if (k >= j1 && k <= j2) cb[k - j1] = ca[k - j1] * w;
  }
}

}  // namespace zv
