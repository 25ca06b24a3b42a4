// Receiver-gain compensation of the JT buffer dd and the FT4 buffer dd4:
// blocks are windowed, transformed, and their spectral amplitudes
// (square roots of the magnitudes) measure the level.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"

namespace zv {
namespace {

constexpr int kNfft = 8192;
constexpr int kNbins = 3413;        // bins 1..3413: 1.46 to 4999.5 Hz
constexpr float kPi = 3.14159265f;

// Windows of agcc and agccft4, built on first use and kept.
struct agcc_state_t {
  bool first = true;
  farray<float, 1, kNfft> w11;
};
struct agccft4_state_t {
  bool first = true;
  farray<float, 1, kNfft> w11;
};
agcc_state_t agcc_state;
agccft4_state_t agccft4_state;

[[noreturn]] void no_memory() {
  std::fputs("Not enough memory\n", stderr);
  std::exit(1);
}

// Amplitudes sqrt|X(i)|, i = 1..kNbins, of samples src(1..8192) windowed
// by scale * w11; work holds 2 * (kNfft/2 + 1) reals.
void block_amplitudes(const float* src, const farray<float, 1, kNfft>& w11, float scale,
                      std::vector<float>& work, float* amp) {
  for (int i = 1; i <= kNfft; ++i) work[i - 1] = scale * w11(i) * src[i - 1];
  four2a(work.data(), kNfft, 1, -1, 0);
  const cfloat* cx = reinterpret_cast<const cfloat*>(work.data());
  for (int i = 1; i <= kNbins; ++i) amp[i - 1] = std::sqrt(std::abs(cx[i]));
}

}  // namespace

void agcc(int nmode, int ntxmode) {
  constexpr int kNblocks = 276;
  constexpr int kStep = 2229;     // samples between block starts
  constexpr int kBandWidth = 70;  // bins per band
  const int band_lo[4] = {0, 341, 853, 1706};

  if (agcc_state.first) {
    for (int i = 1; i <= kNfft; ++i)
      agcc_state.w11(i) = std::sin(static_cast<float>(i) * kPi / static_cast<float>(kNfft));
    agcc_state.first = false;
  }
  auto& dd = jt65_mod6.dd;

  std::unique_ptr<float[]> table(new (std::nothrow) float[static_cast<std::size_t>(kNblocks) * kNbins]);
  if (!table) no_memory();
  auto S = [&table](int j, int i) -> float& {
    return table[static_cast<std::size_t>(j - 1) * kNbins + (i - 1)];
  };
  std::vector<float> work(2 * (kNfft / 2 + 1));
  for (int j = 1; j <= kNblocks; ++j)
    block_amplitudes(dd.ptr(kStep * (j - 1) + 1), agcc_state.w11, 0.001f, work, &S(j, 1));

  // Three passes remove the strongest bin of each band in the early blocks,
  // so that a steady carrier does not hide the level step.
  for (int pass = 1; pass <= 3; ++pass) {
    for (int j = 1; j <= 65; ++j) {
      for (int b = 1; b <= 3; ++b) {
        int ipk = band_lo[b];
        for (int i = band_lo[b] + 1; i < band_lo[b] + kBandWidth; ++i)
          if (S(j, i) > S(j, ipk)) ipk = i;
        S(j, ipk) = 0.0f;
      }
    }
  }

  // Band sums A(b, j) of blocks 1..65 and 255..276.
  farray2<float, 1, 3, 1, kNblocks> A;
  A.fill(0.0f);
  for (int j = 1; j <= kNblocks; ++j) {
    if (j > 65 && j < 255) continue;
    for (int b = 1; b <= 3; ++b) {
      float s = 0.0f;
      for (int i = band_lo[b]; i < band_lo[b] + kBandWidth; ++i) s += S(j, i);
      A(b, j) = s;
    }
  }
  table.reset();

  float e = 1.0f;
  if (A(1, 255) + A(1, 256) > 0.0f && A(2, 255) + A(2, 256) > 0.0f && A(3, 255) + A(3, 256) > 0.0f) {
    for (int b = 1; b <= 3; ++b) {
      const float rb = (A(b, 275) + A(b, 276)) / (A(b, 255) + A(b, 256));
      if (b == 1 || rb > e) e = rb;
    }
  }

  float r = 0.0f;
  int k = 1;
  for (int b = 1; b <= 3; ++b) {
    int kb = 1;
    float dmax = 0.1f;
    for (int j = 12; j <= 60; ++j) {
      const float d = A(b, j - 1) - A(b, j);
      if (d > dmax) {
        dmax = d;
        kb = j;
      }
    }
    float rb = 1.0f;
    if (kb > 5) {
      const float after = A(b, kb + 3) + A(b, kb + 4) + A(b, kb + 5);
      const float before = A(b, kb - 3) + A(b, kb - 4) + A(b, kb - 5);
      if (after >= 1.01f) rb = before / after;
    }
    if (b == 1 || rb > r) {
      r = rb;
      k = kb;
    }
  }

  const int npts = kStep * k;
  if (r > 1.5f && npts > 0) {
    const float div = 2.0f * r;
    for (int i = 1; i <= npts; ++i) dd(i) = dd(i) / div;
  }
  if (e > 1.5f) {
    int t = 605708;
    if (nmode == 9 || nmode == 10) {
      t = 605520;
    } else if (nmode == 74 && ntxmode == 9) {
      t = 624000;
    }
    const float div = 2.0f * e;
    for (int i = t; i <= 624000; ++i) dd(i) = dd(i) / div;
  }
}

void agccft4() {
  constexpr int kMedianRank = 1707;  // of 3413
  if (agccft4_state.first) {
    for (int i = 1; i <= kNfft; ++i)
      agccft4_state.w11(i) = std::sin(static_cast<float>(i + 2) * kPi / static_cast<float>(kNfft));
    agccft4_state.first = false;
  }
  auto& dd4 = ft4_mod1.dd4;
  std::vector<float> work(2 * (kNfft / 2 + 1));
  std::vector<float> ss33(kNbins);
  std::vector<int> indx(kNbins);
  auto level = [&](int first) {
    block_amplitudes(dd4.ptr(first), agccft4_state.w11, 0.0007f, work, ss33.data());
    indexx(ss33.data(), kNbins, indx.data());
    const float v = ss33[indx[kMedianRank - 1] - 1];
    return v > 1.0e-6f ? v : 1.0f;  // also replaces NaN
  };
  const float a = level(1);
  const float b = level(64385);
  for (int i = 1; i <= 8192; ++i) dd4(i) = dd4(i) / a;
  for (int i = 64385; i <= 73728; ++i) dd4(i) = dd4(i) / b;
}

}  // namespace zv
