// Fine sync score of one trial frame start in a candidate's 200-Hz
// baseband: correlations with the Costas arrays and, on request, with the
// waveforms of known or expected message symbols.
#include <cmath>

#include "ft8/ft8_dsp.h"

namespace zv {

namespace {

// How the correlations are measured rotates with the outer pass, so that
// successive passes look at a candidate differently.  0: pass outside 1..9.
int pass_group(int ipass) {
  switch (ipass) {
    case 1: case 5: case 9: return 1;
    case 2: case 6: case 7: return 2;
    case 3: case 4: case 8: return 3;
    default: return 0;
  }
}

enum class measure { mag, power, l1 };

float apply(measure m, cfloat z) {
  switch (m) {
    case measure::mag: return std::abs(z);
    case measure::power: return z.real() * z.real() + z.imag() * z.imag();
    case measure::l1: return std::fabs(z.real()) + std::fabs(z.imag());
  }
  return 0.0f;
}

// Correlation of reference row s of table T (rows of 32 samples) with the
// 32 baseband samples from index b on.
template <typename Table>
cfloat correlate(const ft8_baseband& cd0, int b, const Table& T, int s,
                 const farray<cfloat, 1, 32>& ctwk, bool tweak) {
  float zr = 0.0f, zi = 0.0f;
  const cfloat* x = cd0.ptr(b);
  for (int j = 1; j <= 32; ++j) {
    cfloat r = T(s, j);
    if (tweak) {
      const cfloat t = ctwk(j);
      r = cfloat(r.real() * t.real() - r.imag() * t.imag(), r.real() * t.imag() + r.imag() * t.real());
    }
    const cfloat c = x[j - 1];
    // c * conj(r)
    zr += c.real() * r.real() + c.imag() * r.imag();
    zi += c.imag() * r.real() - c.real() * r.imag();
  }
  return cfloat(zr, zi);
}

// Sum of a list of correlations, each measured on its own (single form) or
// as the mean of neighbours, the last pair counted twice (pair form).
float sum_single(const cfloat* z, int n, measure m) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += apply(m, z[i]);
  return s;
}

float sum_pair(const cfloat* z, int n, measure m) {
  float s = 0.0f;
  for (int i = 0; i < n; ++i) {
    const cfloat w = (i < n - 1) ? 0.5f * (z[i] + z[i + 1]) : 0.5f * (z[n - 2] + z[n - 1]);
    s += apply(m, w);
  }
  return s;
}

}  // namespace

void sync8d(const ft8_baseband& cd0, int i0, const farray<cfloat, 1, 32>& ctwk, int itwk,
            float& syncd, int ipass, bool lpower, int nmsgref, bool lsdcq, bool lqsoref,
            bool lcqcand) {
  const ft8_mod1_t& m = ft8_mod1;
  const bool tweak = (itwk == 1);
  const int group = pass_group(ipass);
  cfloat z[58];

  syncd = 0.0f;

  // Costas arrays A, B, C.
  for (int arr = 0; arr < 3; ++arr) {
    for (int k = 1; k <= 7; ++k)
      z[k - 1] = correlate(cd0, i0 + 1152 * arr + 32 * (k - 1), m.csync, k, ctwk, tweak);
    if (group == 1) {
      syncd += sum_single(z, 7, lpower ? measure::power : measure::mag);
    } else if (group == 2) {
      syncd += sum_single(z, 7, measure::power);
    } else {
      syncd += sum_pair(z, 7, lpower ? measure::power : measure::l1);
    }
  }

  // The eight data symbols that a plain CQ message fixes.
  if (tweak && lcqcand && nmsgref == 1 && group != 0) {
    for (int s = 1; s <= 8; ++s)
      z[s - 1] = correlate(cd0, i0 + 224 + 32 * (s - 1), m.csynccq, s, ctwk, tweak);
    if (group == 1) syncd += sum_single(z, 8, measure::mag);
    if (group == 2) syncd += sum_single(z, 8, measure::power);
    if (group == 3) syncd += sum_pair(z, 8, measure::l1);
  }

  if (lpower || group == 0) return;

  const measure gm = group == 1 ? measure::mag : group == 2 ? measure::power : measure::l1;
  auto call_fields = [&](const farray2<cfloat, 1, 19, 1, 32>& T) {
    for (int s = 1; s <= 19; ++s) z[s - 1] = correlate(cd0, i0 + 224 + 32 * (s - 1), T, s, ctwk, tweak);
    syncd += (group == 2) ? sum_pair(z, 19, measure::power) : sum_single(z, 19, gm);
  };

  if (nmsgref == 2 || nmsgref == 3) {
    if (lqsoref) call_fields(m.csynce);
  } else if (nmsgref == 4) {
    // The earlier-decode references are rewritten by this section only.
    const int sec = ft8::this_section;
    if (!lsdcq) {
      call_fields(m.csyncsd(sec));
    } else {
      for (int s = 1; s <= 58; ++s) {
        const int sym = s <= 29 ? s + 6 : s + 13;
        z[s - 1] = correlate(cd0, i0 + 32 * sym, m.csyncsdcq(sec), s, ctwk, tweak);
      }
      syncd += sum_single(z, 58, gm);
    }
  }
}

}  // namespace zv
