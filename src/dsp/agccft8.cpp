// Receiver-gain compensation of the FT8 buffer dd8, and the time offset
// of the quietest stretch of the period.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"

namespace zv {
namespace {

constexpr int kNfft = 1024;         // 11.71875 Hz bins

// Window built on first use (twopi is set by then) and kept.
struct agccft8_state_t {
  bool first = true;
  farray<float, 1, kNfft> w11;
};
agccft8_state_t agccft8_state;

// Spectrum of dd8 samples first..first+1023 windowed by 0.0011 * w11.
const cfloat* block_spectrum(int first, std::vector<float>& work) {
  const auto& w11 = agccft8_state.w11;
  const float* src = ft8_mod1.dd8.ptr(first);
  for (int i = 1; i <= kNfft; ++i) work[i - 1] = 0.0011f * w11(i) * src[i - 1];
  four2a(work.data(), kNfft, 1, -1, 0);
  return reinterpret_cast<const cfloat*>(work.data());
}

}  // namespace

void agccft8(int nfa, int nfb, bool lforcedt, float& forcedt) {
  if (agccft8_state.first) {
    for (int i = 1; i <= kNfft; ++i)
      agccft8_state.w11(i) = std::sin(ft8_mod1.twopi * static_cast<float>(i) / 2048.0f);
    agccft8_state.first = false;
  }
  // A band edge below 0 Hz starts at bin 1; the top is at most bin 426
  // (4992 Hz).
  const int ia = static_cast<int>(std::max(1LL, 1LL * kNfft * nfa / 12000 + 1));
  const int ib = static_cast<int>(1LL * kNfft * std::min(nfb, 4999) / 12000);
  std::vector<float> work(2 * (kNfft / 2 + 1));

  if (lforcedt) {
    constexpr int kNblocks = 175;
    int jmin = 0;
    float pmin = 1.0e10f;
    for (int j = 1; j <= kNblocks; ++j) {
      const cfloat* cx = block_spectrum(kNfft * (j - 1) + 1, work);
      float p = 0.0f;
      for (int i = ia; i <= ib; ++i) p += std::abs(cx[i]);
      if (p > 0.001f && p < pmin) {
        pmin = p;
        jmin = j;
      }
    }
    forcedt = 15.0f * static_cast<float>(jmin) / 175.0f;
    if (forcedt > 7.5f) forcedt -= 15.0f;
    return;
  }

  // The level is the amplitude just below the median of the band; a band
  // of fewer than three bins has none, so nothing is compensated.
  if (ib - ia < 2) {
    ft8_mod1.lagccbail = true;
    return;
  }
  const int nbins = ib - ia + 1;
  const int nh = (ib - ia) / 2;
  std::vector<float> sa33(nbins);
  std::vector<int> indx(nbins);
  farray<float, 1, 178> lev;
  lev.fill(1.0f);
  float levmin = 0.0f;
  float levmax = 0.0f;
  bool firstlev = true;
  for (int j = 1; j <= 178; ++j) {
    if (j > 10 && j < 169) continue;
    const cfloat* cx = block_spectrum(960 * (j - 1) + 1, work);
    for (int i = ia; i <= ib; ++i) sa33[i - ia] = std::sqrt(std::abs(cx[i]));
    indexx(sa33.data(), nbins, indx.data());
    const float v = sa33[indx[nh - 1] - 1];
    lev(j) = v > 1.0e-6f ? v : 1.0f;  // also replaces NaN
    if (firstlev || lev(j) < levmin) levmin = lev(j);
    if (firstlev || lev(j) > levmax) levmax = lev(j);
    firstlev = false;
  }
  if (levmin < 0.1f || levmax / levmin < 1.26f) {
    ft8_mod1.lagccbail = true;
    return;
  }
  ft8_mod1.lagccbail = false;
  auto& dd8 = ft8_mod1.dd8;
  for (int j = 1; j <= 178; ++j) {
    if (j > 10 && j < 169) continue;
    for (int i = 960 * (j - 1) + 1; i <= 960 * j; ++i) dd8(i) = dd8(i) / lev(j);
  }
  for (int i = 170881; i <= 171650; ++i) dd8(i) = dd8(i) / lev(178);
  for (int i = 171651; i <= 180000; ++i) dd8(i) = 0.0f;
}

}  // namespace zv
