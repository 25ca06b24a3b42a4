// Frequency-offset and drift search of a candidate's slow baseband.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "jt65/candidate_chain.h"
#include "state/jt65_mod4.h"
#include "support/fmath.h"

namespace zv::jt65 {
namespace {

constexpr int kMaxSamp = 90000;
constexpr int kMaxPos = 3000;  // sync-power positions

// The running sum of the frequency-corrected baseband for the last
// (a(1), a(2)) seen; valid only for the baseband being searched.
struct fchisq65_state_t {
  bool valid = false;
  float a1 = 0, a2 = 0;
  std::vector<cfloat> csx = std::vector<cfloat>(kMaxSamp + 1);
  std::vector<float> ss = std::vector<float>(kMaxPos);  // the search calls fchisq65 many times
};
fchisq65_state_t fchisq65_state;

// The sync figure is put on the scale the driver's thresholds are set on:
// in the magnitude passes at noise rms 100 (16-bit units), where most
// decodes are made, a signal at -20 dB in 2500 Hz gives 0.00015 * syncpk
// / 1.732 near 0.017, the value that reports -20 dB.  The chain's own
// constants leave it far smaller: the slow baseband's filter passes 0.0297
// of c4a's amplitude (its 15 taps sum to that) while the (1378.125/rate)^2
// factor below assumes equal amplitudes, and the whitening reference
// carries the energy of symspec65's 8192-point window.  symspec65 puts
// every pass's whitening on its own variant's scale at rms 100
// (variant_scale.h), so one factor serves every pass and its gates: the
// power passes' figure is about 3.3 times (5 dB) lower than the magnitude
// passes' for the same signal, as their thresholds expect, and the driver
// corrects that in the SNR it reports.
constexpr float kSyncScale = 1.44e6f;

// A coordinate step keeps going while the figure improves or stays level;
// ten steps (20 Hz at first) go far beyond any real offset or drift.
constexpr int kMaxSteps = 10;

}  // namespace

void ccf2(const float* ss, int nss, float& ccfpk, float& xlag, int& lag) {
  const auto& prc = jt65_mod4.prc;
  farray<float, -76, 382> ccf;
  ccfpk = 0.0f;
  lag = 0;
  for (int l = -76; l <= 382; ++l) {
    float s = 0.0f;
    for (int k = 1; k <= 126; ++k) {
      const int p = l + 1 + 16 * (k - 1);
      if (p <= 0 || p >= nss - 7) continue;
      s += prc(k) ? ss[p - 1] : -ss[p - 1];
    }
    ccf(l) = s;
    if (s > ccfpk) {
      ccfpk = s;
      lag = l;
    }
  }
  xlag = static_cast<float>(lag);
  if (lag >= -75 && lag <= 381) {
    float dx = 0.0f;
    peakup(ccf(lag - 1), ccf(lag), ccf(lag + 1), dx);
    xlag = static_cast<float>(lag) + dx;
  }
}

void fchisq65_reset() { fchisq65_state.valid = false; }

float fchisq65(const cfloat* cbase, int nsamp, float rate, const float* a, float& syncpk,
               float& dtpk) {
  auto& st = fchisq65_state;
  nsamp = std::min(nsamp, kMaxSamp);
  const int m = nint(rate / 2.6916504f);
  const int npos = std::min(16 * nsamp / m, kMaxPos);
  if (!st.valid || a[0] != st.a1 || a[1] != st.a2) {
    st.a1 = a[0];
    st.a2 = a[1];
    st.valid = true;
    auto& csx = st.csx;
    csx[0] = cfloat(0.0f, 0.0f);
    cfloat w(1.0f, 0.0f), step(1.0f, 0.0f);
    const float twopi = 6.28318530718f;
    for (int i = 1; i <= nsamp; ++i) {
      if ((i - 1) % 100 == 0) {
        const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(nsamp)) /
                        static_cast<float>(nsamp);
        const float dphi = twopi / rate * (a[0] + a[1] * x);
        step = cfloat(std::cos(dphi), std::sin(dphi));
      }
      w *= step;
      csx[static_cast<std::size_t>(i)] = csx[static_cast<std::size_t>(i - 1)] + cbase[i - 1] * w;
    }
  }
  std::vector<float>& ss = st.ss;
  for (int i = 1; i <= npos; ++i) {
    const int j = (i - 1) * m / 16;
    float v = 0.0f;
    if (j + m <= nsamp) {
      const cfloat d = st.csx[static_cast<std::size_t>(j + m)] - st.csx[static_cast<std::size_t>(j)];
      v = 0.0001f * (std::abs(d.real()) + std::abs(d.imag()));
    }
    ss[static_cast<std::size_t>(i - 1)] = v;
  }
  syncpk = 0.0f;
  float ccfpk = 0.0f, xlag = 0.0f;
  int lag = 0;
  ccf2(ss.data(), npos, ccfpk, xlag, lag);
  if (ccfpk > syncpk) {
    syncpk = ccfpk;
    dtpk = 0.023219954f * xlag;
  }
  float s0 = 0.0f, s1 = 0.0f;
  for (int k = 1; k <= 126; ++k) {
    const int p = lag + 1 + 16 * (k - 1);
    if (p <= 0 || p >= npos - 7) continue;
    const float v = ss[static_cast<std::size_t>(p - 1)];
    (jt65_mod4.prc(k) ? s1 : s0) += v * v;
  }
  if (s1 - s0 > 0.0f) syncpk = s1 - s0;
  return -ccfpk;
}

void afc65b(const cfloat* cbase, int nsamp, float rate, float* a, float& syncpk, float& dtpk) {
  fchisq65_reset();
  a[0] = a[1] = 0.0f;
  const float deltaa[2] = {2.0f, 2.0f};
  float f0 = 1000000.0f;
  float spk = 0.0f;
  dtpk = 0.0f;
  auto chisq = [&]() { return fchisq65(cbase, nsamp, rate, a, spk, dtpk); };
  for (int iter = 1; iter <= 4; ++iter) {
    for (int j = 0; j < 2; ++j) {
      float c1 = chisq();
      float d = deltaa[j] / static_cast<float>(iter);
      a[j] += d;
      float c2 = chisq();
      for (int n = 0; c2 == c1 && n < kMaxSteps; ++n) {
        a[j] += d;
        c2 = chisq();
      }
      if (c2 > c1) {
        a[j] -= d;
        d = -d;
        std::swap(c1, c2);
      }
      float c3 = c2;
      for (int n = 0; n < kMaxSteps; ++n) {
        a[j] += d;
        c3 = chisq();
        if (c3 == c2) continue;
        if (c3 < c2) {
          c1 = c2;
          c2 = c3;
          continue;
        }
        break;  // worse, or not comparable
      }
      // A level figure leaves no parabola: stay on the best point found.
      // With the last step level alone (c3 = c2) the vertex lies half a
      // step back; with all three level there is none.
      float shift = d;
      if (c3 != c2)
        shift = d * (1.0f / ((c1 - c2) / (c3 - c2) + 1.0f) + 0.5f);
      else if (c1 != c2)
        shift = 0.5f * d;
      a[j] -= std::isfinite(shift) ? shift : d;
    }
    const float f = chisq();
    // A zero measure before leaves no ratio: only a rise ends the search.
    if (f0 != 0.0f ? f / f0 > 0.9999f : f > 0.0f) break;
    f0 = f;
  }
  const float scale = 1378.125f / rate;
  syncpk = kSyncScale * 10000.0f * spk * scale * scale;
}

}  // namespace zv::jt65
