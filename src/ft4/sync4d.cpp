// FT4 sync metric: correlation of the baseband with the four sync groups,
// at every second baseband sample, summed in magnitude over the groups so
// that each group may carry its own phase.
#include <algorithm>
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

namespace {

// Correlation of group g (1..4) for the frame starting at i0, any start.
cfloat group_correlation(const cfloat* cd, int i0, const sync_references& csync2, int g) {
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
  return z;
}

float magnitude(const cfloat& z) {
  const cfloat w = (1.0f / 64.0f) * z;
  return std::sqrt(w.real() * w.real() + w.imag() * w.imag());
}

}  // namespace

// Four lanes of 32-bit floats: element-wise arithmetic, each lane rounded
// exactly as the scalar operation would be.
typedef float v4 __attribute__((vector_size(16)));

void sync4d_scan(const baseband& cd0, int i0_first, int step, int n, const sync_references& csync2,
                 float* sync) {
  const cfloat* cd = cd0.data();
  constexpr int kLanes = 4;
  int j0 = 0;
  for (; j0 + kLanes <= n; j0 += kLanes) {
    float acc[kLanes] = {0, 0, 0, 0};
    for (int g = 1; g <= 4; ++g) {
      const int ig0 = i0_first + j0 * step + (g - 1) * kGroupStep;
      if (ig0 >= 0 && ig0 + (kLanes - 1) * step <= kNdownLen - 2 * kNref) {
        // Four starts whose group lies whole in the baseband: independent
        // sums, each in the order of a single evaluation.
        v4 zr = {0, 0, 0, 0}, zi = {0, 0, 0, 0};
        const cfloat* a = cd + ig0;
        for (int k = 1; k <= kNref; ++k, a += 2) {
          const float br = csync2(k, g).real(), bi = csync2(k, g).imag();
          const v4 vbr = {br, br, br, br}, vbi = {bi, bi, bi, bi};
          const cfloat x0 = a[0], x1 = a[step], x2 = a[2 * step], x3 = a[3 * step];
          const v4 xr = {x0.real(), x1.real(), x2.real(), x3.real()};
          const v4 xi = {x0.imag(), x1.imag(), x2.imag(), x3.imag()};
          zr = zr + (xr * vbr + xi * vbi);
          zi = zi + (xi * vbr - xr * vbi);
        }
        for (int l = 0; l < kLanes; ++l) acc[l] += magnitude(cfloat(zr[l], zi[l]));
      } else {
        for (int l = 0; l < kLanes; ++l)
          acc[l] += magnitude(group_correlation(cd, i0_first + (j0 + l) * step, csync2, g));
      }
    }
    for (int l = 0; l < kLanes; ++l) sync[j0 + l] = acc[l];
  }
  for (; j0 < n; ++j0) sync4d(cd0, i0_first + j0 * step, csync2, sync[j0]);
}

void sync4d(const baseband& cd0, int i0, const sync_references& csync2, float& sync) {
  sync = 0.0f;
  for (int g = 1; g <= 4; ++g) sync += magnitude(group_correlation(cd0.data(), i0, csync2, g));
}

}  // namespace zv::ft4
