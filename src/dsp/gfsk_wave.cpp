#include "dsp/gfsk_wave.h"

#include <algorithm>
#include <cmath>

#include "support/fmath.h"

namespace zv {

void gfsk_dphi(const float* pulse, const int* itone, int nsym, int nsps, float peak,
               float carrier, float* dphi) {
  const int N = nsps;
  const std::size_t n = static_cast<std::size_t>(nsym + 2) * static_cast<std::size_t>(N);
  std::fill(dphi, dphi + n, 0.0f);
  for (int j = 1; j <= nsym; ++j) {
    const int s = (j - 1) * N;
    const float tone = static_cast<float>(itone[j - 1]);
    for (int mm = 1; mm <= 3 * N; ++mm) dphi[s + mm - 1] += pulse[mm - 1] * peak * tone;
  }
  // Steady start and end: the pulse tails of the first and last tone held
  // one symbol longer.  (Two sweeps: with a single symbol the two tails
  // overlap, and the start tail is added first.)
  const float first = static_cast<float>(itone[0]);
  const float last = static_cast<float>(itone[nsym - 1]);
  for (int mm = 0; mm <= 2 * N - 1; ++mm) dphi[mm] += peak * first * pulse[N + mm];
  for (int mm = 0; mm <= 2 * N - 1; ++mm) dphi[nsym * N + mm] += peak * last * pulse[mm];
  for (std::size_t i = 0; i < n; ++i) dphi[i] += carrier;
}

namespace {

// fmod(x, twopi) without the library call for the sums the accumulator
// meets (a phase in [0, twopi) plus a step below one turn): there fmod
// returns x itself or x - twopi, and x - twopi is exact for
// twopi <= x < 2 twopi, so the result is bit for bit that of fmod.
inline float wrap_turn(float x, float twopi) {
  if (x >= 0.0f && x < twopi) return x;
  if (x >= twopi && x < 2.0f * twopi) return x - twopi;
  return std::fmod(x, twopi);
}

inline cfloat table_value(float phi, float scale, const cfloat* ctab) {
  int i = static_cast<int>(phi * scale);
  if (i < 0) i += 65536;  // only with tones or f0 below 0, which no caller sends
  return ctab[std::min(i, 65535)];
}

}  // namespace

void gfsk_phase_to_cwave(const float* dphi, int n, const cfloat* ctab, float twopi, cfloat* out,
                         float carrier) {
  const float scale = 65536.0f / twopi;
  float phi = 0.0f;
  if (carrier == 0.0f) {
    for (int k = 0; k < n; ++k) {
      out[k] = table_value(phi, scale, ctab);
      phi = wrap_turn(phi + dphi[k], twopi);
    }
  } else {
    for (int k = 0; k < n; ++k) {
      out[k] = table_value(phi, scale, ctab);
      phi = wrap_turn(phi + (dphi[k] + carrier), twopi);
    }
  }
}

void gfsk_phase_to_wave(const float* dphi, int n, float twopi, float* out) {
  float phi = 0.0f;
  for (int k = 0; k < n; ++k) {
    out[k] = std::sin(phi);
    phi = wrap_turn(phi + dphi[k], twopi);
  }
}

void gfsk_ramps(cfloat* cwave, float* wave, int nsym, int nsps, float twopi, int nvalid) {
  const int nramp = nint(static_cast<float>(nsps) / 8.0f);
  const int k1 = nsym * nsps - nramp + 1;
  auto scale = [&](int k, float g) {
    if (k < 1 || k > nvalid) return;
    if (cwave) cwave[k - 1] *= g;
    if (wave) wave[k - 1] *= g;
  };
  for (int i = 0; i <= nramp - 1; ++i) {
    const float c = std::cos(twopi * static_cast<float>(i) / static_cast<float>(2 * nramp));
    scale(1 + i, (1.0f - c) / 2.0f);
    scale(k1 + i, (1.0f + c) / 2.0f);
  }
}

}  // namespace zv
