// Downsampler: the candidate's 64-Hz band cut out of a spectrum of the
// whole period and turned into a 200-Hz complex baseband with tone 0 at
// 0 Hz.  Steady carriers in the band are notched out of the band spectrum
// or, once per decoding call for the QSO frequency, removed from dd8.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "dsp/dsp.h"
#include "ft8/ft8_dsp.h"
#include "ft8/section_audio.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kNfft1 = 192000;  // 16 s at 12000 Hz: 0.0625 Hz per bin
constexpr int kNfft2 = 3200;    // 16 s at 200 Hz
constexpr int kNdd8 = ft8::kNdd8;

// The saved spectrum of the period: while a section of several still reads
// dd8 as the pass began, the one spectrum all sections share (built by
// the first that needs it); otherwise the section's own, kept per thread
// (each section runs on its own thread), so that no section ever reads a
// spectrum another one is rewriting.  The 192000-point real transform
// runs in place in the same storage.
struct downsample_state {
  farray<float, 1, kNfft1 + 2> x;  // reals in, bins 0..96000 out
  farray<cfloat, 0, kNfft2 - 1> c1;
  farray<cfloat, 0, kNfft2 - 1> rotated;  // c1 during the circular shift
  farray<float, 0, kNfft2> power;         // carrier search: |c1|^2 by band bin
  const cfloat* cxx = nullptr;            // the spectrum in use: x or the shared one
};

struct shared_spectrum {
  farray<float, 1, kNfft1 + 2> x;  // first, as in downsample_state: the same alignment
  std::mutex guard;
  bool built = false;  // x holds the spectrum of dd8 as this pass began
};

shared_spectrum& shared_spec() {
  static shared_spectrum* p = new shared_spectrum();  // large: made once, never freed
  return *p;
}

downsample_state& ds_state() { return ft8::per_thread<downsample_state>(); }

// Work of the time-domain carrier removal (rare: once per call of the
// section that holds the QSO frequency).
struct tonetd_work {
  farray<cfloat, 1, kNdd8> e;  // mixing phasor
  farray<cfloat, 1, kNdd8> x;  // mixed, then filtered audio
};

void spectrum_of(const float* audio, farray<float, 1, kNfft1 + 2>& x) {
  {
    std::shared_lock lock(ft8_mod1.dd8_guard);
    std::memcpy(x.data(), audio, sizeof(float) * kNdd8);
  }
  std::fill(x.ptr(kNdd8 + 1), x.end(), 0.0f);
  four2a(x.data(), kNfft1, 1, -1, 0);
}

// The spectrum of the audio this section reads now.
const cfloat* recompute_spectrum(downsample_state& st) {
  if (ft8::section_audio_separate() && !ft8::section_audio_private()) {
    shared_spectrum& sh = shared_spec();
    std::lock_guard lock(sh.guard);
    if (!sh.built) {
      spectrum_of(ft8_mod1.dd8.data(), sh.x);
      sh.built = true;
    }
    return reinterpret_cast<const cfloat*>(sh.x.data());
  }
  spectrum_of(ft8::section_audio_read(), st.x);
  return reinterpret_cast<const cfloat*>(st.x.data());
}

}  // namespace

void ft8::downsample_new_pass() { shared_spec().built = false; }

void ft8_remove_tonetd(float fc, float snr) {
  ft8_mod1_t& m = ft8_mod1;
  tonetd_work& w = ft8::per_thread<tonetd_work>();
  const float theta = m.pivalue * fc / 6000.0f;
  for (int i = 1; i <= kNdd8; ++i) {
    const float ph = static_cast<float>(i) * theta;
    w.e(i) = cfloat(std::cos(ph), std::sin(ph));
  }
  {
    std::shared_lock lock(m.dd8_guard);
    const float* audio = ft8::section_audio_read();
    for (int i = 1; i <= kNdd8; ++i) {
      const float d = audio[i - 1];
      w.x(i) = cfloat(d * w.e(i).real(), -d * w.e(i).imag());
    }
  }
  four2a(w.x.data(), kNdd8, 1, -1, 1);

  // Strong carriers are followed with the shortest averaging window.
  const cfloat* kernel;
  int K;
  if (snr > 17.0f) {
    kernel = m.cw1800x2.data();
    K = 900;
  } else if (snr > 5.0f) {
    kernel = m.cw3200x2.data();
    K = 1600;
  } else {
    kernel = m.cw3500x2.data();
    K = 1750;
  }
  ft8::apply_kernel(w.x.data(), kNdd8, kernel, K, K);
  four2a(w.x.data(), kNdd8, 1, 1, 1);

  // The update of the audio is one indivisible change for the other
  // sections; a subtraction they made meanwhile stays in, as this only
  // removes the carrier estimate.
  ft8::section_audio_change change;
  float* audio = change.audio;
  for (int i = 1; i <= kNdd8; ++i) {
    const cfloat a = w.x(i), e = w.e(i);
    const float v = 2.0f * (a.real() * e.real() - a.imag() * e.imag());
    audio[i - 1] -= v;
    if (change.removed != nullptr) change.removed[i - 1] += v;
  }
}

void ft8_remove_tone(cfloat* c1, int npts, float df, float f0, int nfqso, bool& lfirstds,
                     bool lqsothread, float xbase) {
  if (npts < 1) return;
  npts = std::min(npts, kNfft2);  // a band never exceeds the baseband spectrum
  const ft8_mod1_t& m = ft8_mod1;
  // Power of band bin j (1..npts) is s(j).
  farray<float, 0, kNfft2>& s = ds_state().power;
  for (int j = 1; j <= npts; ++j) s(j) = std::norm(c1[j - 1]);

  int prev = 2048;
  for (int search = 1; search <= 2; ++search) {
    // Strongest bin away from the band edges.
    int p = 0;
    float smax = 0.0f;
    for (int j = 42; j <= npts - 42; ++j) {
      const float v = s(j);
      if (std::isnan(v)) continue;
      if (p == 0 || v > smax) {
        p = j;
        smax = v;
      }
    }
    if (p == 0) return;
    if (std::abs(p - prev) <= 239) return;

    // Centroid and RMS width of the peak.
    float P = 0.0f, Q = 0.0f;
    for (int j = std::max(1, p - 50); j <= std::min(npts, p + 50); ++j) {
      P += s(j);
      Q += static_cast<float>(j - p) * s(j);
    }
    if (!(P > 0.0f)) return;  // no power around the peak: nothing to remove
    const float centre = static_cast<float>(p) + Q / P;
    if (!(std::fabs(centre) < 1e6f)) return;  // empty window: no centre
    const int c = nint(centre);
    if (c < 1 || c > npts) return;
    prev = c;
    float var = 0.0f;
    for (int j = std::max(1, c - 50); j <= std::min(npts, c + 50); ++j) {
      const float d = static_cast<float>(j - c);
      var += d * d * s(j);
    }
    const float w = std::sqrt(var / P) * df;

    auto zero_power = [&](int half) {
      for (int j = std::max(1, c - half); j <= std::min(npts, c + half); ++j) s(j) = 0.0f;
    };

    if (w > 1.0f) {  // broad: a signal, not a carrier
      zero_power(56);
      continue;
    }

    if (lqsothread && lfirstds && std::fabs(f0 - static_cast<float>(nfqso)) < 3.51f) {
      const float fc = static_cast<float>(c) * df + f0 - 5.75f;
      float sp = 0.0f;
      for (int j = std::max(1, c - 3); j <= std::min(npts, c + 3); ++j) sp += s(j);
      const float x = sp / xbase / 7.8e9f - 1.0f;
      const float snr = x > 0.1f ? 10.0f * std::log10(x) - 27.0f : -20.0f;
      ft8_remove_tonetd(fc, snr);
      lfirstds = false;
      zero_power(50);
      continue;
    }

    // Notch whose width follows the carrier's measured width.
    int h;
    if (w < 0.3f) h = 4;
    else if (w < 0.34f) h = 6;
    else if (w < 0.39f) h = 10;
    else if (w < 0.44f) h = 14;
    else if (w < 0.52f) h = 20;
    else if (w < 0.61f) h = 25;
    else if (w < 0.72f) h = 30;
    else if (w < 0.83f) h = 33;
    else h = 39;
    float filt[2 * 39 + 1];
    const int nf = 2 * h + 1;
    std::fill(filt, filt + nf, 0.0f);
    filt[0] = m.twindow(1);
    filt[1] = m.twindow(2);
    filt[2] = m.twindow(3);
    filt[nf - 3] = m.twindow(5);
    filt[nf - 2] = m.twindow(6);
    filt[nf - 1] = m.twindow(7);
    for (int j = std::max(1, c - h); j <= std::min(npts, c + h); ++j) c1[j - 1] *= filt[j - c + h];
    zero_power(h);
  }
}

void ft8_downsample(int& newdat, float f0, int ndtsrc, ft8_baseband& cd0, ft8_baseband& cd0p,
                    ft8_baseband& cd0m, bool lweaksync, bool& lsubtracted, int& nsub,
                    const farray<float, 1, 200>& freqsub, int nfqso, bool& lfirstds,
                    bool lqsothread, float xbase, float xdt) {
  const ft8_mod1_t& m = ft8_mod1;
  downsample_state& st = ds_state();

  // A subtraction near this candidate since the spectrum was made makes it
  // stale; so does new audio.
  bool rebuild = false;
  if (lsubtracted && nsub >= 1) {
    for (int i = 1; i <= std::min(nsub, 200); ++i) {
      if (std::fabs(f0 - freqsub(i)) < 50.0f) {
        lsubtracted = false;
        rebuild = true;
        break;
      }
    }
  }
  if (!rebuild && newdat != 0) rebuild = true;
  if (rebuild) {
    st.cxx = recompute_spectrum(st);
    newdat = 0;
    nsub = 0;
  }
  if (st.cxx == nullptr) st.cxx = reinterpret_cast<const cfloat*>(st.x.data());
  const cfloat* cxx = st.cxx;

  // The candidate's band, 6.94 Hz below tone 0 to 56.94 Hz above it.
  const int ib = std::min(96000, nint((f0 + 56.94f) * 16.0f));
  const int ia = std::max(1, nint((f0 - 6.94f) * 16.0f));
  cfloat* c1 = st.c1.data();
  std::fill(c1, c1 + kNfft2, cfloat(0.0f, 0.0f));
  // A frequency outside the spectrum gives an empty band (and a zero
  // baseband); the band never exceeds the work array.
  const int npts = std::clamp(ib - ia + 1, 0, kNfft2);
  for (int k = 0; k < npts; ++k) c1[k] = cxx[ia + k];

  ft8_remove_tone(c1, npts, 0.0625f, f0, nfqso, lfirstds, lqsothread, xbase);

  // Raised-cosine edges of the pass band.
  for (int k = 0; k <= 54 && k < npts; ++k) c1[k] *= m.windowc1(54 - k);
  for (int q = 0; q <= 54; ++q) {
    const int k = npts - 55 + q;
    if (k >= 0) c1[k] *= m.windowc1(q);
  }

  // Tone 0 to index 0, lower bins wrapped to the top.
  const int i0 = nint(f0 * 16.0f);
  {
    farray<cfloat, 0, kNfft2 - 1>& tmp = st.rotated;
    std::copy(c1, c1 + kNfft2, tmp.data());
    for (int k = 0; k < kNfft2; ++k) c1[k] = tmp(modulo(k + i0 - ia, kNfft2));
  }

  if (lweaksync) {
    c1[0] *= 1.93f;
    c1[3199] *= 1.93f;
    c1[799] *= 1.7f;
    c1[800] *= 1.7f;
  } else {
    c1[45] *= 1.49f;
    c1[54] *= 1.49f;
    c1[3145] *= 1.49f;
    c1[3154] *= 1.49f;
  }

  four2a(c1, kNfft2, 1, 1, 1);

  const cfloat zero(0.0f, 0.0f);
  for (int n = -800; n <= -1; ++n) cd0(n) = zero;
  for (int n = 0; n < kNfft2; ++n) cd0(n) = c1[n] * m.facc1;
  for (int n = kNfft2; n <= 4000; ++n) cd0(n) = zero;

  // Audio not yet received at the time of a live early decode is faded.
  if (m.live) {
    const int nlast = nint((xdt + 0.5f) * 200.0f) + 2536;
    int first = 0;
    if (m.kin == 158976 && nlast > 2649) first = 2650;
    if (m.kin == 169344 && nlast > 2822) first = 2823;
    if (m.kin == 176256 && nlast > 2937) first = 2938;
    if (first > 0)
      for (int n = first; n <= 3199; ++n) cd0(n) *= 1.0f / 256.0f;
  }

  if (ndtsrc > 1) {
    cd0p.fill(zero);
    for (int k = 0; k <= 3199; ++k) cd0p(k) = (cd0(k) + cd0(k + 1)) / 2.0f;
  }
  if (ndtsrc == 3) {
    cd0m.fill(zero);
    cd0m(0) = cd0(0) / 2.0f;
    for (int k = 1; k <= 3199; ++k) cd0m(k) = (cd0(k - 1) + cd0(k)) / 2.0f;
  }
}

}  // namespace zv
