// Band noise level and signal-to-noise ratio of the request's audio, for
// the starting line.  The noise amplitude is averaged with the previous
// period of the same parity.
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"

namespace zv {
namespace {

constexpr int kNfft = 512;   // 23.4375 Hz bins
constexpr int kTopBin = 213; // 4992 Hz
constexpr int kBlock = 3456; // samples per record block

struct getsnr_state_t {
  bool first = true;
  farray<float, 1, kNfft> w1;
  float snoiseprevevn = 64.0f;
  float snoiseprevodd = 64.0f;
};
getsnr_state_t getsnr_state;

// max(1, v) that lets a NaN through, so that an undefined ratio shows.
inline float at_least_one(float v) { return std::isnan(v) ? v : std::max(1.0f, v); }

// Spectrum c1(0..256) of buf samples first..first+511 windowed by w1.
const cfloat* window_spectrum(const float* buf, long first, std::vector<float>& work) {
  for (int i = 1; i <= kNfft; ++i) work[i - 1] = getsnr_state.w1(i) * buf[first + i - 2];
  four2a(work.data(), kNfft, 1, -1, 0);
  return reinterpret_cast<const cfloat*>(work.data());
}

// Power as the squared magnitude |c|^2 (not re^2 + im^2, which rounds
// differently in 32-bit reals).
inline float power(const cfloat& c) {
  const float m = std::abs(c);
  return m * m;
}

struct noise_measure {
  float total;  // trimmed total power of the band
  float level;  // power at the chosen rank
};

noise_measure noise_window(const float* buf, long first, int ia, int ib, std::vector<float>& work) {
  const int nbins = ib - ia + 1;
  const int nh = (ib - ia) / 2;
  const int np = nbins <= 50 ? 3 : (nbins <= 100 ? 4 : 5);
  const cfloat* c1 = window_spectrum(buf, first, work);
  std::vector<float> s1(nbins);
  std::vector<int> indx(nbins);
  for (int k = 1; k <= nbins; ++k) s1[k - 1] = power(c1[ia + k - 1]);
  indexx(s1.data(), nbins, indx.data());
  auto q = [&](int r) { return s1[indx[r - 1] - 1]; };

  noise_measure m{0.0f, 0.0f};
  if (nbins > 4) {
    float sum = 0.0f;
    for (int r = 3; r <= nbins - 2; ++r) sum += q(r);
    m.total = (1.0f + 4.0f / static_cast<float>(nbins)) * sum;
  }
  int kbest = nh;
  if (nbins > 20) {
    float dprev = 1.0e6f;
    for (int k = nh - 2; k <= nh + 2; ++k) {
      // The powers ascend with the rank, so only a silent stretch of the
      // band (zero powers at the low ranks) leaves a ratio without a
      // value: unbounded over a silent rank k - np, undefined when rank k
      // itself is silent.  Neither is chosen, and an undefined one keeps
      // the next rank from being chosen too, as the ratios would.
      float d;
      if (q(k - np) != 0.0f)
        d = std::fabs(q(k) / q(k - np) - q(k + np) / q(k));
      else
        d = q(k) > 0.0f ? std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::quiet_NaN();
      if (d < dprev) kbest = k;
      dprev = d;
    }
  }
  m.level = q(kbest);
  return m;
}

}  // namespace

void getsnr(int nmode, int nfa, int nfb, int nsnrblock, int nutc, float& snoise, float& ssnr) {
  if (getsnr_state.first) {
    for (int i = 1; i <= kNfft; ++i)
      getsnr_state.w1(i) = 0.017f * std::sin(ft8_mod1.twopi * static_cast<float>(i) / 1024.0f);
  }

  enum { neither, even, odd } parity = neither;
  const float* buf;
  long len;
  if (nmode == 8) {
    buf = ft8_mod1.dd8.data();
    len = ft8_mod1.dd8.size();
    const int s = nutc % 100;
    if (s == 0 || s == 30) parity = even;
    if (s == 15 || s == 45) parity = odd;
  } else if (nmode == 4) {
    buf = ft4_mod1.dd4.data();
    len = ft4_mod1.dd4.size();
    const int r = (nutc % 100) % 15;
    if (r == 0) parity = even;
    if (r == 7) parity = odd;
  } else {
    buf = jt65_mod6.dd.data();
    len = jt65_mod6.dd.size();
    if (nutc % 2 == 0) parity = even;
    if (nutc % 2 == 1) parity = odd;
  }

  // Keep every window inside the buffer and the band at least three bins
  // wide within the bins that exist.
  const int nblock = std::clamp(nsnrblock, 1, static_cast<int>(len / kBlock));
  int ia = static_cast<int>(std::clamp(1LL * kNfft * nfa / 12000 + 1, 1LL, 1LL * kTopBin - 2));
  int ib = static_cast<int>(1LL * kNfft * std::min(nfb, 4999) / 12000);
  ib = std::clamp(ib, ia + 2, kTopBin);

  std::vector<float> work(2 * (kNfft / 2 + 1));
  const noise_measure a_win = noise_window(buf, 1, ia, ib, work);
  const noise_measure b_win = noise_window(buf, 1L * kBlock * nblock - 511, ia, ib, work);
  const cfloat* c1 = window_spectrum(buf, 1728L * nblock + 1, work);
  float p = 0.0f;
  for (int i = ia; i <= ib; ++i) p += power(c1[i]);

  const float a = std::min(13.5f * std::sqrt(a_win.level), 13.5f * std::sqrt(b_win.level));
  // No noise in a window (silence, a short file, a band of fewer than
  // five bins) leaves nothing to compare the power with: the ratio takes
  // its floor of 0 dB.  Audio that is not a number still shows as such.
  const float noise = std::min(a_win.total, b_win.total);
  ssnr = noise == 0.0f ? 0.0f : 10.0f * std::log10(at_least_one(p / noise));

  float& prev = parity == odd ? getsnr_state.snoiseprevodd : getsnr_state.snoiseprevevn;
  if (getsnr_state.first) {
    snoise = 20.0f * std::log10(at_least_one(a));
    if (parity != neither) prev = a;
    getsnr_state.first = false;
  } else if (parity != neither) {
    snoise = 20.0f * std::log10(at_least_one((prev + a) / 2.0f));
    prev = a;
  } else {
    snoise = 20.0f * std::log10(at_least_one(a));
  }
}

}  // namespace zv
