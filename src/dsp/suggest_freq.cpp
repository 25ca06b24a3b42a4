// Suggested transmit frequency: the low edge of the quietest stretch of the
// band in this period's audio, or a random frequency in the band.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"
#include "dsp/status_line.h"
#include "state/ft4_mod1.h"
#include "support/fmath.h"
#include "support/numfmt.h"

namespace zv {
namespace {

constexpr int kNfft = 9600;  // 1.25 Hz bins
constexpr float kBinHz = 1.25f;

// The transform buffer x (9600 reals in, 4801 complex values out) and the
// power array, kept for the process.
struct suggest_freq_state_t {
  farray<float, 1, 2 * (kNfft / 2 + 1)> x;
  farray<float, 1, 4000> pwr;
};
suggest_freq_state_t suggest_freq_state;

void write_suggestion(int nfsuggest) {
  write_status_line("<SuggestFrequency><nfsuggest>" + fmt_i(nfsuggest, 4));
}

}  // namespace

void suggest_freq(bool lcommonft8b, int nmode, int nstart, int nfb, int ndelay) {
  const bool ft8 = nmode == 8;
  const int kin = ft8_mod1.kin;
  if (ft8) {
    if (kin > 180000) return;
    if (!lcommonft8b) {
      // With no room in the band the suggestion is the band's start.
      int nfsuggest = nstart;
      if (1LL * nfb - 50 > nstart) {
        const float r = ran_uniform.next();
        nfsuggest = nstart + static_cast<int>(static_cast<float>(1LL * nfb - nstart - 50) * r);
      }
      write_suggestion(nfsuggest);
      return;
    }
  } else if (kin > 72576 && kin != 72704) {
    return;
  }

  const float* buf = ft8 ? ft8_mod1.dd8.data() : ft4_mod1.dd4.data();
  const long len = ft8 ? ft8_mod1.dd8.size() : ft4_mod1.dd4.size();
  const int w = ft8 ? 40 : 72;        // window of 50 Hz (FT8) or 90 Hz (FT4)
  const int cap = ft8 ? 3960 : 3928;  // last candidate start bin
  auto& x = suggest_freq_state.x;
  auto& pwr = suggest_freq_state.pwr;
  pwr.fill(0.0f);

  // Sample count in 64 bits: kin plus a delay of any size cannot overflow.
  long long npts = kin;
  if (ndelay > 0) npts += static_cast<long long>(1200.0f * static_cast<float>(ndelay));
  const long long nblocks = std::llround(static_cast<double>(static_cast<float>(npts) / 9600.0f));
  const long long nrest = npts % kNfft;
  // Blocks that start past the buffer's end are all zeros and add nothing.
  const long long jlast = std::min<long long>(nblocks, (len - 1) / kNfft + 1);

  const int ia = std::max(1, nint(static_cast<float>(nstart) / kBinHz));
  const int iz = std::min(static_cast<int>(static_cast<float>(1LL * nfb - 100) / kBinHz), cap) + w;
  for (long long j = 1; j <= jlast; ++j) {
    const long long k = (j - 1) * kNfft + 1;
    long long last = j < nblocks ? k + kNfft - 1 : k + nrest - 1;
    last = std::min(last, static_cast<long long>(len));  // read nothing past the buffer
    const long ncopy = static_cast<long>(std::max(0LL, last - k + 1));
    if (ncopy > 0) std::memcpy(x.ptr(1), buf + (k - 1), sizeof(float) * ncopy);
    std::fill(x.ptr(1) + ncopy, x.ptr(kNfft) + 1, 0.0f);
    four2a(x.data(), kNfft, 1, -1, 0);
    const cfloat* cx = reinterpret_cast<const cfloat*>(x.data());
    for (int i = ia; i <= iz; ++i) pwr(i) += cx[i].real() * cx[i].real() + cx[i].imag() * cx[i].imag();
  }

  // Window sums replace pwr(ia..ie) as one running sum; the bin leaving the
  // window is taken before its own value was overwritten.
  const int ie = std::min(static_cast<int>(static_cast<float>(1LL * nfb - (ft8 ? 150 : 190)) / kBinHz), cap);
  int imin = ia - 1;
  if (ie >= ia) {
    float sum = 0.0f;
    for (int i = ia; i <= ia + w - 1; ++i) sum += pwr(i);
    float leaving = 0.0f;
    float smin = 0.0f;
    for (int i = ia; i <= ie; ++i) {
      if (i > ia) sum = sum - leaving + pwr(i + w - 1);
      leaving = pwr(i);
      pwr(i) = sum;
      if (i == ia || sum < smin) {
        smin = sum;
        imin = i;
      }
    }
  }

  const float f = static_cast<float>(imin) * kBinHz;
  int nf = static_cast<int>(f);
  if (f - static_cast<float>(nf) > 0.5f) nf += 1;
  write_suggestion(std::min(4950, std::max({nf, nstart, 1})));
}

}  // namespace zv
