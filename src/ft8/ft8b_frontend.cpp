// Candidate decoder front end: refinement of time and frequency on the
// 200 Hz baseband, symbol spectra with their variants, and the per-tone
// equalisation.
#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "ft8/ft8b_detail.h"
#include "support/fmath.h"

namespace zv::ft8 {

namespace {

farray<cfloat, 1, 32> row_of(const farray2<cfloat, 1, 15, 1, 32>& t, int r) {
  farray<cfloat, 1, 32> c;
  for (int n = 1; n <= 32; ++n) c(n) = t(r, n);
  return c;
}
farray<cfloat, 1, 32> row_of(const farray2<cfloat, 1, 11, 1, 32>& t, int r) {
  farray<cfloat, 1, 32> c;
  for (int n = 1; n <= 32; ++n) c(n) = t(r, n);
  return c;
}

void fft32(cfloat* x) { four2a(x, 32, 1, -1, 1); }

}  // namespace

// Attempts 2 and 4 start again from a baseband made at the candidate's
// first frequency, while f1 already holds attempt 1's correction: the
// baseband is moved by that correction, so that the attempt searches
// around attempt 1's frequency and its own correction adds to f1 once.
void ft8b_call::follow_earlier_correction() {
  const float done = a.f1 - f1_baseband;
  if (std::fabs(done) > 0.2f)
    twkfreq1(w.cd0.ptr(-800), -800, 3199, 4000, 200.0f, -done, w.cd0.ptr(-800));
}

// Best start within +-40 ms of dtguess; ties keep the earlier start, and
// with no positive score ibest keeps its value.
void ft8b_call::time_search() {
  farray<cfloat, 1, 32> ctwk;
  ctwk.fill(cfloat(1.0f, 0.0f));
  const float centre = (dtguess + 0.5f) * 200.0f;
  const int i0 = nint(std::clamp(centre, -2000.0f, 6000.0f));
  float best = 0.0f;
  for (int i = std::max(i0 - 8, kFirstStart); i <= std::min(i0 + 8, kLastStart); ++i) {
    float s = 0.0f;
    sync8d(w.cd0, i, ctwk, 0, s, a.ipass, false, itry, lcq, lstdcalls, a.lcandq);
    if (s > best) {
      best = s;
      ibest = i;
    }
  }
}

void ft8b_call::frequency_search() {
  auto& m = ft8_mod1;
  float delf = 0.0f;
  float best = 0.0f;
  auto trial = [&](const farray<cfloat, 1, 32>& ctwk, float df) {
    float s = 0.0f;
    sync8d(w.cd0, ibest, ctwk, 1, s, a.ipass, false, itry, lcq, lstdcalls, a.lcandq);
    if (s > best) {
      best = s;
      delf = df;
    }
  };
  if (itry == 2) {
    for (int r = 6; r <= 10; ++r) trial(row_of(m.ctwkm, r), 0.5f * static_cast<float>(r - 8));
  } else {
    int kbest = 0;
    for (int k = -3; k <= 3; ++k) {
      const float before = best;
      trial(row_of(m.ctwkw, k + 4), static_cast<float>(k));
      if (best > before) kbest = k;
    }
    trial(row_of(m.ctwkm, 2 * kbest + 7), 0.5f * static_cast<float>(2 * kbest - 1));
    trial(row_of(m.ctwkm, 2 * kbest + 9), 0.5f * static_cast<float>(2 * kbest + 1));
  }
  if (std::fabs(delf) > 0.2f)
    twkfreq1(w.cd0.ptr(-800), -800, 3199, 4000, 200.0f, -delf, w.cd0.ptr(-800));
  a.xdt = static_cast<float>(ibest) * 0.005f;
  a.f1 += delf;
  dfqso = std::fabs(static_cast<float>(a.nfqso) - a.f1);
  farray<cfloat, 1, 32> ctwk;
  ctwk.fill(cfloat(1.0f, 0.0f));
  sync = 0.0f;
  sync8d(w.cd0, ibest, ctwk, 2, sync, a.ipass, true, itry, lcq, lstdcalls, a.lcandq);
}

void ft8b_call::symbol_spectra() {
  auto& m = ft8_mod1;
  const ft8_baseband& cd0 = w.cd0;

  // Costas quality: how far the expected tone stands above the others.
  float qsum[3] = {0.0f, 0.0f, 0.0f};
  for (int arr = 0; arr < 3; ++arr) {
    for (int p = 0; p <= 6; ++p) {
      const int j = 1 + 36 * arr + p;
      cfloat csym[32];
      std::copy_n(cd0.ptr(ibest + 32 * (j - 1)), 32, csym);
      fft32(csym);
      float s81[8], tot = 0.0f;
      for (int t = 0; t <= 7; ++t) tot += (s81[t] = std::abs(csym[t]));
      const int t = icos7[p];
      const float noise = (tot - s81[t]) / 7.0f;
      if (noise > 1e-16f) qsum[arr] += s81[t] / noise;
    }
  }
  const float costasqall = (qsum[0] + qsum[1] + qsum[2]) / 21.0f;

  const bool lvariant = a.npass > 3 ? (a.ipass == 5 || a.ipass == 7) : a.ipass == 2;
  for (int j = 1; j <= 79; ++j) {
    cfloat csym[32], csymr[32];
    std::copy_n(cd0.ptr(ibest + 32 * (j - 1)), 32, csym);
    if (costasqall < 2.5f) {
      csym[0] *= 1.9f;
      csym[31] *= 1.9f;
      // The weaker edge sample takes the geometric mean of both magnitudes;
      // a zero edge has no phase to keep and stays as it is.
      const float a1 = std::abs(csym[0]), a32 = std::abs(csym[31]);
      if (a1 > 0.0f && a32 > 0.0f) {
        const float r = std::sqrt(a1 / a32);
        if (r > 1.0f)
          csym[31] *= r;
        else if (r > 1e-16f)
          csym[0] /= r;
      }
    }
    for (int n = 0; n < 32; ++n) csymr[n] = std::conj(csym[31 - n]);
    fft32(csym);
    fft32(csymr);
    for (int t = 0; t <= 7; ++t) {
      const cfloat x = csym[t] / 1000.0f, y = csymr[t] / 1000.0f;
      if (lvariant) {
        w.cscs(t, j) = x;
        w.cs(t, j) = y;
        w.cs2(t, j) = y;
      } else {
        // The two-view rounds expect the plain spectra here on every pass.
        w.cs(t, j) = x;
        w.cscs(t, j) = x;
        w.cs2(t, j) = y;
      }
      w.s8(t, j) = std::abs(csymr[t]);
    }
  }

  if (m.lagcc && !m.lagccbail) {
    float big = 0.0f;
    for (const cfloat& c : w.cs) big = std::max(big, std::abs(c));
    if (big > 0.0f) {
      for (cfloat& c : w.cs) c /= big;
      for (cfloat& c : w.cs2) c /= big;
    }
  }

  if (dfqso < 2.1f) {
    for (int j = 1; j <= 79; ++j) {
      const cfloat* x = cd0.ptr(ibest + 32 * (j - 1));
      for (int t = 0; t <= 7; ++t) {
        cfloat wv[33];
        for (int n = 1; n <= 32; ++n) wv[n] = x[n - 1] * std::conj(m.csig8(t + 1, n));
        cfloat lo(0.0f, 0.0f), hi(0.0f, 0.0f);
        for (int mm = 1; mm <= 32; ++mm) {
          cfloat u(0.0f, 0.0f);
          for (int n = 1; n <= 32; ++n) u += m.rfilt(32 - mm + n) * wv[n];
          (mm <= 16 ? lo : hi) += u;
        }
        w.s8full(t, j) = std::abs(lo + hi);
        w.s8half(t, j) = std::abs(lo) + std::abs(hi);
      }
    }
  }

  // Tone equalisation against the weakest tone.
  w.s8eq = w.s8;
  float P[8];
  for (int t = 0; t <= 7; ++t) {
    P[t] = 0.0f;
    for (int j = 1; j <= 79; ++j) P[t] += w.s8eq(t, j);
  }
  const int tmin = static_cast<int>(std::min_element(P, P + 8) - P);
  if (P[tmin] > 0.0f) {
    for (int t = 0; t <= 7; ++t) {
      if (t == tmin) continue;
      const float ratio = P[t] / P[tmin];
      if (ratio <= 1.1f) continue;
      for (int j = 1; j <= 79; ++j) w.s8eq(t, j) /= ratio;
      if (ratio > 1.5f) {
        const float r = std::sqrt(ratio);
        for (int j = 1; j <= 79; ++j) {
          w.cs(t, j) /= r;
          w.cs2(t, j) /= r;
          w.cscs(t, j) /= r;
        }
      }
    }
  }
}

float ft8b_call::partner_ratio() const {
  float sig = 0.0f, tot = 0.0f;
  for (int i = 0; i <= 6; ++i) sig += w.s8(icos7[i], 37 + i);
  for (int j = 37; j <= 43; ++j)
    for (int t = 0; t <= 7; ++t) tot += w.s8(t, j);
  float noise = (tot - sig) / 7.0f;
  if (noise < 0.1f) noise = 1.0f;
  return sig / noise;
}

}  // namespace zv::ft8
