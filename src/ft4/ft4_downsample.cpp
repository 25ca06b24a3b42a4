// FT4 downsampler: one long transform of the period, kept until the audio
// changes, then per candidate a band of 4096 bins around it, shaped by a
// flat-topped filter and transformed back to a 666.67-Hz baseband.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"
#include "state/ft4_mod1.h"
#include "support/fmath.h"

namespace zv::ft4 {

namespace {

constexpr int kNfft1 = kNmax;            // 73,728-point real transform of dd4
constexpr int kNh1 = kNfft1 / 2;         // bins 0..36,864
constexpr int kNfft2 = kNdownLen;        // 4096-point baseband
constexpr float kDf = 0.16276042f;       // 12000 / 73728 Hz per bin

struct downsample_state {
  // Spectrum of dd4 as complex bins 0..36,864.
  std::vector<cfloat> spectrum = std::vector<cfloat>(kNh1 + 1);
  // Filter by work element k: bin offset k (k < 2048) or k - 4096.  Flat
  // over the four tones, raised-cosine edges one tone spacing wide.
  farray<float, 0, kNfft2 - 1> window;
  std::vector<cfloat> work = std::vector<cfloat>(kNfft2);

  downsample_state() {
    const float pi = 3.1415927f;
    for (int k = 0; k < kNfft2; ++k) {
      const int m = k < kNfft2 / 2 ? k : k - kNfft2;
      float v = 0.0f;
      if (m >= -64 && m <= 447)
        v = 1.0f;
      else if (m >= 448 && m <= 511)
        v = (1.0f + std::cos(static_cast<float>(m - 448) * pi / 64.0f)) / 2.0f;
      else if (m >= -128 && m <= -65)
        v = (1.0f + std::cos(static_cast<float>(m + 65) * pi / 64.0f)) / 2.0f;
      window(k) = v;
    }
  }
};

downsample_state& state() {
  static downsample_state s;
  return s;
}

}  // namespace

void ft4_downsample(int newdata, float f0, baseband& cds) {
  downsample_state& st = state();
  if (newdata != 0) {
    float* x = reinterpret_cast<float*>(st.spectrum.data());
    for (int i = 1; i <= kNmax; ++i) x[i - 1] = ft4_mod1.dd4(i);
    four2a(x, kNfft1, 1, -1, 0);
  }
  const int k0 = nint(f0 / kDf);
  for (int k = 0; k < kNfft2; ++k) {
    const int m = k < kNfft2 / 2 ? k : k - kNfft2;
    const int bin = k0 + m;
    const cfloat c = (bin >= 0 && bin <= kNh1) ? st.spectrum[static_cast<std::size_t>(bin)]
                                               : cfloat(0.0f, 0.0f);
    st.work[static_cast<std::size_t>(k)] = c * (st.window(k) / static_cast<float>(kNfft2));
  }
  st.work[0] *= 1.9f;
  st.work[kNfft2 - 1] *= 1.9f;
  four2a(st.work.data(), kNfft2, 1, 1, 1);
  for (int k = 0; k < kNfft2; ++k) cds(k) = st.work[static_cast<std::size_t>(k)];
}

}  // namespace zv::ft4
