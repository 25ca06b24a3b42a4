// Downsampling of the JT9-family chains: one real transform of the whole
// interval, kept until the audio changes, then per candidate a baseband
// cut from the kept spectrum around the candidate frequency.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dsp/dsp.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"
#include "state/prog_args.h"
#include "state/timer_module.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

constexpr int kNfft = 653184;          // 54.432 s at 12000 Hz
constexpr int kNc1 = kNfft / 2;        // last bin of c1
constexpr float kDf = 0.018371547f;    // 12000 / 653184 Hz
constexpr int kNband = 5000;           // 1-Hz band powers

// One downsampler's remembered state: its plan, input, kept spectrum and
// band powers (each downsampler has its own).
struct downsampler_t {
  fftwf_plan plan = nullptr;
  float* x1 = nullptr;
  fftwf_complex* c1 = nullptr;
  farray<float, 1, kNband> s{};

  cfloat bin(long j) const {
    // Bins beyond the spectrum (a candidate above 5985 Hz) are empty.
    if (j > kNc1) return cfloat(0.0f, 0.0f);
    return cfloat(c1[j][0], c1[j][1]);
  }
};
downsampler_t ds9, ds9s, ds10;

[[noreturn]] void no_memory() {
  std::fputs("Not enough memory\n", stderr);
  std::exit(1);
}

void plan_once(downsampler_t& d, int nthreads) {
  if (d.plan != nullptr) return;
  const unsigned flags = planner_flags();
  with_fftw_lock([&] {
    d.x1 = fftwf_alloc_real(kNfft);
    d.c1 = fftwf_alloc_complex(kNc1 + 1);
    if (d.x1 != nullptr && d.c1 != nullptr) {
      fftwf_plan_with_nthreads(nthreads);
      d.plan = fftwf_plan_dft_r2c_1d(kNfft, d.x1, d.c1, flags);
    }
  });
  if (d.x1 == nullptr || d.c1 == nullptr || d.plan == nullptr) no_memory();
}

void transform(downsampler_t& d, const float* audio, long naudio, int nsamp8, bool timed) {
  const long npts = std::clamp(8L * nsamp8, 0L, std::min<long>(naudio, kNfft));
  std::copy(audio, audio + npts, d.x1);
  std::fill(d.x1 + npts, d.x1 + kNfft, 0.0f);
  if (timed) timer_module.timer("FFTbig9 ", 0);
  fftwf_execute_dft_r2c(d.plan, d.x1, d.c1);
  if (timed) timer_module.timer("FFTbig9 ", 1);
  for (int i = 1; i <= kNband; ++i) {
    const long j0 = static_cast<long>(static_cast<float>(i - 1) / kDf);
    float sum = 0.0f;
    for (long j = j0 + 1; j <= j0 + 54; ++j) sum += std::norm(d.bin(j));
    d.s(i) = sum;
  }
}

// fac = 1 / sqrt(40th percentile of the band powers within +-half Hz).
float noise_factor(const downsampler_t& d, float fcand, int half) {
  const int nf = nint(std::clamp(fcand, -1.0e6f, 1.0e6f));
  const int i1 = std::max(1, nf - half);
  const int i2 = std::min(kNband, nf + half);
  float noise = 1.0f;
  if (i2 >= i1) pctile(d.s.ptr(i1), i2 - i1 + 1, 40, noise);
  // Silent audio has no noise floor to scale to: leave the bins as zeros.
  return noise > 0.0f ? std::sqrt(1.0f / noise) : 0.0f;
}

// c(i), i = 0..n-1: the bins from i0 upwards, then those below i0 wrapped
// to the end; transformed back to a time signal.
template <typename C>
void cut_baseband(const downsampler_t& d, long i0, float fac, C& c, int n) {
  for (int i = 0; i < n; ++i) {
    long j = i <= n / 2 ? i0 + i : i0 + i - n;
    if (j < 0) j = 0;
    c(i) = fac * d.bin(j);
  }
  four2a(c.data(), n, 1, +1, 1);
}

// Centre bin of a candidate, kept within +-c1's top so that no index
// formed from it overflows whatever frequency the request holds.
long centre_bin(float x) {
  const float top = static_cast<float>(kNc1);
  if (!(x == x)) return 0;
  return static_cast<long>(std::clamp(x, -top, top));
}

int fft_threads_mode74(int nthreads) { return nthreads < 8 ? 1 : nthreads < 12 ? 2 : 3; }

}  // namespace

void downsam9(int nsamp8, bool& newdat9, float fcand, baseband_t& c2, int nmode) {
  plan_once(ds9, nmode == 74 ? fft_threads_mode74(patience.nthreads) : 1);
  if (newdat9) {
    transform(ds9, jt9_mod1.dd9.data(), jt9_mod1.dd9.size(), nsamp8, true);
    newdat9 = false;
  }
  cut_baseband(ds9, centre_bin(std::trunc(fcand / kDf)), noise_factor(ds9, fcand, 100),
               c2, kNdown);
}

void downsam9s(int nsamp8, bool& newdat9, float fcand, baseband_t& c2) {
  plan_once(ds9s, patience.nthreads);
  if (newdat9) {
    transform(ds9s, jt65_mod6.dd.data(), jt65_mod6.dd.size(), nsamp8, true);
    newdat9 = false;
  }
  cut_baseband(ds9s, centre_bin(std::trunc(fcand / kDf)),
               noise_factor(ds9s, fcand, 100), c2, kNdown);
}

void downsam10(int nsamp8, bool& newdat9, float fcand, baseband_t& c2, wide_t& c2w) {
  plan_once(ds10, patience.nthreads);
  if (newdat9) {
    transform(ds10, jt65_mod6.dd.data(), jt65_mod6.dd.size(), nsamp8, false);
    newdat9 = false;
  }
  const float fac = noise_factor(ds10, fcand, 400);
  const long i0 = centre_bin(std::round(fcand / kDf));
  cut_baseband(ds10, i0, fac, c2w, 24192);
  cut_baseband(ds10, i0, fac, c2, kNdown);
}

}  // namespace zv::jt9
