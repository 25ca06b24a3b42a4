// Subtraction of a decoded JT9 or JT10 signal: the transmitted tones are
// rebuilt, a phase-continuous unit reference mixes the audio down, a
// 1601-tap low-pass estimates the signal's slowly varying amplitude, and
// the reconstruction is taken from the audio.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

constexpr int kNfft = 588000;

// The spectrum of the normalised 1601-tap window, the same for all three
// subtractions; made once, on whichever thread first needs it (a local
// static's initialisation is safe across the JT9 section and the main
// thread).
const std::vector<cfloat>& window_spectrum() {
  static const std::vector<cfloat> cw = [] {
    std::vector<cfloat> w(kNfft, cfloat(0.0f, 0.0f));
    float sum = 0.0f;
    for (int i = -800; i <= 800; ++i) sum += std::cos(static_cast<float>(i) * 3.1415927f / 1600.0f);
    // Centred on element 0 and wrapped, so the filter has no delay.
    for (int i = -800; i <= 800; ++i) {
      const float v = std::cos(static_cast<float>(i) * 3.1415927f / 1600.0f) / sum;
      w[static_cast<std::size_t>(i >= 0 ? i : kNfft + i)] = cfloat(v, 0.0f);
    }
    four2a(w.data(), kNfft, 1, -1, 1);
    return w;
  }();
  return cw;
}

// audio(1..naudio); frame sample k lies at audio sample kstart + k + offset.
void subtract(float* audio, long naudio, int offset, bool jt10,
              const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
              bool lgray) {
  int sym[kNdata];
  if (lgray)
    for (int m = 0; m < kNdata; ++m) sym[m] = isymgray[m];
  else
    gray_symbols(msgwords, sym);
  int itone[kNsym];
  channel_tones(sym, jt10, itone);

  // A time offset far outside the interval leaves no frame sample in it.
  if (!std::isfinite(dtsig) || std::abs(dtsig) > 100.0f) return;
  const long kstart = std::lround((dtsig + 1.0f) * 12000.0f) + offset;
  const float spacing = jt10 ? 6.9444447f : 1.7361112f;
  const float twopi = 6.2831855f;

  std::vector<cfloat> cref(kNframe + 1), cfilt(kNfft);
  float phi = 0.0f;
  for (int j = 1; j <= kNsym; ++j) {
    const float f = fsig + static_cast<float>(itone[j - 1]) * spacing -
                    0.5f * fdrift *
                        (6912.0f * static_cast<float>(j) + (dtsig + 1.0f) * 12000.0f + 1.0f -
                         326592.0f) /
                        653184.0f;
    const float dphi = twopi * f / 12000.0f;
    for (int k = kNsps * (j - 1) + 1; k <= kNsps * j; ++k) {
      cref[static_cast<std::size_t>(k)] = cfloat(std::cos(phi), std::sin(phi));
      phi = std::fmod(phi + dphi, twopi);
    }
  }
  for (int k = 1; k <= kNframe; ++k) {
    const long n = kstart + k;
    cfilt[static_cast<std::size_t>(k - 1)] =
        n >= 1 && n <= naudio ? audio[n - 1] * std::conj(cref[static_cast<std::size_t>(k)])
                              : cfloat(0.0f, 0.0f);
  }
  const std::vector<cfloat>& cw = window_spectrum();
  four2a(cfilt.data(), kNfft, 1, -1, 1);
  const float fac = 1.0f / static_cast<float>(kNfft);
  for (int i = 0; i < kNfft; ++i)
    cfilt[static_cast<std::size_t>(i)] *= fac * cw[static_cast<std::size_t>(i)];
  four2a(cfilt.data(), kNfft, 1, +1, 1);
  for (int k = 1; k <= kNframe; ++k) {
    const long n = kstart + k;
    if (n < 1 || n > naudio) continue;
    audio[n - 1] -= 2.0f * (cref[static_cast<std::size_t>(k)] * cfilt[static_cast<std::size_t>(k - 1)]).real();
  }
}

}  // namespace

void subtract9(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
               bool lgray) {
  subtract(jt9_mod1.dd9.data(), jt9_mod1.dd9.size(), 1, false, msgwords, fsig, fdrift,
           dtsig, isymgray, lgray);
}

void subtract9s(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
                bool lgray) {
  subtract(jt65_mod6.dd.data(), jt65_mod6.dd.size(), 0, false, msgwords, fsig, fdrift,
           dtsig, isymgray, lgray);
}

void subtract10(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
                bool lgray) {
  subtract(jt65_mod6.dd.data(), jt65_mod6.dd.size(), 0, true, msgwords, fsig, fdrift,
           dtsig, isymgray, lgray);
}

}  // namespace zv::jt9
