// Candidate selection: best lag per bin, normalisation against the band,
// selection in the section's sub-band, duplicate suppression, ordering
// with the QSO frequency first, the two QSO-frequency markers, and
// trimming by the candidate percentage.
#include <algorithm>
#include <cmath>
#include <memory>

#include "dsp/dsp.h"
#include "ft8/ft8_dsp.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kNbins = 1920;
constexpr int kMaxSelected = 450;
constexpr int kMaxCandidates = 460;

// Per-thread work of the selection (small; kept with the thread anyway so
// that the search allocates nothing per call).
struct select_work {
  farray<float, 1, kNbins> red;
  farray<int, 1, kNbins> jpeak;
  farray<bool, 1, kNbins> lcq;
  farray<int, 1, kNbins> indx;
  farray2<float, 1, 5, 1, kMaxSelected> cand0;
  farray<float, 1, kMaxSelected> key;
};

}  // namespace

void sync8_select(const sync8_maps& maps, int nfa, int nfb, float syncmin, int nfqso,
                  ft8_candidates& candidate, int& ncand, bool lswl, bool lqsothread,
                  int ncandpct, bool lfilter, int nsync8pct, int imod3) {
  select_work& w = ft8::per_thread<select_work>();
  imod3 = modulo(imod3, 3);
  const float fqso = static_cast<float>(nfqso);

  // Best lag of every band bin (the first lag reaching the largest value).
  w.red.fill(0.0f);
  w.jpeak.fill(0);
  w.lcq.fill(false);
  const bool have_map = maps.jzb <= maps.jzt;
  if (have_map) {
    for (int i = maps.iaw; i <= maps.ibw; ++i) {
      float best = maps.s2d(i, maps.jzb);
      int jbest = maps.jzb;
      for (int j = maps.jzb + 1; j <= maps.jzt; ++j) {
        const float v = maps.s2d(i, j);
        if (v > best) {
          best = v;
          jbest = j;
        }
      }
      w.red(i) = best;
      w.jpeak(i) = jbest;
      w.lcq(i) = maps.cq(i, jbest) != 0;
    }
  }

  // Normalise by the 40th percentile of the band; an empty band keeps 1.
  const int iz = have_map ? maps.ibw - maps.iaw + 1 : 0;
  float base = 1.0f;
  if (iz >= 1) {
    indexx(w.red.ptr(maps.iaw), iz, w.indx.data());
    const int rank = std::max(1, nint(0.4f * static_cast<float>(iz)));
    base = w.red(maps.iaw - 1 + w.indx(rank));
    if (base < 1e-8f) base = 1.0f;
  }
  for (float& r : w.red) r = r / base;

  // Sub-band bins, confined to the spectrogram.
  const int ia = std::clamp(nint(static_cast<float>(nfa) / 3.125f), 1, kNbins);
  const int ib = std::clamp(nint(static_cast<float>(nfb) / 3.125f), 1, kNbins);
  const int iz2 = ib - ia + 1;

  float fraction = static_cast<float>(ncandpct) / 100.0f;
  if (lfilter) fraction = std::min(3.0f * fraction, 1.0f);
  const bool trimmed = fraction < 0.99f;

  auto threshold = [&](float f) { return std::fabs(f - fqso) <= 3.0f ? 1.1f : syncmin; };
  const int jlo = lswl ? -74 : -49;
  const int jhi = lswl ? 101 : 76;
  const float tpref = static_cast<float>(nsync8pct) / 100.0f;

  int ncand0 = 0;
  if (iz2 >= 1) {
    indexx(w.red.ptr(ia), iz2, w.indx.data());
    for (int r = iz2; r >= 1; --r) {
      const int n = ia - 1 + w.indx(r);
      const float f = static_cast<float>(n) * 3.125f;
      if (w.red(n) < threshold(f)) continue;
      if (w.jpeak(n) < jlo || w.jpeak(n) > jhi) continue;
      if (ncand0 == kMaxSelected) break;
      ++ncand0;
      w.cand0(1, ncand0) = f;
      w.cand0(2, ncand0) = static_cast<float>(w.jpeak(n) - 1) * 0.04f;
      w.cand0(3, ncand0) = w.red(n);
      w.cand0(4, ncand0) = w.lcq(n) ? 2.0f : 0.0f;
      w.cand0(5, ncand0) = 0.0f;
      if (trimmed) {
        float wt = std::fabs(w.cand0(2, ncand0) - tpref) + 1.0f;
        if (imod3 == 2) wt = wt * wt;
        w.cand0(5, ncand0) = w.red(n) / wt;
      }
    }
  }

  // Near duplicates (neighbouring bins, nearly the same time): the weaker
  // loses its sync.  In listening mode the window is narrower than a bin.
  const float fwin = lswl ? 3.0f : 4.0f;
  for (int p = 2; p <= ncand0; ++p) {
    for (int q = 1; q < p; ++q) {
      if (std::fabs(w.cand0(1, p) - w.cand0(1, q)) < fwin &&
          std::fabs(w.cand0(1, p) - fqso) > 3.0f &&
          std::fabs(w.cand0(2, p) - w.cand0(2, q)) < 0.1f) {
        if (w.cand0(3, q) > w.cand0(3, p)) {
          w.cand0(3, p) = 0.0f;
        } else {
          w.cand0(3, q) = 0.0f;
        }
      }
    }
  }

  // Ordering: the QSO frequency first, then the markers, then everything.
  for (int k = 1; k <= kMaxCandidates; ++k) candidate(4, k) = 0.0f;
  ncand = 0;
  auto append = [&](float f, float dt, float sync, float cq) {
    if (ncand == kMaxCandidates) return false;
    ++ncand;
    candidate(1, ncand) = f;
    candidate(2, ncand) = dt;
    candidate(3, ncand) = sync;
    candidate(4, ncand) = cq;
    return true;
  };
  if (ncand0 >= 1) {
    for (int k = 1; k <= ncand0; ++k) w.key(k) = w.cand0(trimmed ? 5 : 3, k);
    indexx(w.key.data(), ncand0, w.indx.data());
  }
  for (int r = ncand0; r >= 1; --r) {
    const int k = w.indx(r);
    if (std::fabs(w.cand0(1, k) - fqso) <= 3.0f && w.cand0(3, k) >= 1.1f)
      append(w.cand0(1, k), w.cand0(2, k), w.cand0(3, k), w.cand0(4, k));
  }
  if (lqsothread) {
    append(fqso, 5.0f, 0.0f, 0.0f);
    append(fqso, -5.0f, 0.0f, 0.0f);
  }
  const int nhead = ncand;
  for (int r = ncand0; r >= 1; --r) {
    const int k = w.indx(r);
    if (w.cand0(3, k) >= threshold(w.cand0(1, k)) &&
        !append(w.cand0(1, k), w.cand0(2, k), w.cand0(3, k), w.cand0(4, k)))
      break;
  }

  if (trimmed) {
    const int nrest = ncand - nhead;
    if (nrest > 1) {
      float g;
      if (imod3 == 1) {
        g = std::min(1.0f, 1.27f * fraction);
      } else if (imod3 == 2) {
        g = fraction > 0.79f ? fraction * fraction : 0.79f * fraction;
      } else {
        g = std::min(1.0f, 5.0f * fraction);
      }
      // A negative percentage from the record trims to the head, never below.
      ncand = nhead + nint(std::max(0.0f, g) * static_cast<float>(nrest));
    }
  }
}

}  // namespace zv
