// Symbol spectra of the JT10 chain, taken from the wide baseband: tone
// powers, the sync check and the two sync ratios, the SNR estimate and the
// soft bits.
#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {
constexpr int kNwide = 24192;
constexpr float kFswide = 444.4445f;
}  // namespace

void chkss10(const stone10_t& stone, float& synchk, float& syncratio, float& toneratio) {
  float ave = 0.0f;
  for (float v : stone) ave += v;
  ave /= 850.0f;
  // An empty frame has no sync and no tone balance: zero metrics, which
  // every gate refuses.
  if (ave == 0.0f) {
    synchk = syncratio = toneratio = 0.0f;
    return;
  }
  float s = 0.0f;
  for (int k = 1; k <= kNsync; ++k) {
    const auto u = static_cast<std::size_t>(k - 1);
    s += stone(kSyncTone0[u] ? 1 : 2, kSyncPos[u]) / ave;
  }
  synchk = s / 16.0f;
  const auto& isync = isync10();
  float h = 0.0f, q = 0.0f, r = 0.0f;
  for (int j = 1; j <= kNsym; ++j) {
    if (isync(j) == 1) {
      h += stone(1, j);
      r += stone(2, j);
    } else if (isync(j) == 2) {
      q += stone(2, j);
      r += stone(1, j);
    } else {
      r += stone(1, j) + stone(2, j);
    }
  }
  // With power only in some tones a ratio has no value: zero, refused.
  toneratio = q == 0.0f ? 0.0f : h / q;
  syncratio = r == 0.0f ? 0.0f : (q + h) * 9.625f / r;
}

void symspec10(wide_t& c5w, float dtsig, float& snrest, float& synchk, scrambled_t& scrambled,
               float& syncratio, float& toneratio, sym69_t& ibest, sym69_t& i2nd, s3_t& s3) {
  const auto& isync = isync10();
  // First wide sample of symbol 1; far-off offsets leave every symbol out.
  const long i0 = std::lround(std::clamp((1.0f + dtsig) * kFswide, -1.0e6f, 1.0e6f));
  stone10_t stone;
  const float down[3] = {-6000.0f / 864.0f, 0.0f, 0.0f};
  for (int k = 0; k <= 9; ++k) {
    if (k > 0) twkfreq(c5w.data(), c5w.data(), kNwide, kFswide, down);
    int m = 0;
    for (int j = 1; j <= kNsym; ++j) {
      cfloat z(0.0f, 0.0f);
      const long n1 = std::max(i0 + 256L * (j - 1), 0L);
      const long n2 = std::min(i0 + 256L * j - 1, static_cast<long>(kNwide - 1));
      for (long n = n1; n <= n2; ++n) z += c5w(n);
      stone(k + 1, j) = std::norm(z);
      if (isync(j) == 0) {
        ++m;
        if (k >= 2) s3(k - 1, m) = stone(k + 1, j);
      }
    }
  }
  chkss10(stone, synchk, syncratio, toneratio);
  const float smax = data_tones(s3, ibest, i2nd, scrambled);
  snrest = 10.0f * std::log10(smax / 69.0f) - 84.3f;
  // With no data power at all the estimate would be minus infinity; the
  // floor keeps it a number that rounds to an integer.
  if (!(snrest >= -99.0f)) snrest = -99.0f;
}

}  // namespace zv::jt9
