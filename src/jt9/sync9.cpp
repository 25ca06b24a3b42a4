// JT9 coarse search: amplitude spectra every half symbol, sync strength
// per bin at the best of 28 lags, prominence against the neighbourhood,
// and (JT9 alone) the candidate lists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "jt9/jt9_frame.h"
#include "jt9/jt9_search.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"

namespace zv::jt9 {

namespace {

constexpr int kNfft = 16384;
constexpr long kNpad = 631552;  // the buffer padded for the last window

// Half-sine window shifted by two samples; its last two values are
// slightly negative, which is part of the table.
const std::vector<float>& window9() {
  static const std::vector<float> w = [] {
    std::vector<float> t(kNfft + 1);
    for (int k = 1; k <= kNfft; ++k)
      t[static_cast<std::size_t>(k)] = std::sin(6.2831855f * static_cast<float>(k + 2) / 32768.0f);
    return t;
  }();
  return w;
}

// Spectra ss(j, i): step j fastest, so that one bin's steps are a
// contiguous column.
struct spectra9 {
  int nsteps = 0;
  std::vector<float> v;
  float& operator()(int j, int i) {
    return v[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(kMaxSteps9) * (i - 1)];
  }
  const float* col(int i) const { return v.data() + static_cast<std::size_t>(kMaxSteps9) * (i - 1); }
};

// Bins ia..ihi of nsteps spectra of audio(1..naudio), zero beyond it.
void compute_spectra(const float* audio, long naudio, int nsteps, int ia, int ihi, spectra9& ss) {
  ss.nsteps = nsteps;
  ss.v.assign(static_cast<std::size_t>(kMaxSteps9) * kNbins9, 0.0f);
  const auto& w = window9();
  std::vector<float> x(kNfft + 2);
  for (int j = 1; j <= nsteps; ++j) {
    const long i0 = static_cast<long>(j - 1) * kNstep;
    for (int k = 1; k <= kNfft; ++k) {
      const long n = i0 + k;
      const float s = n <= naudio && n <= kNpad ? audio[n - 1] : 0.0f;
      x[static_cast<std::size_t>(k - 1)] = 0.1f * w[static_cast<std::size_t>(k)] * s;
    }
    four2a(x.data(), kNfft, 1, -1, 0);
    for (int i = ia; i <= ihi; ++i) {
      const float re = x[static_cast<std::size_t>(2 * i)];
      const float im = x[static_cast<std::size_t>(2 * i + 1)];
      ss(j, i) = 3.7252903e-9f * std::sqrt(re * re + im * im);  // 2^-28 |c|
    }
  }
}

// Best sum over lags of the normalised, clipped sync-step values of one
// bin; 0 when no lag lines up (never negative).
float sync_sum(const float* col, int nsteps, int lag1, int lag2) {
  if (nsteps < 1) return 0.0f;
  float ss1[kMaxSteps9];
  float xmed = 0.0f;
  pctile(col, nsteps, 40, xmed);
  for (int j = 0; j < nsteps; ++j) ss1[j] = std::min(col[j] / xmed - 1.0f, 3.0f);
  float x45 = 0.0f;
  pctile(ss1, nsteps, 45, x45);
  for (int j = 0; j < nsteps; ++j) ss1[j] -= x45;
  float smax = 0.0f;
  for (int lag = lag1; lag <= lag2; ++lag) {
    float sum = 0.0f;
    for (int k = 1; k <= kNsync; ++k) {
      const int n = lag + ii2(k);
      if (n >= 1 && n <= nsteps) sum += ss1[n - 1];
    }
    if (sum > smax) smax = sum;  // a NaN sum (silent bin) never wins
  }
  return smax;
}

// ccfred = 2 ccfred / median over the band (median <= 0 taken as 1).
void normalise_strength(bins9& ccfred, int ia, int ib) {
  if (ia > ib) return;
  float xmed = 0.0f;
  pctile(ccfred.ptr(ia), ib - ia + 1, 50, xmed);
  if (!(xmed > 0.0f)) xmed = 1.0f;
  for (int i = ia; i <= ib; ++i) ccfred(i) = 2.0f * ccfred(i) / xmed;
}

// Spectral prominence of a signal-wide slot over the slots beside it.
void prominence(spectra9& ss, int ia, int ib, bins9& red2) {
  red2.fill(0.0f);
  if (ia > ib || ss.nsteps < 1) return;
  bins9 savg;
  savg.fill(0.0f);
  for (int i = ia; i <= ib; ++i) {
    float s = 0.0f;
    for (int j = 1; j <= ss.nsteps; ++j) s += ss(j, i);
    savg(i) = s / static_cast<float>(ss.nsteps);
  }
  bins9 savg2;
  savg2.fill(0.0f);
  for (int i = ia; i <= ib; ++i) {
    float s = 0.0f;
    for (int m = 1; m <= 31; ++m) {
      const int k = i + m - 6;
      if (k < 1 || k > kNbins9 - 1) continue;
      const float tap = m <= 5 || m >= 27 ? -0.1f : 1.0f / 21.0f;
      s += tap * savg(k);
    }
    savg2(i) = s;
  }
  std::vector<float> sq(static_cast<std::size_t>(ib - ia + 1));
  for (int i = ia; i <= ib; ++i) sq[static_cast<std::size_t>(i - ia)] = savg2(i) * savg2(i);
  float s20 = 0.0f;
  pctile(sq.data(), ib - ia + 1, 20, s20);
  // A band with no power at all has no prominence.
  if (!(s20 > 0.0f)) return;
  const float scale = 5.0f * std::sqrt(s20);
  for (int i = ia; i <= ib; ++i) savg2(i) /= scale;
  for (int i = ia + 11; i <= ib - 10; ++i)
    red2(i) = std::clamp(savg2(i) - std::max(savg2(i - 10), savg2(i + 10)), -99.0f, 99.0f);
}

void clip_band(int& ia, int& ib) {
  ia = std::max(ia, 1);
  ib = std::min(ib, kNbins9);
}

}  // namespace

void sync9(int nhalfsym, int lag1, int lag2, int ia, int ib, bins9& ccfred, bins9& red2) {
  ccfred.fill(0.0f);
  red2.fill(0.0f);
  clip_band(ia, ib);
  if (ia > ib) return;
  const int nsteps = std::clamp(nhalfsym, 0, kMaxSteps9);
  spectra9 ss;
  compute_spectra(jt9_mod1.dd9.data(), jt9_mod1.dd9.size(), nsteps, ia, ib, ss);
  for (int i = ia; i <= ib; ++i) ccfred(i) = sync_sum(ss.col(i), nsteps, lag1, lag2);
  normalise_strength(ccfred, ia, ib);
  prominence(ss, ia, ib, red2);
}

void sync9s(farray<cand, 1, 700>& ca, farray<cand, 1, 5>& carxf, int nhalfsym, int ia, int ib,
            int nqsobin, int njt9depth, int nagain, bool lqsoonly, int ipass, bool lfilter) {
  ca.fill(cand{});
  carxf.fill(cand{});
  clip_band(ia, ib);
  if (ia > ib) return;
  const int nsteps = std::clamp(nhalfsym, 0, kMaxSteps9);
  // The band weight of pass 1 looks 22 bins beyond the band's top.
  const int ihi = ipass == 1 ? std::min(ib + 22, kNbins9) : ib;
  spectra9 ss;
  compute_spectra(jt65_mod6.dd.data(), jt65_mod6.dd.size(), nsteps, ia, ihi, ss);

  bins9 ccfred;
  ccfred.fill(0.0f);
  for (int i = ia; i <= ib; ++i) ccfred(i) = sync_sum(ss.col(i), nsteps, -9, 18);

  if (ipass == 1) {
    // Power in the signal's own 23-bin slot against the slots below and
    // above it.  Columns never computed count as zero.
    bins9 ssc;
    ssc.fill(1.0f);
    for (int i = ia; i <= ib; ++i) {
      if (i > kNbins9 - 22) continue;
      float s = 0.0f;
      for (int k = i; k <= i + 22; ++k)
        for (int j = 1; j <= nsteps; ++j) s += ss(j, k);
      ssc(i) = s;
    }
    auto at = [&](int i) { return i >= 1 && i <= kNbins9 ? ssc(i) : 0.0f; };
    for (int i = ia; i <= ib; ++i) {
      float den;
      if (i >= ib - 21)
        den = at(i - 22);
      else if (i <= ia + 21)
        den = at(i + 22);
      else
        den = 0.5f * (at(i - 22) + at(i + 22));
      if (den > 0.0f) ccfred(i) *= ssc(i) / den;
    }
  }
  normalise_strength(ccfred, ia, ib);
  bins9 red2;
  prominence(ss, ia, ib, red2);

  float t2 = njt9depth < 2 ? 3.0f : njt9depth == 2 ? 2.7f : 2.5f;
  float t1 = nagain != 0 ? 0.3f : 0.4f;
  if (lqsoonly) {
    t1 = 0.3f;
    t2 = 2.3f;
  }
  bins9 ccfred1 = ccfred;
  if (!lqsoonly) {
    int n = 0;
    for (int round = 0; round < 5; ++round) {
      if (!(ia + 3 < nqsobin && nqsobin < ib - 3)) break;
      const int i = first_max_bin(ccfred1, nqsobin - 3, nqsobin + 3);
      if (ccfred1(i) >= t1 && red2(i) >= 0.6f) carxf(++n) = cand{ccfred1(i), i};
      ccfred1(i) = 0.0f;
    }
  }
  auto keep_window = [&](int half) {
    const int lo = std::max(1, nqsobin - half), hi = std::min(kNbins9, nqsobin + half);
    for (int i = 1; i <= kNbins9; ++i)
      if (i < lo || i > hi) ccfred1(i) = 0.0f;
  };
  if (lfilter) keep_window(68);
  if (lqsoonly) keep_window(28);
  if (nagain != 0) return;
  int n = 0;
  for (int round = 0; round < 700; ++round) {
    const int i = first_max_bin(ccfred1, 1, kNbins9);
    // The list is in descending order: the first miss ends it.
    if (!(ccfred1(i) >= t2)) break;
    ca(++n) = cand{ccfred1(i), i};
    ccfred1(i) = 0.0f;
  }
}

}  // namespace zv::jt9
