// FT8 candidate search of the SuperFox removal pass: a spectrogram of the
// whole period scored against the three Costas arrays, and the fine sync
// power of one candidate's baseband.
#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr int kNbins = 1920;   // 3.125 Hz each
constexpr int kNsteps = 372;   // 0.04 s each
constexpr int kJz = 62;        // lags -62..62
constexpr int kMaxPre = 1000;  // pre-candidates

struct search_work {
  std::vector<float> s = std::vector<float>(static_cast<std::size_t>(kNbins + 1) * (kNsteps + 1));
  std::vector<float> sync2d = std::vector<float>(static_cast<std::size_t>(kNbins + 1) * (2 * kJz + 1));
  float& S(int i, int m) { return s[static_cast<std::size_t>(i) + static_cast<std::size_t>(kNbins + 1) * m]; }
  float& sync(int i, int j) {
    return sync2d[static_cast<std::size_t>(i) + static_cast<std::size_t>(kNbins + 1) * (j + kJz)];
  }
};

// Best lag in lo..hi: the scan starts at the first value that is a
// number and moves only on a strictly larger one; all NaN gives lo.
void best_lag(search_work& w, int i, int lo, int hi, int& jbest, float& vbest) {
  jbest = lo;
  vbest = w.sync(i, lo);
  int j = lo;
  while (j <= hi && std::isnan(w.sync(i, j))) ++j;
  if (j > hi) return;
  jbest = j;
  vbest = w.sync(i, j);
  for (++j; j <= hi; ++j)
    if (w.sync(i, j) > vbest) {
      vbest = w.sync(i, j);
      jbest = j;
    }
}

// Costas-tone power over the mean power of the other six tones.  Where
// the other tones hold no power at all (silent steps) there is no sync
// to measure: zero.
float sync_ratio(float tone, float others) {
  return others == 0.0f ? 0.0f : tone / (others / 6.0f);
}

}  // namespace

void sync8_w(int nfa, int nfb, float syncmin, int nfqso, int maxcand, sfox_candidates& candidate,
             int& ncand) {
  using ft8::icos7;
  ncand = 0;
  auto w = std::make_unique<search_work>();
  std::vector<float> x(3842);
  for (int j = 1; j <= kNsteps; ++j) {
    const int ia = (j - 1) * 480 + 1;
    std::fill(x.begin(), x.end(), 0.0f);
    for (int k = 0; k < 1920; ++k) x[static_cast<std::size_t>(k)] = ft8_mod1.dd8(ia + k) * 0.0033333334f;
    four2a(x.data(), 3840, 1, -1, 0);
    for (int i = 1; i <= kNbins; ++i) {
      const float re = x[static_cast<std::size_t>(2 * i)], im = x[static_cast<std::size_t>(2 * i + 1)];
      w->S(i, j) = re * re + im * im;
    }
  }

  const int ia = std::max(1, nint(static_cast<float>(nfa) / 3.125f));
  const int ib = std::min(nint(static_cast<float>(nfb) / 3.125f), kNbins - 12);
  if (ia > ib) return;
  for (int i = ia; i <= ib; ++i) {
    for (int j = -kJz; j <= kJz; ++j) {
      float ta = 0, tb = 0, tc = 0, t0a = 0, t0b = 0, t0c = 0;
      for (int n = 0; n <= 6; ++n) {
        const int m = j + 12 + 4 * n;
        auto add = [&](int row, float& t, float& t0) {
          t += w->S(i + 2 * icos7[n], row);
          for (int q = 0; q <= 6; ++q) t0 += w->S(i + 2 * q, row);
        };
        if (m >= 1 && m <= kNsteps) add(m, ta, t0a);
        add(m + 144, tb, t0b);
        if (m + 288 <= kNsteps) add(m + 288, tc, t0c);
      }
      const float t = ta + tb + tc, t0 = t0a + t0b + t0c;
      const float abc = sync_ratio(t, t0 - t);
      const float bc = sync_ratio(tb + tc, t0b + t0c - tb - tc);
      w->sync(i, j) = (std::isnan(abc) || std::isnan(bc)) ? abc : std::max(abc, bc);
    }
  }

  std::vector<int> jpeak(kNbins + 1, 0), jpeakw(kNbins + 1, 0);
  std::vector<float> red(kNbins + 1, 0.0f), redw(kNbins + 1, 0.0f);
  for (int i = ia; i <= ib; ++i) {
    best_lag(*w, i, -10, 10, jpeak[static_cast<std::size_t>(i)], red[static_cast<std::size_t>(i)]);
    best_lag(*w, i, -kJz, kJz, jpeakw[static_cast<std::size_t>(i)], redw[static_cast<std::size_t>(i)]);
  }

  const int iz = ib - ia + 1;
  std::vector<int> indx(static_cast<std::size_t>(iz)), indxw(static_cast<std::size_t>(iz));
  indexx(red.data() + ia, iz, indx.data());
  indexx(redw.data() + ia, iz, indxw.data());
  const int npctile = nint(0.4f * static_cast<float>(iz));
  if (npctile < 1) return;
  const int ibase = std::clamp(ia + indx[static_cast<std::size_t>(npctile - 1)] - 1, 1, kNbins);
  const int ibasew = std::clamp(ia + indxw[static_cast<std::size_t>(npctile - 1)] - 1, 1, kNbins);
  const float base = red[static_cast<std::size_t>(ibase)], basew = redw[static_cast<std::size_t>(ibasew)];
  // A band whose sync is zero at the 40th percentile is mostly silent:
  // nothing to scale the scores by, and no candidate.
  if (base == 0.0f || basew == 0.0f) return;
  for (float& v : red) v /= base;
  for (float& v : redw) v /= basew;

  std::vector<std::array<float, 3>> c0;
  c0.reserve(kMaxPre);
  for (int r = 1; r <= std::min(kMaxPre, iz); ++r) {
    const int n = ia + indx[static_cast<std::size_t>(iz - r)] - 1;
    if (static_cast<int>(c0.size()) == kMaxPre) break;
    if (red[static_cast<std::size_t>(n)] >= syncmin)
      c0.push_back({static_cast<float>(n) * 3.125f, (static_cast<float>(jpeak[static_cast<std::size_t>(n)]) - 0.5f) * 0.04f,
                    red[static_cast<std::size_t>(n)]});
    if (jpeakw[static_cast<std::size_t>(n)] == jpeak[static_cast<std::size_t>(n)]) continue;
    if (static_cast<int>(c0.size()) == kMaxPre) break;
    if (redw[static_cast<std::size_t>(n)] >= syncmin)
      c0.push_back({static_cast<float>(n) * 3.125f, (static_cast<float>(jpeakw[static_cast<std::size_t>(n)]) - 0.5f) * 0.04f,
                    redw[static_cast<std::size_t>(n)]});
  }
  const int npre = static_cast<int>(c0.size());

  // Near-duplicates: of two entries within 4 Hz and 0.04 s, the weaker
  // loses its score (the later one wins a tie).
  for (int i = 1; i < npre; ++i)
    for (int h = 0; h < i; ++h) {
      auto& a = c0[static_cast<std::size_t>(h)];
      auto& b = c0[static_cast<std::size_t>(i)];
      const float fdiff = std::fabs(b[0] - a[0]);
      const float tdiff = std::fabs(b[1] - a[1]);
      if (fdiff < 4.0f && tdiff < 0.04f) {
        if (b[2] >= a[2]) a[2] = 0.0f;
        if (a[2] > b[2]) b[2] = 0.0f;
      }
    }

  std::vector<float> scores(static_cast<std::size_t>(npre));
  for (int i = 0; i < npre; ++i) scores[static_cast<std::size_t>(i)] = c0[static_cast<std::size_t>(i)][2];
  std::vector<int> order(static_cast<std::size_t>(std::max(npre, 1)));
  if (npre > 0) indexx(scores.data(), npre, order.data());
  int k = 1;
  auto put = [&](const std::array<float, 3>& e) {
    for (int q = 0; q < 3; ++q) candidate(q + 1, k) = e[static_cast<std::size_t>(q)];
    ++k;
  };
  // Candidates at the QSO frequency first.
  for (auto& e : c0)
    if (std::fabs(e[0] - static_cast<float>(nfqso)) <= 10.0f && e[2] >= syncmin && k <= maxcand) {
      put(e);
      e[2] = 0.0f;
    }
  for (int i = npre; i >= 1 && k <= maxcand; --i) {
    const auto& e = c0[static_cast<std::size_t>(order[static_cast<std::size_t>(i - 1)] - 1)];
    if (e[2] >= syncmin) put(e);
  }
  ncand = k - 1;
}

void sync8d_w(const sfox_baseband& cd0, int i0, const farray<cfloat, 1, 32>& ctwk, int itwk,
              float& sync) {
  // Reference waveforms of the seven sync tones at 200 samples/s, built
  // on the first call with the phase accumulated in 32-bit arithmetic.
  static const auto csync = [] {
    auto t = std::make_unique<farray2<cfloat, 0, 6, 1, 32>>();
    const float twopi = 6.2831855f;
    for (int i = 0; i <= 6; ++i) {
      const float dphi = twopi * static_cast<float>(ft8::icos7[i]) / 32.0f;
      float phi = 0.0f;
      (*t)(i, 1) = cfloat(1.0f, 0.0f);
      for (int n = 2; n <= 32; ++n) {
        phi = std::fmod(phi + dphi, twopi);
        (*t)(i, n) = cfloat(std::cos(phi), std::sin(phi));
      }
    }
    return t;
  }();
  sync = 0.0f;
  for (int i = 0; i <= 6; ++i) {
    cfloat r[32];
    for (int q = 0; q < 32; ++q) r[q] = itwk == 1 ? (*csync)(i, q + 1) * ctwk(q + 1) : (*csync)(i, q + 1);
    for (int a = 0; a < 3; ++a) {
      const int p = i0 + 32 * i + 1152 * a;
      if (p < 0 || p + 31 > 2811) continue;
      cfloat z(0.0f, 0.0f);
      for (int q = 0; q < 32; ++q) z += cd0(p + q) * std::conj(r[q]);
      sync += std::norm(z);
    }
  }
}

}  // namespace zv
