// Removal of the ordinary FT8 signals of the period before the SuperFox
// decoder looks at it: one search pass over 500..2500 Hz, plain belief
// propagation, and subtraction of every signal that decodes.
#include <algorithm>
#include <cmath>
#include <memory>

#include "codec/packjt77.h"
#include "dsp/dsp.h"
#include "dsp/ft8_tones.h"
#include "fec/fec.h"
#include "state/ft8_mod1.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {

// Tweak vector of a frequency offset delta [Hz] at 200 samples/s.
void make_ctwk(float delta, farray<cfloat, 1, 32>& ctwk) {
  const float twopi = 6.2831855f;
  float phi = 0.0f;
  ctwk(1) = cfloat(1.0f, 0.0f);
  for (int n = 2; n <= 32; ++n) {
    // fmod keeps the phase within one turn, so cos and sin get small arguments; the sign of delta
    // survives. At 2.5 Hz each sample advances the phase by about 0.0785 rad.
    phi = std::fmod(phi + (twopi * delta) * 0.005f, twopi);
    ctwk(n) = cfloat(std::cos(phi), std::sin(phi));
  }
}

// Start (in from..to) with the largest plain sync; the first wins ties
// and nothing below the running maximum 0 is taken.
int best_start(const sfox_baseband& cd0, int from, int to, int dflt, const farray<cfloat, 1, 32>& ctwk) {
  float smax = 0.0f;
  int best = dflt;
  for (int i = from; i <= to; ++i) {
    float s = 0.0f;
    sync8d_w(cd0, i, ctwk, 0, s);
    if (s > smax) {
      smax = s;
      best = i;
    }
  }
  return best;
}

}  // namespace

// Each candidate is refined in time, then frequency, then time again, and must pass every later
// test before its waveform is subtracted; a failed test moves on to the next candidate.
void sfox_remove_ft8() {
  using ft8::graymap;
  using ft8::icos7;
  auto candidate = std::make_unique<sfox_candidates>();
  int ncand = 0;
  sync8_w(500, 2500, 1.5f, 750, 100, *candidate, ncand);
  if (ncand <= 0) return;

  auto cd0 = std::make_unique<sfox_baseband>();
  farray<cfloat, 1, 32> ctwk;
  ctwk.fill(cfloat(1.0f, 0.0f));
  int newdat = 1;
  for (int ic = 1; ic <= ncand; ++ic) {
    float f1 = (*candidate)(1, ic);
    const float xdt = (*candidate)(2, ic);
    ft8_downsample_w(newdat, f1, *cd0);

    // Baseband index at 200 samples/s: xdt = 0 gives 100, so starts 90 to 110 are tried, 50 ms
    // either way.
    const int i0 = nint((xdt + 0.5f) * 200.0f);
    int ibest = best_start(*cd0, i0 - 10, i0 + 10, i0, ctwk);

    float smax = 0.0f, delfbest = 0.0f;
    farray<cfloat, 1, 32> tw;
    // Eleven offsets from -2.5 to 2.5 Hz at the fixed start; if none has positive sync, the offset
    // stays 0.
    for (int k = -5; k <= 5; ++k) {
      const float delta = 0.5f * static_cast<float>(k);
      make_ctwk(delta, tw);
      float s = 0.0f;
      sync8d_w(*cd0, ibest, tw, 1, s);
      if (s > smax) {
        smax = s;
        delfbest = delta;
      }
    }
    f1 += delfbest;
    // Mixing down again at the corrected frequency puts the tones on FFT bin centres, so the last
    // time search can keep the unit tweak vector.
    ft8_downsample_w(newdat, f1, *cd0);
    ibest = best_start(*cd0, ibest - 4, ibest + 4, ibest, ctwk);
    const float dtp = static_cast<float>(ibest - 1) * 0.005f;

    // Symbol spectra: the first eight bins of each 32-sample symbol.
    farray2<cfloat, 0, 7, 1, 79> cs;
    farray2<float, 0, 7, 1, 79> s8;
    for (int k = 1; k <= 79; ++k) {
      const int p = ibest + 32 * (k - 1);
      cfloat csymb[32];
      // A symbol that would cross either end of 0..2811 is zeroed whole, not in part. Bins of a
      // 32-point FFT are 6.25 Hz apart, one per tone.
      for (int q = 0; q < 32; ++q) csymb[q] = (p >= 0 && p + 31 <= 2811) ? (*cd0)(p + q) : cfloat(0.0f, 0.0f);
      four2a(csymb, 32, 1, -1, 1);
      for (int t = 0; t <= 7; ++t) {
        cs(t, k) = csymb[t] / 1000.0f;
        s8(t, k) = std::abs(csymb[t]);
      }
    }

    int ncostas = 0;
    for (int a = 0; a < 3; ++a)
      for (int n = 0; n <= 6; ++n) {
        // The sync blocks start at symbols 1, 37 and 73; at least 7 of their 21 tones must match.
        const int sym = 1 + 36 * a + n;
        int tbest = 0;
        for (int t = 1; t <= 7; ++t)
          if (s8(t, sym) > s8(tbest, sym)) tbest = t;
        if (tbest == icos7[n]) ++ncostas;
      }
    if (ncostas <= 6) continue;

    float bmeta[174];
    for (int h = 1; h <= 2; ++h)
      for (int k = 1; k <= 29; ++k) {
        // Data symbols lie between the sync blocks: 8..36 for h = 1 and 44..72 for h = 2.
        const int ks = h == 1 ? k + 7 : k + 43;
        float s2[8];
        for (int v = 0; v <= 7; ++v) s2[v] = std::abs(cs(graymap[v], ks));
        const int i32 = 1 + 3 * (k - 1) + 87 * (h - 1);
        for (int b = 0; b <= 2; ++b) {
          float one = -1.0f, zero = -1.0f;  // magnitudes are never negative
          for (int v = 0; v <= 7; ++v) {
            // Bit b counts from the most significant: v = 5 (binary 101) competes for one at b = 0
            // and 2, and for zero at b = 1. A positive metric therefore favours a 1.
            if ((v >> (2 - b)) & 1) {
              one = std::max(one, s2[v]);
            } else {
              zero = std::max(zero, s2[v]);
            }
          }
          bmeta[i32 + b - 1] = one - zero;
        }
      }
    normalizebmet(bmeta, 174);
    float llr[174];
    for (int i = 0; i < 174; ++i) llr[i] = 2.83f * bmeta[i];
    // An all-silent candidate has no metric to decode.
    if (!std::all_of(llr, llr + 174, [](float v) { return std::isfinite(v); })) continue;

    std::int8_t apmask[174] = {};
    std::int8_t message91[91], cw[174];
    int maxosd = -1, ntype = 0, nharderror = -1;
    float dmin = 0.0f;
    decode174_91(llr, 91, maxosd, 2, apmask, message91, cw, ntype, nharderror, dmin);
    if (nharderror < 0) continue;
    // The all-zero word satisfies every parity check of a linear code, so it has to be rejected
    // explicitly.
    if (std::all_of(cw, cw + 174, [](std::int8_t b) { return b == 0; })) continue;

    fstr<77> c77;
    for (int i = 1; i <= 77; ++i) c77(i) = static_cast<char>('0' + message91[i - 1]);
    const int n3 = 4 * message91[71] + 2 * message91[72] + message91[73];
    const int i3 = 4 * message91[74] + 2 * message91[75] + message91[76];
    // Both type fields span 0..7; this drops i3 of 6 or 7 and, under i3 = 0, n3 of 2 or 7.
    if (i3 > 5 || (i3 == 0 && (n3 > 6 || n3 == 2))) continue;
    fstr<37> msg37;
    bool ok = false;
    unpack77(c77, 1, msg37, ok, 1, static_cast<int>(f1));
    if (!ok) continue;

    int itone[79];
    // Tones come from the decoded codeword, not the strongest bins, so symbols received wrongly
    // are still subtracted at their proper tone.
    ft8_tones_from_codeword(cw, itone);
    subtractft8_w(itone, f1, dtp, true);
  }
}

}  // namespace zv
