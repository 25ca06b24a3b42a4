// Half-symbol spectrograms of the period and their reference spectrum.
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/dsp.h"
#include "jt65/spectra.h"
#include "jt65/variant_scale.h"
#include "state/jt65_mod5.h"
#include "state/jt65_mod6.h"

namespace zv::jt65 {
namespace {

constexpr int kNfft = 8192;
constexpr int kNbins = spectrogram::nbins;
constexpr float kLevelFloor = 0.0001f;  // reference of a silent bin

// The analysis window, made once, and the power spectrogram of the
// passes that search another variant (made on first need, then reused).
struct symspec65_state_t {
  bool first = true;
  farray<float, 1, kNfft> w;
  std::unique_ptr<spectrogram> power;
};
symspec65_state_t symspec65_state;

float level(const cfloat& x, int nfdistort) {
  switch (nfdistort) {
    case 1: return x.real() * x.real() + x.imag() * x.imag();
    case 2: return std::abs(x);
    case 3: return std::abs(x.real()) + std::abs(x.imag());
    default: return 0.0f;
  }
}

// Per-bin 28th percentile over time, then the 28th percentile over 33
// neighbouring bins, times 4.
void reference(const spectrogram& s, farray<float, 1, kNbins>& ref) {
  farray<float, 1, kNbins> stmp;
  for (int i = 1; i <= kNbins; ++i) pctile(s.bin(i), spectrogram::nsteps, 28, stmp(i));
  for (int i = 17; i <= 3396; ++i) pctile(stmp.ptr(i - 16), 33, 28, ref(i));
  for (int i = 1; i <= 16; ++i) ref(i) = ref(17);
  for (int i = 3397; i <= kNbins; ++i) ref(i) = ref(3396);
  for (float& r : ref) r *= 4.0f;
}

}  // namespace

void symspec65(spectrogram& ss, spectrogram& ss22, int nfdistort) {
  ss = spectrogram();
  ss22 = spectrogram();
  auto& st = symspec65_state;
  if (st.first) {
    const float pi = 3.14159265358979f;
    for (int i = 1; i <= kNfft; ++i) st.w(i) = std::sin(static_cast<float>(i) * pi / kNfft);
    st.first = false;
  }
  // filbig whitens the whole-period transform by the square root of ref.
  // Only a power reference cancels the audio level there (a magnitude
  // reference leaves the sync figure, and every threshold and SNR built on
  // it, proportional to the level), so ref comes from |X|^2 whatever the
  // variant, put on the variant's own scale at the calibration level
  // (variant_scale.h), while ss is normalised by the reference of its own
  // variant.
  spectrogram* power = nullptr;  // |X|^2 of ss's steps, other variants
  if (nfdistort != 1) {
    if (!st.power) st.power = std::make_unique<spectrogram>();
    power = st.power.get();
  }
  const auto& dd = jt65_mod6.dd;
  std::vector<cfloat> x1(kNfft / 2 + 1), x2(kNfft / 2 + 1);
  float* r1 = reinterpret_cast<float*>(x1.data());
  float* r2 = reinterpret_cast<float*>(x2.data());
  for (int j = 1; j <= spectrogram::nsteps; ++j) {
    const int ist = static_cast<int>((j - 1) * 2229.1156462585036);
    for (int k = 1; k <= kNfft; ++k) r1[k - 1] = 0.001f * st.w(k) * dd(ist + k);
    if (ist > 1114) {
      for (int k = 1; k <= kNfft; ++k) r2[k - 1] = 0.001f * st.w(k) * dd(ist - 1115 + k);
    } else {
      std::fill(r2, r2 + kNfft + 2, 0.0f);
    }
    four2a(r1, kNfft, 1, -1, 0);
    four2a(r2, kNfft, 1, -1, 0);
    for (int i = 1; i <= kNbins; ++i) {
      const cfloat& b1 = x1[static_cast<std::size_t>(i)];
      ss(j, i) = level(b1, nfdistort);
      ss22(j, i) = level(x2[static_cast<std::size_t>(i)], nfdistort);
      if (power) (*power)(j, i) = level(b1, 1);
    }
  }
  auto& ref = jt65_mod5.ref;
  farray<float, 1, kNbins> ss_ref;
  reference(ss, ss_ref);
  if (power) {
    reference(*power, ref);
    const float scale = reference_scale(nfdistort);
    for (float& r : ref) r /= scale;
  } else {
    ref = ss_ref;
  }
  farray<float, 1, kNbins> r22;
  reference(ss22, r22);
  // A bin silent for most of the period has no reference level: it is
  // measured against the same floor the whitening in filbig gives it.
  const auto floored = [](float r) { return r <= 0.0f ? kLevelFloor : r; };
  for (int i = 1; i <= kNbins; ++i) {
    float* a = ss.bin(i);
    float* b = ss22.bin(i);
    const float ra = floored(ss_ref(i)), rb = floored(r22(i));
    for (int j = 0; j < spectrogram::nsteps; ++j) {
      a[j] /= ra;
      b[j] /= rb;
    }
  }
}

}  // namespace zv::jt65
