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

// z += a * conj(b), written out: the library product's checks for
// infinities cost more than the correlation itself.
inline void mac_conj(cfloat& z, const cfloat& a, const cfloat& b) {
  z = cfloat(z.real() + (a.real() * b.real() + a.imag() * b.imag()),
             z.imag() + (a.imag() * b.real() - a.real() * b.imag()));
}

inline cfloat mul(const cfloat& a, const cfloat& b) {
  return cfloat(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

}  // namespace

void sync4d_refs(const tweak& ctwk, int itwk, sync_references& csync2) {
  const sync_refs& r = refs();
  for (int g = 1; g <= 4; ++g)
    for (int k = 1; k <= kNref; ++k) csync2(k, g) = itwk == 1 ? mul(r.csync(k, g), ctwk(k)) : r.csync(k, g);
}

void sync4d(const baseband& cd0, int i0, const tweak& ctwk, int itwk, float& sync) {
  sync_references csync2;
  sync4d_refs(ctwk, itwk, csync2);
  sync4d(cd0, i0, csync2, sync);
}

void sync4d(const baseband& cd0, int i0, const sync_references& csync2, float& sync) {
  const float fac = 1.0f / 64.0f;
  sync = 0.0f;
  const cfloat* cd = cd0.data();  // sample n at cd[n]
  for (int g = 1; g <= 4; ++g) {
    const int ig = i0 + (g - 1) * kGroupStep;
    cfloat z(0.0f, 0.0f);
    if (ig >= 0 && ig <= kNdownLen - 2 * kNref) {
      for (int k = 1; k <= kNref; ++k) mac_conj(z, cd[ig + 2 * (k - 1)], csync2(k, g));
    } else if (g == 1 && i0 >= -93 && i0 <= -1) {
      // A frame that starts early: the tail of the first group.
      const int n = (i0 + 127) / 2;
      for (int m = 0; m <= n; ++m) mac_conj(z, cd[2 * m], csync2(kNref - n + m, g));
    } else if (g == 4 && ig >= kNdownLen - 2 * kNref + 1 && ig <= kNdownLen - 34) {
      // A frame that runs past the end: the head of the last group.
      const int q = (kNdownLen - ig) / 2;
      for (int k = 1; k <= q; ++k) mac_conj(z, cd[ig + 2 * (k - 1)], csync2(k, g));
    }
    const cfloat w = fac * z;
    sync += std::sqrt(w.real() * w.real() + w.imag() * w.imag());
  }
}

}  // namespace zv::ft4
