/*
 * Keeps a running mean of decode time offsets by blending the old average with the offsets of the
 * current request. The more decodes there are, the more the new offsets weigh. FT4 blends a
 * ready-made sum, while FT8 first smooths the list with running medians and carries a countdown
 * between requests that selects one update by the plain mean.
 */
#include "host/avexdt.h"

#include <algorithm>
#include <array>

namespace zv {

float med3(float p, float q, float r) {
  // For (5, 2, 2) this returns 5, where the formula below would give 2.
  if (q == r && p != q) return p;
  return std::max(std::min(p, q), std::min(std::max(p, q), r));
}

namespace {
constexpr int kMaxOffsets = 200;  // FT8 reports kept per request

// The weighted blends shared by both modes for 2 to 6+ decodes.
float blend(float a, int n, float s) {
  switch (n) {
    case 2: return (s * 0.5f * 0.5f + a * 1.5f) * 0.5f;
    case 3: return (a * 1.35f + s * 0.65f / 3.0f) * 0.5f;
    case 4: return (a * 1.25f + s * 0.75f * 0.25f) * 0.5f;
    case 5: return (a * 1.1f + s * 0.9f / 5.0f) * 0.5f;
    default: return (s / static_cast<float>(n) + a) * 0.5f;
  }
}
}  // namespace

float avexdt_ft4(float a, int n, float s) {
  if (n <= 1) return a;
  return blend(a, n, s);
}

int update_avexdt_ft8(float& avexdt, avexdt_ft8_state& st, const float* x, int n, bool lforcedt,
                      float forcedt, long long ntimedelta, int ntoffset) {
  const int nft8decd = n;
  if (lforcedt) {
    // Later unforced requests with a small ntimedelta count this down to 2 and then 1, and at 1
    // the plain mean may apply.
    st.nintcount = 3;
    st.ntoffsetold = ntoffset;
    if (n == 0) {
      avexdt = forcedt;
      return nft8decd;
    }
  } else {
    if (ntimedelta > 199)
      st.nintcount = 2;
    else if (st.nintcount > 0)
      st.nintcount -= 1;
    st.ntoffsetold = ntoffset;
  }
  const float a = avexdt;
  if (n == 0) return nft8decd;
  if (n == 1) {
    avexdt = (a * 1.75f + x[0] * 0.25f) * 0.5f;
    return nft8decd;
  }
  if (n == 2) {
    avexdt = blend(a, 2, x[0] + x[1]);
    return nft8decd;
  }
  // Middle values of each three neighbours damp single outliers.
  std::array<float, kMaxOffsets> m{};
  n = std::min(n, kMaxOffsets);
  for (int i = 0; i < n - 2; ++i) m[static_cast<std::size_t>(i)] = med3(x[i], x[i + 1], x[i + 2]);
  // Only n - 2 medians exist, so the last one is repeated to keep n terms in the sum.
  m[static_cast<std::size_t>(n - 2)] = m[static_cast<std::size_t>(n - 3)];
  m[static_cast<std::size_t>(n - 1)] = m[static_cast<std::size_t>(n - 3)];
  float s = 0.0f;
  for (int i = 0; i < n; ++i) s += m[static_cast<std::size_t>(i)];
  avexdt = blend(a, n, s);
  if (n > 10 && st.nintcount == 1) avexdt = s / static_cast<float>(n);
  return nft8decd;
}

}  // namespace zv
