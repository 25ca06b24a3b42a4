// FT8 candidate search: a spectrogram of the whole period (1920 bins of
// 3.125 Hz by 372 steps of 0.04 s) and, for every bin of the whole decode
// band and every lag of the time window, a sync strength from the three
// Costas arrays, optionally with the data symbols a plain CQ message fixes.
// The map covers the whole band so that all sections normalise their
// candidates against the same statistics; the sections of a period build
// one spectrogram and map per pass together, each a slice of it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "dsp/dsp.h"
#include "ft8/ft8_dsp.h"
#include "support/fmath.h"

namespace zv {

void sync8_maps::reset(int iaw_, int ibw_, int jzb_, int jzt_) {
  iaw = iaw_;
  ibw = ibw_;
  jzb = jzb_;
  jzt = jzt_;
  const std::size_t n = jzt >= jzb ? 1920u * static_cast<std::size_t>(jzt - jzb + 1) : 0u;
  if (sync2d.size() < n) sync2d.resize(n);
  if (lcq2d.size() < n) lcq2d.resize(n);
  std::fill(lcq2d.begin(), lcq2d.begin() + static_cast<long>(n), std::uint8_t{0});
}

namespace {

constexpr int kNbins = 1920;
constexpr int kNsteps = 372;
// Lags whose symbol steps (and the steps one and three later that the
// data-symbol noise terms read) stay inside the spectrogram.
constexpr int kLagMin = -299;
constexpr int kLagMax = 297;

// Per-thread work of the candidate search, allocated on a thread's first
// call and reused: a snapshot of dd8, the spectrogram, its 17-bin sums,
// one transform frame, and the maps.
struct sync8_work {
  // Position 0 of dd, s and s17 and row 0 of acc are unused, so that a
  // pointer p to "element 0" of a column indexes it as p[i], i from 1.
  farray<float, 0, ft8::kNdd8> dd;           // dd(i) = dd8(i)
  farray<float, 0, kNbins * kNsteps> s;      // s(i, m) at i + 1920 (m-1)
  farray<float, 0, kNbins * kNsteps> s17;    // sum of s(i..i+16, m), same places
  farray<float, 1, 3842> frame;              // 3840 reals, room for 1921 bins
  farray2<float, 0, kNbins, 1, 8> acc;       // per-bin sums of one lag
  sync8_maps maps;
};

inline std::size_t at(int i, int m) {
  return static_cast<std::size_t>(i) + static_cast<std::size_t>(kNbins) * (m - 1);
}

// Where one candidate search keeps its spectrogram, bin sums and maps:
// the calling thread's own work area, or the one the sections of a
// period share and build in pieces.
struct sync8_grid {
  float* s;    // s(i, m) at i + 1920 (m-1); position 0 unused
  float* s17;  // sums over bins upward from each bin, same places
  sync8_maps* maps;
};

// Sums of 17 neighbouring bins upward from each bin of step m, in bin
// order, for the bins the standard metric starts from.
void bin_sums(const sync8_grid& g, int m, int iaw, int ibw) {
  const float* col = g.s + at(0, m);  // col[i] is s(i, m)
  float* out = g.s17 + at(0, m);
  // Offsets outermost so that the loop over bins vectorises; every bin
  // still adds its 17 values from i upward.
  for (int i = iaw; i <= ibw; ++i) out[i] = 0.0f;
  for (int d = 0; d <= 16; ++d) {
#pragma omp simd
    for (int i = iaw; i <= ibw; ++i) out[i] += col[i + d];
  }
}

// The gain-compensated metric's sum of the seven tone bins above each bin
// of step m: it depends only on the step, so it is formed once, into s17,
// which this metric does not otherwise use.
void tone_sums(const sync8_grid& g, int m, int iaw, int ibw) {
  const float* col = g.s + at(0, m);
  float* out = g.s17 + at(0, m);
  for (int i = iaw; i <= ibw; ++i) out[i] = 0.0f;
  for (int q = 0; q <= 6; ++q) {
#pragma omp simd
    for (int i = iaw; i <= ibw; ++i) out[i] += col[i + 2 * q];
  }
}

// Stage 1: one windowed 3840-point transform per 0.04-s step, for steps
// m1..m2; x[i - 1] is dd8(i).  The kind of spectral value rotates with
// the pass so that successive passes see the signals differently.  Each
// column's bin sums follow at once (iaw > ibw: none).
void spectrogram_steps(sync8_work& w, const sync8_grid& g, const float* x, int m1, int m2,
                       int imod3, bool lswl, bool llowsync, bool agc, int iaw, int ibw) {
  const ft8_mod1_t& m8 = ft8_mod1;
  const float facx = m8.facx;
  // Every thread transforms in the frame of its own work area: the
  // frame's place there fixes its alignment, and with it the rounding of
  // the transform, the same on every thread.
  float* frame = w.frame.data();
  const bool maxabs = lswl || llowsync;
  for (int m = m1; m <= m2; ++m) {
    const int ia = (m - 1) * 480 + 1;
    std::memset(frame, 0, sizeof(float) * 3842);
    if (m > 1)
      for (int k = 1; k <= 200; ++k) frame[760 + k - 1] = x[ia - 202 + k] * m8.windowx(201 - k);
    for (int k = 0; k < 1920; ++k) frame[960 + k] = facx * x[ia - 1 + k];
    if (m < kNsteps)
      for (int k = 1; k <= 200; ++k) frame[2880 + k - 1] = x[ia + 1918 + k] * m8.windowx(k);
    four2a(frame, 3840, 1, -1, 0);
    float* col = g.s + at(1, m);
    const float* X = frame + 2;  // bin 1
    switch (imod3) {
      case 0:
#pragma omp simd
        for (int i = 0; i < kNbins; ++i) col[i] = std::fabs(X[2 * i]) + std::fabs(X[2 * i + 1]);
        break;
      case 1:
#pragma omp simd
        for (int i = 0; i < kNbins; ++i)
          col[i] = std::sqrt(X[2 * i] * X[2 * i] + X[2 * i + 1] * X[2 * i + 1]);
        break;
      default:
        if (maxabs) {
#pragma omp simd
          for (int i = 0; i < kNbins; ++i) col[i] = std::max(std::fabs(X[2 * i]), std::fabs(X[2 * i + 1]));
        } else {
#pragma omp simd
          for (int i = 0; i < kNbins; ++i) col[i] = X[2 * i] * X[2 * i] + X[2 * i + 1] * X[2 * i + 1];
        }
        break;
    }
    if (agc)
      tone_sums(g, m, iaw, ibw);
    else
      bin_sums(g, m, iaw, ibw);
  }
}

inline float noise_or_one(float n) { return n < 1e-8f ? 1.0f : n; }

// Stage 2, standard metric: each Costas or CQ data symbol against the
// 17-bin sum around it, less the bin next to the expected one.  The sums
// run over all band bins at once for one symbol (contiguous in the
// spectrogram); each bin still adds its symbols in frame order.
void map_standard(sync8_work& w, const sync8_grid& g, int j1, int j2) {
  sync8_maps& mp = *g.maps;
  const int iaw = mp.iaw, ibw = mp.ibw;
  // tx[a][i], t0x[a][i], td[i], t0d[i]: sums of bin i for the current lag.
  float* tx[3] = {&w.acc(0, 1), &w.acc(0, 2), &w.acc(0, 3)};
  float* t0x[3] = {&w.acc(0, 4), &w.acc(0, 5), &w.acc(0, 6)};
  float* td = &w.acc(0, 7);
  float* t0d = &w.acc(0, 8);
  for (int j = j1; j <= j2; ++j) {
    for (int a = 1; a <= 8; ++a) std::fill(&w.acc(iaw, a), &w.acc(ibw, a) + 1, 0.0f);
    for (int n = 0; n <= 6; ++n) {
      const int off = 2 * ft8::icos7[n];
      for (int a = 0; a < 3; ++a) {
        const int M = j + 12 + 4 * n + 144 * a;
        if (M < 1 || M > kNsteps) continue;
        const float* col = g.s + at(0, M);  // col[i] is s(i, M)
        const float* c17 = g.s17 + at(0, M);
        float* t = tx[a];
        float* t0 = t0x[a];
#pragma omp simd
        for (int i = iaw; i <= ibw; ++i) {
          t[i] += col[i + off];
          t0[i] += c17[i] - col[i + off + 1];
        }
      }
    }
    for (int n = 7; n <= 15; ++n) {
      const int M = j + 12 + 4 * n;
      if (M < 1 || M > kNsteps) continue;
      const float* col = g.s + at(0, M);
      const float* c17 = g.s17 + at(0, M);
      // Tone 0 for symbols 7..14, tone 1 for symbol 15; the subtracted bin
      // is read one (three) steps later.
      const int off = n < 15 ? 0 : 2;
      const float* later = g.s + at(0, M + (n < 15 ? 1 : 3));
      float* t = td;
      float* t0 = t0d;
#pragma omp simd
      for (int i = iaw; i <= ibw; ++i) {
        t[i] += col[i + off];
        t0[i] += c17[i] - later[i];
      }
    }
    float* out = &mp.s2d(iaw, j);
    std::uint8_t* cq = &mp.cq(iaw, j);
#pragma omp simd
    for (int i = iaw; i <= ibw; ++i) {
      const float ta = tx[0][i], tb = tx[1][i], tc = tx[2][i];
      const float t0a = t0x[0][i], t0b = t0x[1][i], t0c = t0x[2][i];
      const float tdi = td[i], t0di = t0d[i];
      const float t = ta + tb + tc;
      const float t0 = t0a + t0b + t0c;
      const float tbc = tb + tc;
      const float t0bc = t0b + t0c;
      const float abc = t / (7.0f * noise_or_one((t0 - 2.0f * t) / 42.0f));
      const float abcd = (t / 7.0f + tdi / 9.0f) / noise_or_one((t0 + t0di - 2.0f * (t + tdi)) / 60.0f);
      const float bc = tbc / (7.0f * noise_or_one((t0bc - 2.0f * tbc) / 28.0f));
      const float bcd =
          (tbc / 7.0f + tdi / 9.0f) / noise_or_one((t0bc + t0di - 2.0f * (tbc + tdi)) / 46.0f);
      const float with_a = std::max(abc, abcd);
      const float without_a = std::max(bc, bcd);
      out[i - iaw] = std::max(with_a, without_a);
      cq[i - iaw] = ((with_a > without_a && abcd > abc) || (with_a <= without_a && bcd > bc)) ? 1 : 0;
    }
  }
}

// Stage 2 under receiver-gain compensation: each symbol's bin against the
// mean of the other six tone bins at the same step, so that level steps
// in the audio do not favour one part of the frame.  The sum of the seven
// tone bins above each bin is in s17 (tone_sums).
void map_agc(sync8_work& w, const sync8_grid& g, int j1, int j2, int ipass) {
  sync8_maps& mp = *g.maps;
  const int iaw = mp.iaw, ibw = mp.ibw;
  // r[a][i]: ratio sums of bin i for arrays A, B, C and the data part D.
  float* r[4] = {&w.acc(0, 1), &w.acc(0, 2), &w.acc(0, 3), &w.acc(0, 4)};
  // Adds the ratios of one symbol at step M (signal bin i + off) to sums.
  auto add_symbol = [&](float* sums, int M, int off, bool costas) {
    if (M < 1 || M > kNsteps) return;  // ratio 0
    const float* col = g.s + at(0, M);
    const float* c7 = g.s17 + at(0, M);
#pragma omp simd
    for (int i = iaw; i <= ibw; ++i) {
      const float sk = col[i + off];
      const float den = c7[i] - sk;
      const bool empty = (costas && !(sk > 1e-9f)) || den == 0.0f;
      sums[i] += empty ? 0.0f : 6.0f * sk / den;
    }
  };
  for (int j = j1; j <= j2; ++j) {
    for (int a = 1; a <= 4; ++a) std::fill(&w.acc(iaw, a), &w.acc(ibw, a) + 1, 0.0f);
    for (int n = 0; n <= 6; ++n)
      for (int a = 0; a < 3; ++a) add_symbol(r[a], j + 12 + 4 * n + 144 * a, 2 * ft8::icos7[n], true);
    if (ipass >= 2)
      for (int n = 7; n <= 15; ++n) add_symbol(r[3], j + 12 + 4 * n, n < 15 ? 0 : 2, false);
    float* out = &mp.s2d(iaw, j);
    std::uint8_t* cq = &mp.cq(iaw, j);
    for (int i = iaw; i <= ibw; ++i) {
      const float ra = r[0][i], rb = r[1][i], rc = r[2][i], rd = r[3][i];
      if (ipass >= 2) {
        const float s30 = (ra + rd + rb + rc) / 30.0f;
        const float s21 = (ra + rb + rc) / 21.0f;
        const float s23 = (rd + rb + rc) / 23.0f;
        const float s14 = (rb + rc) / 14.0f;
        out[i - iaw] = std::max(std::max(s23, s14), std::max(s30, s21));
        cq[i - iaw] = s23 > s14 ? 1 : 0;
      } else {
        const float s21 = (ra + rb + rc) / 21.0f;
        const float s14 = (rb + rc) / 14.0f;
        out[i - iaw] = std::max(s14, s21);
      }
    }
  }
}

// Band bins, kept where the metric's 17-bin sums stay inside the
// spectrogram; an inverted band maps nothing.
void band_bins(int& iaw, int& ibw) {
  const ft8_mod1_t& m8 = ft8_mod1;
  iaw = std::clamp(nint(static_cast<float>(m8.nfawide) / 3.125f), 1, kNbins - 16);
  ibw = std::clamp(nint(static_cast<float>(m8.nfbwide) / 3.125f), 1, kNbins - 16);
}

bool gain_compensated() { return ft8_mod1.lagcc && !ft8_mod1.lagccbail; }

// The map for lags j1..j2 of the window the maps were reset for.
void map_lags(sync8_work& w, const sync8_grid& g, int j1, int j2, int ipass) {
  const sync8_maps& mp = *g.maps;
  j1 = std::max(j1, mp.jzb);
  j2 = std::min(j2, mp.jzt);
  if (j1 > j2 || mp.iaw > mp.ibw) return;
  if (gain_compensated())
    map_agc(w, g, j1, j2, ipass);
  else
    map_standard(w, g, j1, j2);
}

// The spectrogram and maps the sections of a period share.
struct shared_search {
  farray<float, 0, kNbins * kNsteps> s;
  farray<float, 0, kNbins * kNsteps> s17;
  sync8_maps maps;
  sync8_grid grid() { return {s.data(), s17.data(), &maps}; }
};

shared_search& shared() {
  static shared_search* p = new shared_search();  // large: made once, never freed
  return *p;
}

sync8_grid own_grid(sync8_work& w) { return {w.s.data(), w.s17.data(), &w.maps}; }

}  // namespace

void sync8(int nfa, int nfb, float syncmin, int nfqso, ft8_candidates& candidate, int& ncand,
           int jzb, int jzt, bool lswl, int ipass, bool lqsothread, int ncandpct, bool lfilter,
           int nsync8pct, bool llowsync, int imod3) {
  const ft8_mod1_t& m8 = ft8_mod1;
  sync8_work& w = ft8::per_thread<sync8_work>();
  imod3 = modulo(imod3, 3);

  // Whole-period read: one snapshot under the shared guard, so that
  // changes by other threads are never seen half done.
  {
    std::shared_lock lock(ft8_mod1.dd8_guard);
    std::memcpy(w.dd.ptr(1), m8.dd8.data(), sizeof(float) * ft8::kNdd8);
  }
  int iaw = 1, ibw = 0;
  band_bins(iaw, ibw);
  const sync8_grid g = own_grid(w);
  spectrogram_steps(w, g, w.dd.ptr(1), 1, kNsteps, imod3, lswl, llowsync, gain_compensated(), iaw,
                    ibw);
  // Lags are kept where every step the metric reads exists.
  w.maps.reset(iaw, ibw, std::max(jzb, kLagMin), std::min(jzt, kLagMax));
  map_lags(w, g, w.maps.jzb, w.maps.jzt, ipass);

  sync8_select(w.maps, nfa, nfb, syncmin, nfqso, candidate, ncand, lswl, lqsothread, ncandpct,
               lfilter, nsync8pct, imod3);
}

namespace ft8 {

void sync8_shared_begin(int jzb, int jzt) {
  int iaw = 1, ibw = 0;
  band_bins(iaw, ibw);
  shared().maps.reset(iaw, ibw, std::max(jzb, kLagMin), std::min(jzt, kLagMax));
}

void sync8_shared_steps(const float* x, int m1, int m2, int imod3, bool lswl, bool llowsync) {
  sync8_work& w = per_thread<sync8_work>();
  const sync8_maps& mp = shared().maps;
  spectrogram_steps(w, shared().grid(), x, std::max(m1, 1), std::min(m2, kNsteps),
                    modulo(imod3, 3), lswl, llowsync, gain_compensated(), mp.iaw, mp.ibw);
}

void sync8_shared_lags(int j1, int j2, int ipass) {
  map_lags(per_thread<sync8_work>(), shared().grid(), j1, j2, ipass);
}

const sync8_maps& sync8_shared_maps() { return shared().maps; }

}  // namespace ft8

}  // namespace zv
