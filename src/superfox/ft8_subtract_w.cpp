// FT8 signal services of the SuperFox removal pass: the 200-Hz baseband
// of a candidate, the FT8 waveform, and subtraction of a decoded signal
// from dd8 with an optional refinement of its start.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/dsp.h"
#include "dsp/gfsk_wave.h"
#include "state/ft8_mod1.h"
#include "state/timer_module.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kNdd8 = 180000;
constexpr int kNfft1 = 192000;  // 16 s: 0.0625 Hz per bin
constexpr int kNfft2 = 3200;    // 16 s at 200 samples/s
constexpr int kNframe = 79 * 1920;

// Spectrum of dd8 as it was at the last downsampling with newdat set.
struct downsample_state {
  std::vector<float> x = std::vector<float>(kNfft1 + 2);  // reals in, bins 0..96000 out
  farray<float, 0, 100> taper{};
  bool first = true;
  const cfloat* cxw() const { return reinterpret_cast<const cfloat*>(x.data()); }
};
downsample_state& ds() {
  static downsample_state s;
  return s;
}

// Waveform tables, rebuilt when their key changes.
struct wave_tables {
  std::vector<float> pulse;
  std::vector<cfloat> ctab = std::vector<cfloat>(65536);
  float twopi = 6.2831855f, hmod = 1.0f, dt = 0.0f;
  float fchk0 = 0.0f;
};
wave_tables& wt() {
  static wave_tables t;
  return t;
}

// Work of the subtraction: the low-pass kernel and its end correction
// (built once) and the arrays of the last subtraction.
struct subtract_state {
  bool first = true;
  std::vector<cfloat> ckern = std::vector<cfloat>(kNdd8);
  std::vector<float> endcorrection = std::vector<float>(2002);  // (1..2001)
  std::vector<cfloat> cref = std::vector<cfloat>(kNframe);
  std::vector<cfloat> cfilt = std::vector<cfloat>(kNdd8);
  std::vector<float> ddsub = std::vector<float>(kNdd8);
  std::vector<float> xres = std::vector<float>(kNdd8 + 2);
};
subtract_state& sub() {
  static subtract_state s;
  return s;
}

void build_kernel(subtract_state& st) {
  const float pi = 3.1415927f;
  std::vector<float> w(4001);  // w(m), m = -2000..2000, at m + 2000
  float sumw = 0.0f;
  for (int m = -2000; m <= 2000; ++m) {
    const float c = std::cos(pi * static_cast<float>(m) / 4000.0f);
    w[static_cast<std::size_t>(m + 2000)] = c * c;
    sumw += c * c;
  }
  std::fill(st.ckern.begin(), st.ckern.end(), cfloat(0.0f, 0.0f));
  // w(0) at index 0 (lag 0), negative lags wrapped to the end.
  for (int m = -2000; m <= 2000; ++m)
    st.ckern[static_cast<std::size_t>(modulo(m, kNdd8))] = cfloat(w[static_cast<std::size_t>(m + 2000)] / sumw, 0.0f);
  four2a(st.ckern.data(), kNdd8, 1, -1, 1);
  for (cfloat& c : st.ckern) c /= static_cast<float>(kNdd8);
  // The share of the window that lies beyond the frame edge, made good.
  for (int m = 1; m <= 2001; ++m) {
    float tail = 0.0f;
    for (int q = m - 1; q <= 2000; ++q) tail += w[static_cast<std::size_t>(q + 2000)];
    st.endcorrection[static_cast<std::size_t>(m)] = 1.0f / (1.0f - tail / sumw);
  }
}

}  // namespace

void ft8_downsample_w(int& newdat, float f0, sfox_baseband& c1) {
  downsample_state& st = ds();
  if (st.first) {
    for (int i = 0; i <= 100; ++i) st.taper(i) = 0.5f * (1.0f + std::cos(static_cast<float>(i) * 3.1415927f / 100.0f));
    st.first = false;
  }
  if (newdat != 0) {
    std::copy(ft8_mod1.dd8.begin(), ft8_mod1.dd8.end(), st.x.begin());
    std::fill(st.x.begin() + kNdd8, st.x.end(), 0.0f);
    four2a(st.x.data(), kNfft1, 1, -1, 0);
    newdat = 0;
  }
  const int it = std::min(nint((f0 + 53.125f) * 16.0f), 96000);
  const int ib = std::max(1, nint((f0 - 9.375f) * 16.0f));
  c1.fill(cfloat(0.0f, 0.0f));
  // Outside 10..5940 Hz the window does not fit the baseband: silence.
  if (it < ib + 100 || it - ib > kNfft2 - 1) return;
  const cfloat* cx = st.cxw();
  const int k = it - ib;
  for (int q = 0; q <= k; ++q) c1(q) = cx[ib + q];
  for (int q = 0; q <= 100; ++q) {
    c1(q) *= st.taper(100 - q);
    c1(k - 100 + q) *= st.taper(q);
  }
  const int shift = nint(f0 * 16.0f) - ib;
  sfox_baseband rotated;
  for (int q = 0; q < kNfft2; ++q) rotated(q) = c1(modulo(q + shift, kNfft2));
  c1 = rotated;
  four2a(c1.data(), kNfft2, 1, 1, 1);
  const float fac = 1.0f / std::sqrt(static_cast<float>(kNfft1) * static_cast<float>(kNfft2));
  for (cfloat& c : c1) c *= fac;
}

void gen_ft8wave_w(const int* itone, int nsym, int nsps, float bt, float fsample, float f0,
                   cfloat* cwave, float* wave, int icmplx, int nwave) {
  wave_tables& t = wt();
  // Requests the tables cannot hold give silence.
  if (nsym < 1 || nsps < 1 || 3 * nsps > 23040 || nwave < 0) {
    if (icmplx != 0 && cwave) std::fill(cwave, cwave + std::max(nwave, 0), cfloat(0.0f, 0.0f));
    if (icmplx == 0 && wave) std::fill(wave, wave + std::max(nwave, 0), 0.0f);
    return;
  }
  const float key = static_cast<float>(nsym + nsps) + bt + fsample;
  if (key != t.fchk0) {
    t.twopi = 6.2831855f;
    t.hmod = 1.0f;
    t.dt = 1.0f / fsample;
    t.pulse.resize(static_cast<std::size_t>(3 * nsps));
    for (int i = 1; i <= 3 * nsps; ++i)
      t.pulse[static_cast<std::size_t>(i - 1)] =
          gfsk_pulse(bt, (static_cast<float>(i) - 1.5f * static_cast<float>(nsps)) / static_cast<float>(nsps));
    for (int i = 0; i < 65536; ++i) {
      const float x = static_cast<float>(i) * t.twopi * (1.0f / 65536.0f);
      t.ctab[static_cast<std::size_t>(i)] = cfloat(std::cos(x), std::sin(x));
    }
    t.fchk0 = key;
  }
  std::vector<float> dphi(static_cast<std::size_t>(nsym + 2) * static_cast<std::size_t>(nsps));
  const float peak = t.twopi * t.hmod / static_cast<float>(nsps);
  gfsk_dphi(t.pulse.data(), itone, nsym, nsps, peak, t.twopi * f0 * t.dt, dphi.data());
  // Samples beyond the phase array (one symbol past the frame) are silent.
  const int nphase = std::min(nwave, (nsym + 1) * nsps);
  timer_module.timer("gen_loop", 0);
  if (icmplx != 0) {
    std::fill(cwave, cwave + nwave, cfloat(0.0f, 0.0f));
    gfsk_phase_to_cwave(dphi.data() + nsps, nphase, t.ctab.data(), t.twopi, cwave);
    timer_module.timer("gen_loop", 1);
    gfsk_ramps(cwave, nullptr, nsym, nsps, t.twopi, nphase);
  } else {
    std::fill(wave, wave + nwave, 0.0f);
    gfsk_phase_to_wave(dphi.data() + nsps, nphase, t.twopi, wave);
    timer_module.timer("gen_loop", 1);
    gfsk_ramps(nullptr, wave, nsym, nsps, t.twopi, nphase);
  }
}

void subtractft8_w(const int* itone, float f0, float dt, bool lrefinedt) {
  subtract_state& st = sub();
  if (st.first) {
    build_kernel(st);
    st.first = false;
  }
  gen_ft8wave_w(itone, 79, 1920, 2.0f, 12000.0f, f0, st.cref.data(), nullptr, 1, kNframe);

  // One trial subtraction into ddsub at a start offset [samples]; with
  // lpower the residual power in the signal's band.
  auto sqf = [&](int offset, bool lpower) -> float {
    const float vstart = (12000.0f * dt + 1.0f) + static_cast<float>(offset);
    std::copy(ft8_mod1.dd8.begin(), ft8_mod1.dd8.end(), st.ddsub.begin());
    if (!(std::fabs(vstart) < 1.0e9f)) return 0.0f;  // not a usable start
    const int istart = static_cast<int>(vstart);
    // Frame sample i (1..151680) is dd8 sample istart - 1 + i.
    const int ilo = std::max(1, 2 - istart), ihi = std::min(kNframe, kNdd8 + 1 - istart);
    std::fill(st.cfilt.begin(), st.cfilt.end(), cfloat(0.0f, 0.0f));
    for (int i = ilo; i <= ihi; ++i)
      st.cfilt[static_cast<std::size_t>(i - 1)] =
          st.ddsub[static_cast<std::size_t>(istart - 2 + i)] * std::conj(st.cref[static_cast<std::size_t>(i - 1)]);
    four2a(st.cfilt.data(), kNdd8, 1, -1, 1);
    for (int k = 0; k < kNdd8; ++k) st.cfilt[static_cast<std::size_t>(k)] *= st.ckern[static_cast<std::size_t>(k)];
    four2a(st.cfilt.data(), kNdd8, 1, 1, 1);
    for (int m = 1; m <= 2001; ++m) {
      st.cfilt[static_cast<std::size_t>(m - 1)] *= st.endcorrection[static_cast<std::size_t>(m)];
      st.cfilt[static_cast<std::size_t>(kNframe - m)] *= st.endcorrection[static_cast<std::size_t>(m)];
    }
    std::fill(st.xres.begin(), st.xres.end(), 0.0f);
    for (int i = ilo; i <= ihi; ++i) {
      float& d = st.ddsub[static_cast<std::size_t>(istart - 2 + i)];
      d -= 2.0f * (st.cfilt[static_cast<std::size_t>(i - 1)] * st.cref[static_cast<std::size_t>(i - 1)]).real();
      st.xres[static_cast<std::size_t>(i - 1)] = d;
    }
    if (!lpower) return 0.0f;
    four2a(st.xres.data(), kNdd8, 1, -1, 0);
    const auto* cx = reinterpret_cast<const cfloat*>(st.xres.data());
    const int ia = std::max(0, static_cast<int>((f0 - 9.375f) / 0.06666667f));
    const int ib = std::min(kNdd8 / 2, static_cast<int>((f0 + 53.125f) / 0.06666667f));
    float p = 0.0f;
    for (int k = ia; k <= ib; ++k) p += std::norm(cx[k]);
    return p;
  };

  int offset = 0;
  if (lrefinedt) {
    const float a = sqf(-90, true), b = sqf(90, true), c = sqf(0, true);
    float dx = 0.0f;
    // A flat residual (a = b = c) has no vertex: keep the start.
    const float den = a + b - 2.0f * c;
    if (den != 0.0f) peakup(a, c, b, dx);
    if (!std::isfinite(dx) || std::fabs(dx) > 1.0f) return;
    offset = nint(90.0f * dx);
  }
  sqf(offset, false);
  std::copy(st.ddsub.begin(), st.ddsub.end(), ft8_mod1.dd8.begin());
}

}  // namespace zv
