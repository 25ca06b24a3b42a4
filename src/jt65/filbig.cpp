/*
 * Cuts two narrow complex basebands around fcenter out of one long transform of the audio in
 * jt65_mod6.dd. On the first call set_up builds the plans and filter weights; transform_period
 * transforms and whitens the period when new audio is flagged; filbig then selects, weights and
 * transforms back the bins near the centre. Plans, buffers and spectrum live in one process-wide
 * state, so calls must not overlap. A negative fcenter frees them, and the next ordinary call sets
 * them up again.
 */
#include "jt65/filbig.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "dsp/dsp.h"
#include "state/jt65_mod5.h"
#include "state/jt65_mod6.h"
#include "state/prog_args.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kNfft1 = 672000;  // 56 s at 12000 Hz: 1/56 Hz per bin
constexpr int kNbins1 = kNfft1 / 2 + 1;
constexpr int kNfft2 = 77175;  // baseband at 1378.125 samples/s
constexpr int kNfft3 = 9646;   // baseband at 172.265625 samples/s
// Audio samples, 52 s at 12000 Hz. This must match the length of dd, since the zero fill starts
// here and runs to the end of the buffer.
constexpr int kNdd = 624000;

// Half of a symmetric 15-tap kernel per baseband, written into the
// frequency domain and transformed to give the band-pass weights.
constexpr float kH4[15] = {6.747582e-09f,  2.239456e-09f,  -1.440221e-09f, 5.016916e-10f,
                           2.10676e-10f,   -4.941115e-10f, 3.828869e-10f,  -8.482209e-11f,
                           -1.648263e-10f, 2.346251e-10f,  -1.39862e-10f,  -9.82924e-12f,
                           1.04946e-10f,   -1.042802e-10f, 4.044463e-11f};
constexpr float kG5[15] = {0.003748572f,   0.003638931f,   0.003323233f,   0.002839061f,
                           0.0022425f,     0.001599552f,   0.0009763676f,  0.0004299789f,
                           1.10166e-06f,   -0.0002899199f, -0.0004435511f, -0.0004781192f,
                           -0.0004243116f, -0.0003183547f, -0.0001952399f};

// Plans, filters and the whitened whole-period transform, kept for the
// process until the exit call.
struct filbig_state_t {
  bool first = true;
  fftwf_plan plan1 = nullptr, plan2 = nullptr, plan3 = nullptr, plan4 = nullptr,
             plan5 = nullptr;
  float* buf = nullptr;           // 2 * kNbins1 reals; ca in place
  fftwf_complex* c4a = nullptr;   // kNfft2
  fftwf_complex* w4 = nullptr;    // kNfft2, filter work array
  fftwf_complex* v5 = nullptr;    // kNfft3, filter work array
  fftwf_complex* cslow = nullptr; // kNfft3
  float* filt4 = nullptr;         // kNfft2
  float* filt5 = nullptr;         // kNfft3
};
filbig_state_t filbig_state;

void destroy_plan(fftwf_plan& p) {
  if (p != nullptr) fftwf_destroy_plan(p);
  p = nullptr;
}

template <typename T>
T* fftw_array(std::size_t n) {
  // fftwf_malloc aligns the memory for SIMD, and it must go back through fftwf_free.
  void* p = fftwf_malloc(n * sizeof(T));
  if (p == nullptr) {
    std::fputs("Not enough memory\n", stderr);
    std::exit(1);
  }
  return static_cast<T*>(p);
}

void set_up(filbig_state_t& st) {
  int n = patience.nthreads;
  if (jt65_mod6.nnmode == 74) {
    // JT9 runs beside: leave it some of the processors.
    if (n < 8)
      n = std::max(n - 1, 1);
    else if (n <= 11)
      n -= 2;
    else
      n -= 3;
  }
  st.buf = fftw_array<float>(2 * static_cast<std::size_t>(kNbins1));
  st.c4a = fftw_array<fftwf_complex>(kNfft2);
  st.w4 = fftw_array<fftwf_complex>(kNfft2);
  st.v5 = fftw_array<fftwf_complex>(kNfft3);
  st.cslow = fftw_array<fftwf_complex>(kNfft3);
  st.filt4 = fftw_array<float>(kNfft2);
  st.filt5 = fftw_array<float>(kNfft3);
  const unsigned flags = planner_flags();
  // FFTW's planner is not thread-safe, hence the lock. A thread count applies to the plans made
  // after it is set, so the two short transforms get one thread.
  with_fftw_lock([&] {
    fftwf_init_threads();  // harmless when the host has done it
    fftwf_plan_with_nthreads(std::max(n, 1));
    st.plan1 = fftwf_plan_dft_r2c_1d(kNfft1, st.buf, reinterpret_cast<fftwf_complex*>(st.buf),
                                     flags);
    st.plan2 = fftwf_plan_dft_1d(kNfft2, st.c4a, st.c4a, FFTW_FORWARD, flags);
    st.plan3 = fftwf_plan_dft_1d(kNfft2, st.w4, st.w4, FFTW_BACKWARD, flags);
    fftwf_plan_with_nthreads(1);
    st.plan4 = fftwf_plan_dft_1d(kNfft3, st.v5, st.v5, FFTW_BACKWARD, flags);
    st.plan5 = fftwf_plan_dft_1d(kNfft3, st.cslow, st.cslow, FFTW_FORWARD, flags);
  });
  // Planning can overwrite the arrays, so the kernels are written after it. Placing tap k at both
  // k and N - k makes the kernel even and its transform real, which is why element [0] alone is
  // kept below.
  std::fill_n(&st.w4[0][0], 2 * kNfft2, 0.0f);
  std::fill_n(&st.v5[0][0], 2 * kNfft3, 0.0f);
  st.w4[0][0] = kH4[0];
  st.v5[0][0] = kG5[0];
  for (int k = 1; k <= 14; ++k) {
    st.w4[k][0] = st.w4[kNfft2 - k][0] = kH4[k];
    st.v5[k][0] = st.v5[kNfft3 - k][0] = kG5[k];
  }
  fftwf_execute(st.plan3);
  fftwf_execute(st.plan4);
  // Index N/2 + 1 (1-based) is the far stop band: its level is removed.
  const float off4 = st.w4[38587][0];
  const float off5 = st.v5[4823][0];
  for (int i = 0; i < kNfft2; ++i) st.filt4[i] = st.w4[i][0] - off4;
  for (int i = 0; i < kNfft3; ++i) st.filt5[i] = st.v5[i][0] - off5;
  st.first = false;
}

// The whole-period transform of dd, whitened by the reference spectrum.
void transform_period(filbig_state_t& st) {
  const auto& dd = jt65_mod6.dd;
  std::copy(dd.begin(), dd.end(), st.buf);
  std::fill(st.buf + kNdd, st.buf + 2 * static_cast<std::size_t>(kNbins1), 0.0f);
  fftwf_execute(st.plan1);
  auto* ca = reinterpret_cast<cfloat*>(st.buf);  // ca(b) is ca[b - 1]
  auto& ref = jt65_mod5.ref;
  for (int i = 1; i <= 3413; ++i) {
    float fac = 0.0f;
    // A reference of zero or less is raised in the shared array itself, and fac matches it: 1 /
    // sqrt(0.0001) = 100.
    if (ref(i) <= 0.0f) {
      ref(i) = 0.0001f;
      fac = 100.0f;
    } else {
      fac = 1.0f / std::sqrt(ref(i));
    }
    // ia repeats the rounding of the previous ib and adds 1, so the bands neither overlap nor
    // leave gaps: band 1 covers bins 1..82, band 2 covers 83..164.
    const int ia = nint(static_cast<double>(i - 1) * 82.03125) + 1;
    const int ib = nint(static_cast<double>(i) * 82.03125);
    // For real audio the conjugate equals a transform with positive exponent, whose inverse is the
    // forward direction that plan2 and plan5 use.
    for (int b = ia; b <= ib; ++b) ca[b - 1] = fac * std::conj(ca[b - 1]);
  }
}

}  // namespace

void filbig(float fcenter, bool lnewaudio, cfloat* c4a, int& nc4a, float& sqref, cfloat* cslow,
            int& ncslow) {
  auto& st = filbig_state;
  if (fcenter < 0.0f) {
    with_fftw_lock([&] {
      destroy_plan(st.plan1);
      destroy_plan(st.plan2);
      destroy_plan(st.plan3);
      destroy_plan(st.plan4);
      destroy_plan(st.plan5);
    });
    st.first = true;
    for (float** p : {&st.buf, &st.filt4, &st.filt5}) {
      fftwf_free(*p);
      *p = nullptr;
    }
    for (fftwf_complex** p : {&st.c4a, &st.w4, &st.v5, &st.cslow}) {
      fftwf_free(*p);
      *p = nullptr;
    }
    return;
  }
  if (st.first) {
    set_up(st);
    // Without this the first call would filter a buffer that holds no spectrum.
    lnewaudio = true;  // nothing transformed yet
  }
  if (lnewaudio) transform_period(st);

  const auto* ca = reinterpret_cast<const cfloat*>(st.buf);
  auto* out4 = reinterpret_cast<cfloat*>(st.c4a);
  auto* outs = reinterpret_cast<cfloat*>(st.cslow);
  // Bins are 1/56 Hz apart: 1270.5 Hz gives i0 = 71148, and k = 1 takes that frequency, which
  // becomes 0 Hz in the baseband.
  const int i0 = nint(56.0f * fcenter);
  for (int k = 1; k <= 38587; ++k) {
    const int b = i0 + k;
    out4[k - 1] = b > kNbins1 ? cfloat(0.0f, 0.0f) : st.filt4[k - 1] * ca[b - 1];
  }
  for (int k = 38588; k <= kNfft2; ++k) {
    // This half holds the frequencies below the centre: k = 77175 gives j = i0, one bin below it.
    const int j = i0 + k - kNfft2;
    // Below bin 1 a real signal's spectrum mirrors onto positive bins.
    if (j > kNbins1)
      out4[k - 1] = cfloat(0.0f, 0.0f);
    else if (j >= 1)
      out4[k - 1] = st.filt4[k - 1] * ca[j - 1];
    else
      out4[k - 1] = st.filt4[k - 1] * std::conj(ca[1 - j]);
  }
  for (int k = 1; k <= 4823; ++k) outs[k - 1] = st.filt5[k - 1] * out4[k - 1];
  // 67529 is 77175 - 9646, so k = 9646 reads the last element of out4. Both loops must run before
  // plan2, which overwrites out4 in place.
  for (int k = 4824; k <= kNfft3; ++k) outs[k - 1] = st.filt5[k - 1] * out4[k + 67529 - 1];
  sqref = 1.732f;
  fftwf_execute(st.plan2);
  fftwf_execute(st.plan5);
  // The caller's arrays must have room for 77175 and 9646 values.
  std::copy(out4, out4 + kNfft2, c4a);
  std::copy(outs, outs + kNfft3, cslow);
  nc4a = kNfft2;
  ncslow = kNfft3;
}

}  // namespace zv
