// Subtraction of a decoded FT8 signal from dd8: the signal is rebuilt from
// its tones as a unit-amplitude waveform, its slowly varying complex
// amplitude is measured by demodulating the audio with that waveform and
// smoothing the product with a long low-pass window, and the rebuilt
// signal scaled by the measured amplitude is subtracted.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "dsp/dsp.h"
#include "ft8/ft8_dsp.h"
#include "ft8/ft8_waveform.h"
#include "ft8/section_audio.h"

namespace zv {

namespace {

constexpr int kNframe = 79 * 1920;  // 151,680 samples: 12.64 s
constexpr int kNfft = 153600;       // 0.078125 Hz per bin
constexpr int kNdd8 = ft8::kNdd8;

struct subtract_work {
  farray<cfloat, 1, kNframe> cref;  // reference waveform
  farray<cfloat, 1, kNfft> cfilt;   // demodulated, then filtered signal
};

struct kernel_ref {
  const cfloat* k;
  int A, B;
};

// Longer windows follow the amplitude less closely but average more noise
// away; strong signals and repeats get the short ones.
kernel_ref choose_kernel(bool lagcc, bool lrepeat, float snr) {
  const ft8_mod1_t& m = ft8_mod1;
  if (lagcc) {
    if (snr > 2.0f) return {m.cw3890x2.data(), 119, 118};
    if (snr > -8.0f) return {m.cw3920x2.data(), 119, 118};
    return {m.cw3700.data(), 105, 104};
  }
  if (lrepeat) return {m.cw1350w.data(), 121, 120};
  if (snr < 13.0f) return {m.cw4000x2.data(), 78, 77};
  if (snr < 23.0f) return {m.cw5500ft70.data(), 113, 112};
  return {m.cw1350w.data(), 121, 120};
}

}  // namespace

void subtractft8(const farray<int, 1, 79>& itone, float f0, float xdt, float snr, bool lrepeat) {
  ft8_mod1_t& m = ft8_mod1;

  // Signal sample i (1..151680) lies at dd8(nstart + i - 1).  A start so
  // far off that no sample overlaps dd8 (or not a number) changes nothing.
  const float vstart = 12000.0f * xdt + 1.0f;
  if (!(vstart > static_cast<float>(1 - kNframe) && vstart < static_cast<float>(kNdd8 + 1))) return;
  const int nstart = static_cast<int>(vstart);
  const int ilo = std::max(1, 1 - nstart + 1);          // first i inside dd8
  const int ihi = std::min(kNframe, kNdd8 - nstart + 1);  // last i inside dd8
  if (ilo > ihi) return;

  // A neighbour's signal is left to the meeting point (section_audio.h).
  if (ft8::section_audio_defer_subtraction(itone, f0, xdt, snr, lrepeat)) return;
  ft8::section_audio_note_subtraction(itone, f0);

  subtract_work& w = ft8::per_thread<subtract_work>();
  gen_ft8cwave(itone.span(), 79, 1920, f0, w.cref.span(), kNframe);

  // Demodulate: the signal's complex amplitude (halved) near 0 Hz.  The
  // loops work on the real and imaginary floats of each value directly,
  // so that they vectorise.
  // With k = i - 1: cf[2k], cf[2k+1] are cfilt(i), cr[2k], cr[2k+1]
  // cref(i), and dd[k + d0] is dd8(nstart + i - 1).
  float* cf = reinterpret_cast<float*>(w.cfilt.data());
  const float* cr = reinterpret_cast<const float*>(w.cref.data());
  const int k0 = ilo - 1, k1 = ihi;  // k0 <= k < k1 lie inside dd8
  const int d0 = nstart - 1;
  std::fill(cf, cf + 2 * k0, 0.0f);
  std::fill(cf + 2 * k1, cf + 2 * kNfft, 0.0f);
  {
    std::shared_lock lock(m.dd8_guard);
    const float* dd = ft8::section_audio_read();
    for (int k = k0; k < k1; ++k) {
      cf[2 * k] = dd[k + d0] * cr[2 * k];
      cf[2 * k + 1] = -dd[k + d0] * cr[2 * k + 1];
    }
  }
  four2a(w.cfilt.data(), kNfft, 1, -1, 1);

  const kernel_ref kr = choose_kernel(m.lagcc, lrepeat, snr);
  ft8::apply_kernel(w.cfilt.data(), kNfft, kr.k, kr.A, kr.B);
  four2a(w.cfilt.data(), kNfft, 1, 1, 1);

  // Near the ends part of the window covers no signal: undo that loss.
  for (int k = 0; k <= 2000; ++k) {
    const float e = m.ec4000(k);
    cf[2 * k] *= e;  // cfilt(1 + k)
    cf[2 * k + 1] *= e;
    cf[2 * (kNframe - 1 - k)] *= e;  // cfilt(kNframe - k)
    cf[2 * (kNframe - 1 - k) + 1] *= e;
  }

  // Remodulate and subtract as one indivisible update of the audio; only
  // the real part of the remodulated amplitude is formed, the only part
  // used.
  ft8::section_audio_change change;
  float* dd = change.audio;
  if (change.removed == nullptr) {
    for (int k = k0; k < k1; ++k)
      dd[k + d0] -= 2.0f * (cf[2 * k] * cr[2 * k] - cf[2 * k + 1] * cr[2 * k + 1]);
  } else {
    float* removed = change.removed;
    for (int k = k0; k < k1; ++k) {
      const float v = 2.0f * (cf[2 * k] * cr[2 * k] - cf[2 * k + 1] * cr[2 * k + 1]);
      dd[k + d0] -= v;
      removed[k + d0] += v;
    }
  }
}

}  // namespace zv
