// FT4 signal subtraction: the audio is mixed down with the conjugate of a
// unit reference of the decoded tones, the product is low-pass filtered to
// follow the signal's slowly changing complex amplitude, and the reference
// scaled by that amplitude is subtracted.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"
#include "state/ft4_mod1.h"

namespace zv::ft4 {

namespace {

constexpr int kN = kNmax;       // 73,728
constexpr int kM = kNwaveSub;   // 60,480
constexpr int kNfilt = 1400;    // kernel taps -700..700

// One work area for the large arrays, allocated once.
struct subtract_heap {
  std::vector<cfloat> crefwave = std::vector<cfloat>(kM);
  std::vector<cfloat> cwork = std::vector<cfloat>(kN);
  std::vector<cfloat> clowpass = std::vector<cfloat>(kN);  // kernel transform / N

  subtract_heap() {
    const float pi = 3.1415927f;
    farray<float, -kNfilt / 2, kNfilt / 2> w;
    float sum = 0.0f;
    for (int m = -kNfilt / 2; m <= kNfilt / 2; ++m) {
      const float c = std::cos(pi * static_cast<float>(m) / static_cast<float>(kNfilt));
      w(m) = c * c;
      sum += w(m);
    }
    // Tap m at element m - 1 (negative ones wrapped to the end): the
    // smoothed amplitude runs one sample ahead of the audio.
    std::fill(clowpass.begin(), clowpass.end(), cfloat(0.0f, 0.0f));
    for (int m = -kNfilt / 2; m <= kNfilt / 2; ++m)
      clowpass[static_cast<std::size_t>((m - 1 + kN) % kN)] = cfloat(w(m) / sum, 0.0f);
    four2a(clowpass.data(), kN, 1, -1, 1);
    for (cfloat& c : clowpass) c /= static_cast<float>(kN);
  }
};

subtract_heap& heap() {
  static subtract_heap h;
  return h;
}

}  // namespace

void subtractft4(const tones& itone, float f0, float tstart) {
  subtract_heap& h = heap();
  auto& dd4 = ft4_mod1.dd4;
  gen_ft4wave(itone.data(), kNsym, kNsps, 12000.0f, f0, h.crefwave.data(), nullptr, 1, kM);

  // Reference sample i lies at dd4(nstart + i - 1), one symbol before symbol 1.
  const float vstart = tstart * 12000.0f + 1.0f - static_cast<float>(kNsps);
  if (!(vstart > static_cast<float>(1 - kM) && vstart < static_cast<float>(kN + 1))) return;
  const int nstart = static_cast<int>(vstart);
  const int ilo = std::max(1, 2 - nstart);
  const int ihi = std::min(kM, kN - nstart + 1);

  std::fill(h.cwork.begin(), h.cwork.end(), cfloat(0.0f, 0.0f));
  for (int i = ilo; i <= ihi; ++i)
    h.cwork[static_cast<std::size_t>(i - 1)] =
        dd4(nstart - 1 + i) * std::conj(h.crefwave[static_cast<std::size_t>(i - 1)]);
  four2a(h.cwork.data(), kN, 1, -1, 1);
  for (int i = 0; i < kN; ++i) h.cwork[static_cast<std::size_t>(i)] *= h.clowpass[static_cast<std::size_t>(i)];
  four2a(h.cwork.data(), kN, 1, 1, 1);

  for (int i = ilo; i <= ihi; ++i) {
    const cfloat a = h.cwork[static_cast<std::size_t>(i - 1)] * h.crefwave[static_cast<std::size_t>(i - 1)];
    dd4(nstart - 1 + i) -= 2.0f * a.real();
  }
}

}  // namespace zv::ft4
