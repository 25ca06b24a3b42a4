// JT10 coarse search: spectra every half symbol kept for the process (so
// that a repeated decode can search again with other thresholds), sync
// strength from both sync tones, and the candidate lists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "jt9/jt9_frame.h"
#include "jt9/jt9_search.h"
#include "state/jt65_mod6.h"

namespace zv::jt9 {

namespace {

constexpr int kNfft = 27648;
constexpr long kNpad = 660096;

// Remembered between calls: the spectra and strengths of the last search.
struct sync10_state_t {
  std::vector<float> w;   // window, 1..27648
  std::vector<float> ss;  // ss(j, i), step j fastest, 184 x 11520
  farray<float, 1, kNbins10> ccfred{};
  float& s(int j, int i) {
    return ss[static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(kMaxSteps10) * (i - 1)];
  }
};
sync10_state_t sync10_state;

void first_call(sync10_state_t& st) {
  if (!st.w.empty()) return;
  st.w.resize(kNfft + 1);
  for (int k = 1; k <= kNfft; ++k)
    st.w[static_cast<std::size_t>(k)] = std::sin(6.2831855f * static_cast<float>(k + 2) / 55296.0f);
  st.ss.assign(static_cast<std::size_t>(kMaxSteps10) * kNbins10, 0.0f);
}

void new_spectra(sync10_state_t& st, int ia, int ib) {
  const float* dd = jt65_mod6.dd.data();
  const long ndd = jt65_mod6.dd.size();
  std::vector<float> x(kNfft + 2);
  for (int j = 1; j <= kMaxSteps10; ++j) {
    const long i0 = static_cast<long>(j - 1) * kNstep;
    for (int k = 1; k <= kNfft; ++k) {
      const long n = i0 + k;
      const float v = n <= ndd && n <= kNpad ? dd[n - 1] : 0.0f;
      x[static_cast<std::size_t>(k - 1)] = 0.1f * st.w[static_cast<std::size_t>(k)] * v;
    }
    four2a(x.data(), kNfft, 1, -1, 0);
    for (int i = ia; i <= ib; ++i) {
      const float re = x[static_cast<std::size_t>(2 * i)];
      const float im = x[static_cast<std::size_t>(2 * i + 1)];
      st.s(j, i) = 1.3081952e-9f * std::sqrt(re * re + im * im);
    }
  }
  float total = 0.0f;
  for (int i = ia; i <= ib; ++i)
    for (int j = 1; j <= kMaxSteps10; ++j) total += st.s(j, i);
  // A noise floor keeps the strength's denominator away from zero.
  const float floor = 0.025f * (total / static_cast<float>(std::max(ib - ia, 1))) / 184.0f;
  for (int i = 1; i <= ib; ++i)
    for (int j = 1; j <= kMaxSteps10; ++j) st.s(j, i) += floor;
}

}  // namespace

void sync10(int nhalfsym, int ia, int ib, int nqsobin, float thresh_general,
            float thresh_priority, int& ncand0, int newdat, farray<cand, 1, 5>& carxf,
            farray<cand, 1, 200>& ca) {
  carxf.fill(cand{});
  ca.fill(cand{});
  ncand0 = 0;
  ia = std::max(ia, 1);
  ib = std::min(ib, kNbins10);
  if (ia > ib) return;
  auto& st = sync10_state;
  first_call(st);
  if (newdat != 0) new_spectra(st, ia, ib);
  const int nsteps = std::clamp(nhalfsym, 0, kMaxSteps10);

  farray<float, 1, kNbins10> psum;
  psum.fill(0.0f);
  for (int i = ia; i <= ib; ++i)
    for (int j = 1; j <= kMaxSteps10; ++j) psum(i) += st.s(j, i);

  auto& ccfred = st.ccfred;
  for (int i = ia; i <= ib; ++i) {
    const bool both = i < ib - 16;
    float smax = 0.0f;
    for (int lag = -9; lag <= 18; ++lag) {
      float sum = 0.0f;
      for (int k = 1; k <= kNsync; ++k) {
        const int n = lag + ii2(k);
        if (n < 1 || n > nsteps) continue;
        if (kSyncTone0[static_cast<std::size_t>(k - 1)])
          sum += st.s(n, i);
        else if (both)
          sum += st.s(n, i + 16);
      }
      smax = std::max(smax, sum);
    }
    if (both)
      ccfred(i) = 1.5f * (smax / 16.0f) / (std::abs(psum(i) + psum(i + 16) - 2.0f * smax) / 336.0f);
    else
      ccfred(i) = 1.5f * (smax / 8.0f) / (2.0f * std::abs(psum(i) - 2.0f * smax) / 336.0f);
  }

  farray<float, 1, kNbins10> ccfred1;
  ccfred1.fill(0.0f);
  for (int i = ia; i <= ib; ++i) {
    // Neighbours without sync (no spectra, as with no half-symbols
    // given) leave nothing to compare with: the bin keeps its own value,
    // as at the band edges.
    const float neighbours = i >= ia + 9 && i <= ib - 8 ? ccfred(i - 8) + ccfred(i + 8) : 0.0f;
    if (neighbours != 0.0f)
      ccfred1(i) = 2.0f * ccfred(i) * ccfred(i) / neighbours;
    else
      ccfred1(i) = ccfred(i);
  }

  if (3 < nqsobin && nqsobin < ib - 3) {
    int n = 0;
    for (int round = 0; round < 5; ++round) {
      const int i = first_max_bin(ccfred1, std::max(nqsobin - 3, 1), nqsobin + 3);
      if (!(std::abs(ccfred1(i)) >= thresh_priority)) break;  // the rest find it again
      carxf(++n) = cand{ccfred1(i), i};
      ccfred1(i) = 0.0f;
    }
  }
  for (int round = 0; round < 200; ++round) {
    const int i = first_max_bin(ccfred1, 1, kNbins10);
    if (!(std::abs(ccfred1(i)) >= thresh_general)) break;
    ++ncand0;
    ca(ncand0) = cand{ccfred1(i), i};
    ccfred1(i) = 0.0f;
  }
}

}  // namespace zv::jt9
