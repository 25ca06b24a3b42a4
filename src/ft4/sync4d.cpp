// FT4 sync metric: correlation of the baseband with the four sync groups,
// at every second baseband sample, summed in magnitude over the groups so
// that each group may carry its own phase.
#include <cmath>

#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"

namespace zv::ft4 {

namespace {

constexpr int kNref = 64;       // reference samples per group (16 per symbol)
constexpr int kGroupStep = 33 * kNss;  // 1056 baseband samples between groups

struct sync_refs {
  farray2<cfloat, 1, kNref, 1, 4> csync;  // column g: group g
  sync_refs() {
    const float twopi = 6.2831855f;
    const float pi = twopi / 2.0f;
    for (int g = 1; g <= 4; ++g) {
      float phi = 0.0f;
      for (int k = 1; k <= kNref; ++k) {
        csync(k, g) = cfloat(std::cos(phi), std::sin(phi));
        const int s = (k + 15) / 16;  // symbol of sample k
        const float dphi = pi * static_cast<float>(sync_tone(g - 1, s - 1)) / 8.0f;
        phi = std::fmod(phi + dphi, twopi);
      }
    }
  }
};

const sync_refs& refs() {
  static const sync_refs r;
  return r;
}

}  // namespace

void sync4d(const baseband& cd0, int i0, const tweak& ctwk, int itwk, float& sync) {
  const sync_refs& r = refs();
  const float fac = 1.0f / 64.0f;
  sync = 0.0f;
  for (int g = 1; g <= 4; ++g) {
    farray<cfloat, 1, kNref> csync2;
    for (int k = 1; k <= kNref; ++k) csync2(k) = itwk == 1 ? r.csync(k, g) * ctwk(k) : r.csync(k, g);
    const int ig = i0 + (g - 1) * kGroupStep;
    cfloat z(0.0f, 0.0f);
    if (ig >= 0 && ig <= kNdownLen - 2 * kNref) {
      for (int k = 1; k <= kNref; ++k) z += cd0(ig + 2 * (k - 1)) * std::conj(csync2(k));
    } else if (g == 1 && i0 >= -93 && i0 <= -1) {
      // A frame that starts early: the tail of the first group.
      const int n = (i0 + 127) / 2;
      for (int m = 0; m <= n; ++m) z += cd0(2 * m) * std::conj(csync2(kNref - n + m));
    } else if (g == 4 && ig >= kNdownLen - 2 * kNref + 1 && ig <= kNdownLen - 34) {
      // A frame that runs past the end: the head of the last group.
      const int q = (kNdownLen - ig) / 2;
      for (int k = 1; k <= q; ++k) z += cd0(ig + 2 * (k - 1)) * std::conj(csync2(k));
    }
    sync += std::abs(fac * z);
  }
}

}  // namespace zv::ft4
