// Noise floor of the whole period as a smooth curve over frequency: summed
// power spectra of 92 half-overlapping windowed blocks of dd8, in dB, with
// a fourth-degree polynomial fitted through the quietest points of ten
// segments of the band.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "dsp/dsp.h"
#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "support/fmath.h"

namespace zv {

namespace {

// The normalised analysis window, built on the first call and kept.
struct spectrum_baseline_state {
  std::once_flag built;
  farray<float, 1, 3840> window;
};
spectrum_baseline_state baseline_state;

void build_window(farray<float, 1, 3840>& window) {
  window.fill(0.0f);
  ft8::nuttal_window(window.data(), 3840);
  float sum = 0.0f;
  for (float w : window) sum += w;
  for (float& w : window) w = w / sum * 1920.0f * 2.0f / 300.0f;
}

}  // namespace

namespace ft8 {

void nuttal_window(float* win, int n) {
  if (n <= 0) return;
  const float a0 = 0.3635819f, a1 = 0.4891775f, a2 = 0.1365995f, a3 = 0.0106411f;
  const float pi2 = 6.2831855f, pi4 = 12.566371f, pi6 = 18.849556f;
  const float fn = static_cast<float>(n);
  for (int k = 0; k < n; ++k) {
    const float fk = static_cast<float>(k);
    win[k] = a0 - a1 * std::cos(fk * pi2 / fn) + a2 * std::cos(fk * pi4 / fn) -
             a3 * std::cos(fk * pi6 / fn);
  }
}

void confine_band(int& nfa, int& nfb) {
  const int w = nfb - nfa;
  if (nfa < 100) {
    nfa = 100;
    if (w < 100) {
      nfb = w + 100;
    } else if (nfb > 4910) {
      nfb = 4910;
    }
  } else if (nfb > 4910) {
    nfb = 4910;
    if (w < 100) nfa = 4910 - w;
  }
}

void baseline(farray<float, 1, 1920>& s, int nfa, int nfb, farray<float, 1, 1920>& sbase) {
  constexpr int npct = 10;
  // Bins outside the spectrum are never touched, whatever band comes in.
  const int ia = std::max(1, nint(static_cast<double>(nfa) / 3.125));
  const int ib = std::min(1920, nint(static_cast<double>(nfb) / 3.125));

  for (int i = ia; i <= ib; ++i) s(i) = 10.0f * std::log10(s(i));

  // An inverted band, or one narrower than ten bins, has empty segments:
  // it gives no fit points (and so the flat fit below) rather than a
  // percentile of nothing.
  const int nbins = ib - ia + 1;
  const int nlen = nbins > 0 ? nbins / 10 : 0;
  const int i0 = nbins > 0 ? nbins / 2 : 0;

  // Fit points (x, y); beyond 1000 each further point overwrites the last.
  static thread_local farray<double, 1, 1000> x, y;
  int k = 0;
  if (nlen >= 1) {
    for (int n = 1; n <= 10; ++n) {
      const int ja = ia + (n - 1) * nlen;
      const int jb = ja + nlen - 1;
      float base = 0.0f;
      pctile(s.ptr(ja), nlen, npct, base);
      for (int i = ja; i <= jb; ++i) {
        if (s(i) <= base) {
          if (k < 1000) ++k;
          x(k) = static_cast<double>(i - i0);
          y(k) = static_cast<double>(s(i));
        }
      }
    }
  }

  double a[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  double chisqr = 0.0;
  if (k > 0) polyfit(x.data(), y.data(), y.data(), k, 5, 0, a, chisqr);

  sbase.fill(0.0f);
  const double lift = static_cast<double>(0.65f);
  for (int i = ia; i <= ib; ++i) {
    const double t = static_cast<double>(i - i0);
    sbase(i) = static_cast<float>(a[0] + t * (a[1] + t * (a[2] + t * (a[3] + t * a[4]))) + lift);
  }
}

}  // namespace ft8

void get_spectrum_baseline(int& nfa, int& nfb, farray<float, 1, 1920>& sbase) {
  std::call_once(baseline_state.built, build_window, std::ref(baseline_state.window));
  const farray<float, 1, 3840>& window = baseline_state.window;

  static thread_local farray<float, 1, 1920> savg;
  static thread_local farray<float, 1, 3842> x;  // room for 1921 complex bins
  savg.fill(0.0f);
  {
    std::shared_lock lock(ft8_mod1.dd8_guard);
    const farray<float, 1, ft8::kNdd8>& dd8 = ft8_mod1.dd8;
    for (int j = 1; j <= 92; ++j) {
      const int ja = (j - 1) * 1920;
      for (int i = 1; i <= 3840; ++i) x(i) = dd8(ja + i) * window(i);
      four2a(x.data(), 3840, 1, -1, 0);
      const cfloat* cx = reinterpret_cast<const cfloat*>(x.data());
      for (int i = 1; i <= 1920; ++i)
        savg(i) += cx[i].real() * cx[i].real() + cx[i].imag() * cx[i].imag();
    }
  }
  ft8::confine_band(nfa, nfb);
  ft8::baseline(savg, nfa, nfb, sbase);
}

}  // namespace zv
