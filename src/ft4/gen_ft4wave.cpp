// FT4 waveform: Gaussian frequency-shift keying with a modulation index of
// 1, continuous phase, and ends that rise and fall over one symbol so that
// the transmission does not splatter.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "ft4/ft4_dsp.h"

namespace zv::ft4 {

namespace {

constexpr int kMaxPulse = 6912;
constexpr int kMaxWave = 250000;
constexpr float kTwopi = 6.2831855f;

// Values fixed by the first call: its nsps and fsample hold for the process.
struct wave_state {
  bool built = false;
  float hmod = 1.0f;
  float dt = 0.0f;
  farray<float, 1, kMaxPulse> pulse;
  std::vector<float> dphi = std::vector<float>(kMaxWave);  // indices 0..249,999
};

wave_state& state() {
  static wave_state s;
  return s;
}

}  // namespace

void gen_ft4wave(const int* itone_, int nsym, int nsps, float fsample, float f0, cfloat* cwave_,
                 float* wave_, int icmplx, int nwave) {
  // Outside these limits the pulse or the phase table would be overrun.
  if (nsym < 1 || nsps < 1 || 3 * nsps > kMaxPulse || nwave > kMaxWave || nwave < (nsym + 2) * nsps)
    return;
  wave_state& st = state();
  if (!st.built) {
    st.dt = 1.0f / fsample;
    for (int i = 1; i <= 3 * nsps; ++i) {
      const float tt = (static_cast<float>(i) - 1.5f * static_cast<float>(nsps)) / static_cast<float>(nsps);
      st.pulse(i) = gfsk_pulse(1.0f, tt);
    }
    st.built = true;
  }
  fspan<const int> itone(itone_, 1, nsym);
  fspan<cfloat> cwave(cwave_, 1, nwave);
  fspan<float> wave(wave_, 1, nwave);
  std::vector<float>& dphi = st.dphi;

  // Only the first nwave increments are ever read.
  std::fill(dphi.begin(), dphi.begin() + nwave, 0.0f);
  const float dphi_peak = kTwopi * st.hmod / static_cast<float>(nsps);
  for (int j = 1; j <= nsym; ++j) {
    const int ib = (j - 1) * nsps;
    for (int i = 1; i <= 3 * nsps; ++i)
      dphi[static_cast<std::size_t>(ib + i - 1)] += dphi_peak * st.pulse(i) * static_cast<float>(itone(j));
  }
  const float dcarrier = kTwopi * f0 * st.dt;
  for (int k = 0; k < nwave; ++k) dphi[static_cast<std::size_t>(k)] += dcarrier;

  float phi = 0.0f;
  for (int k = 1; k <= nwave; ++k) {
    if (icmplx == 1)
      cwave(k) = cfloat(std::cos(phi), std::sin(phi));
    else
      wave(k) = std::sin(phi);
    phi = std::fmod(phi + dphi[static_cast<std::size_t>(k - 1)], kTwopi);
  }
  if (icmplx == 1 && wave_ != nullptr)
    for (int k = 1; k <= nwave; ++k) wave(k) = 0.0f;

  const int k1 = (nsym + 1) * nsps + 1;
  for (int i = 0; i < nsps; ++i) {
    const float x = kTwopi * static_cast<float>(i) / (2.0f * static_cast<float>(nsps));
    const float rise = (1.0f - std::cos(x)) / 2.0f;
    const float fall = (1.0f + std::cos(x)) / 2.0f;
    if (icmplx == 1) {
      cwave(i + 1) *= rise;
      cwave(k1 + i) *= fall;
    } else {
      wave(i + 1) *= rise;
      wave(k1 + i) *= fall;
    }
  }
}

}  // namespace zv::ft4
