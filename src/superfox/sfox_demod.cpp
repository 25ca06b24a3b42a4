// SuperFox demodulator: power spectra of the 151 symbol slots, blanking of
// tones that carry interference, and the 127 data symbols normalised to
// their median.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "state/sfox_mod.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {

// Strongest tone of a column, the first of equal maxima.
int strongest(const float* col, int nq) {
  int best = 0;
  for (int i = 1; i < nq; ++i)
    if (col[i] > col[best]) best = i;
  return best;
}

void set_tone(sfox_s2& s2, int tone, int nslots) {
  for (int j = 0; j <= nslots; ++j) s2(tone, j) = 1.0f;
}

}  // namespace

void sfox_demod(const cfloat* crcvd, float f, float t, const int* isync, sfox_s2& s2,
                sfox_s3& s3) {
  const sfox_mod_t& m = sfox_mod;
  const int nq = m.nq, nsps = m.nsps, nds = m.nds;
  // A slot outside the buffer is never measured; its column stays zero
  // rather than holding whatever the caller's array held.
  s2.fill(0.0f);
  s3.fill(0.0f);

  const int i0 = nint(12000.0f * (t + 0.5f));
  const int b0 = nint(f / (12000.0f / static_cast<float>(nsps))) - nq / 2;
  std::vector<cfloat> c(static_cast<std::size_t>(nsps));
  for (int j = 1; j <= nds; ++j) {
    const int first = i0 + (j - 1) * nsps + 1;  // 1-based samples of the slot
    const int last = i0 + j * nsps;
    if (first < 1 || last > sfox::kNpts) continue;
    std::copy(crcvd + first - 1, crcvd + last, c.begin());
    four2a(c.data(), nsps, 1, -1, 1);
    for (int i = 0; i < nq; ++i) s2(i, j) = std::norm(c[static_cast<std::size_t>(b0 + i)]);
  }

  float base = 1.0f;
  pctile(s2.data(), nq * nds, 50, base);
  // An all-silent spectrum has no median to scale by.
  if (base > 0.0f)
    for (float& v : s2) v /= base;

  std::vector<int> hist1(static_cast<std::size_t>(nq), 0), hist2(static_cast<std::size_t>(nq), 0);
  for (int j = 0; j <= nds; ++j) ++hist1[static_cast<std::size_t>(strongest(&s2(0, j), nq))];
  hist1[0] = 0;
  for (int i = 0; i <= nq - 5; ++i)
    hist2[static_cast<std::size_t>(i)] = hist1[static_cast<std::size_t>(i)] + hist1[static_cast<std::size_t>(i + 1)] +
                                         hist1[static_cast<std::size_t>(i + 2)] + hist1[static_cast<std::size_t>(i + 3)];
  for (int i = 0; i < nq; ++i)
    if (hist1[static_cast<std::size_t>(i)] > 12) set_tone(s2, i, nds);
  const int i2 = static_cast<int>(std::max_element(hist2.begin(), hist2.end()) - hist2.begin());
  if (hist2[static_cast<std::size_t>(i2)] > 20) {
    const int from = std::min(std::max(i2 - 1, 0), nq - 8);
    for (int i = from; i < from + 8; ++i) set_tone(s2, i, nds);
  }

  int k = 0;
  for (int j = 1; j <= nds; ++j) {
    if (std::find(isync, isync + m.ns, j) != isync + m.ns) continue;
    ++k;
    for (int i = 0; i < nq; ++i) s3(i, k) = s2(i, j);
  }

  float base2 = 1.0f;
  pctile(s3.data(), nq * m.nn, 50, base2);
  if (base2 > 0.0f)
    for (float& v : s3) v /= base2;
}

}  // namespace zv
