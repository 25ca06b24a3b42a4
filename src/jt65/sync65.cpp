// Sync correlation per bin and the ordered candidate list of a pass.
#include <cmath>
#include <cstdlib>

#include "dsp/dsp.h"
#include "jt65/spectra.h"
#include "state/jt65_mod11.h"
#include "state/jt65_mod4.h"
#include "support/fmath.h"

namespace zv::jt65 {
namespace {

constexpr float kDf = 1.46484375f;  // Hz per bin
constexpr int kMaxTemp = 300;

// One accepted bin. syncpow and syncdt are ranking keys only; append passes on just freq, dt and
// sync. Unused slots stay zero, which best_by relies on.
struct candidate_temp {
  float freq = 0, dt = 0, sync = 0, syncpow = 0, syncdt = 0;
};

// Correlation of one spectrogram column with the sync pattern.
void xcor_one(const float* col, lag_ccf& ccf, int& lagpk) {
  const auto& prc = jt65_mod4.prc;
  float best = 0.0f;
  lagpk = 75;
  bool found = false;
  for (int lag = -21; lag <= 75; ++lag) {
    float s0 = 0.0f, s1 = 0.0f;
    for (int m = 1; m <= 126; ++m) {
      // Symbols are two steps apart. At the extreme lags part of the frame falls outside the
      // spectrogram and is skipped: lag -21 loses the first 11 symbols, lag 75 the last 25.
      const int j = 2 * m - 1 + lag;
      if (j < 1 || j > spectrogram::nsteps) continue;
      if (prc(m))
        s1 += col[j - 1];
      else
        s0 += col[j - 1];
    }
    ccf(lag) = 2.0f * (s1 - s0);
    // The strict comparison keeps the earliest lag among equal peaks.
    if (ccf(lag) > 0.0f && (!found || ccf(lag) > best)) {
      best = ccf(lag);
      lagpk = lag;
      found = true;
    }
  }
}

// Time weighting of later passes: signals near the nominal start first.
float dt_weight(float dt) {
  // The pieces meet at 2.91 (dt 0) and 5.31 (dt 2.4 and 4.1), and stay positive over the -2.4..8.4
  // s that sync65 accepts, so the weight never flips the sign of a sync.
  if (dt < 0.0f) return 0.795f * dt + 2.91f;
  if (dt <= 2.4f) return 2.91f + dt;
  if (dt < 4.1f) return 5.31f;
  return 9.41f - dt;
}

bool in_fmask(const float* fmask, float f) {
  for (int k = 0; k < 15 && fmask[k] >= 0.0f; ++k)
    if (fmask[k] - 2.0f < f && f < fmask[k] + 2.0f) return true;
  return false;
}

}  // namespace

void xcor(const spectrogram& ss, const spectrogram& ss22, int ipk, lag_ccf& ccfblue,
          int& lagpk, lag_ccf& ccfblue22, int& lagpk22) {
  xcor_one(ss.bin(ipk), ccfblue, lagpk);
  xcor_one(ss22.bin(ipk), ccfblue22, lagpk22);
}

// The line is fitted without the peak but subtracted everywhere, so the peak ends up measured in
// rms units of its surroundings. The divisor sumw - 2 allows for the two fitted parameters; more
// than two points must remain outside the peak.
void slope(float* y, int npts, float xpk) {
  float sumw = 0, sumx = 0, sumy = 0, sumx2 = 0, sumxy = 0;
  for (int k = 1; k <= npts; ++k) {
    if (std::abs(static_cast<float>(k) - xpk) <= 2.0f) continue;
    const float x = static_cast<float>(k);
    sumw += 1.0f;
    sumx += x;
    sumy += y[k - 1];
    sumx2 += x * x;
    sumxy += x * y[k - 1];
  }
  const float delta = sumw * sumx2 - sumx * sumx;
  const float a = (sumx2 * sumy - sumx * sumxy) / delta;
  const float b = (sumw * sumxy - sumx * sumy) / delta;
  float sq = 0.0f;
  for (int k = 1; k <= npts; ++k) {
    y[k - 1] -= a + b * static_cast<float>(k);
    if (std::abs(static_cast<float>(k) - xpk) > 2.0f) sq += y[k - 1] * y[k - 1];
  }
  const float rms = std::sqrt(sq / (sumw - 2.0f));
  // A correlation that is a straight line off the peak (silence) has no
  // spread to scale by: it stays as detrended.
  if (rms == 0.0f) return;
  for (int k = 1; k <= npts; ++k) y[k - 1] /= rms;
}

void sync65(const spectrogram& ss, const spectrogram& ss22, const sync65_args& a, int& ncand,
            int& ncandth25) {
  auto& ca = jt65_mod11.ca;
  ncand = 0;
  ncandth25 = 0;
  for (auto& c : ca) c = jt65_candidate{};
  farray<candidate_temp, 1, kMaxTemp> catemp;
  int n = 0;

  // Staying within 2..3412 leaves a neighbour on both sides for the peak tests and the edge copies
  // below. For example, nfa = 200 gives 136.5 and starts at bin 137.
  const int ia = std::max(2, nint(static_cast<float>(a.nfa) / kDf));
  const int ib = std::min(3412, nint(static_cast<float>(a.nfb) / kDf));
  if (ia > ib) return;

  const bool masked = a.ipass == 2 || a.ipass == 3;
  auto examined = [&](int i) {
    return !masked || in_fmask(a.fmask, static_cast<float>(i) * kDf);
  };

  farray<float, 0, 3413> ccfred, ccfred22;
  ccfred.fill(0.0f);
  ccfred22.fill(0.0f);
  float ccfmax = 0.0f, ccfmax22 = 0.0f;
  lag_ccf ccfblue, ccfblue22;
  for (int i = ia; i <= ib; ++i) {
    if (!examined(i)) continue;
    int lagpk = 0, lagpk22 = 0;
    xcor(ss, ss22, i, ccfblue, lagpk, ccfblue22, lagpk22);
    // Adding 22 turns a lag of -21..75 into the 1..97 position slope counts in.
    slope(ccfblue.data(), 97, static_cast<float>(lagpk + 22));
    slope(ccfblue22.data(), 97, static_cast<float>(lagpk22 + 22));
    ccfred(i) = ccfblue(lagpk);
    ccfred22(i) = ccfblue22(lagpk22);
    ccfmax = std::max(ccfmax, ccfred(i));
    ccfmax22 = std::max(ccfmax22, ccfred22(i));
  }
  // The 35th percentile serves as the noise floor, so the thresholds below apply to the height
  // above it. Bins skipped by the mask count here as zeros.
  float base = 0.0f, base22 = 0.0f;
  pctile(ccfred.ptr(ia), ib - ia + 1, 35, base);
  pctile(ccfred22.ptr(ia), ib - ia + 1, 35, base22);
  for (int i = ia; i <= ib; ++i) {
    ccfred(i) -= base;
    ccfred22(i) -= base22;
  }
  // Edge bins get a neighbour equal to themselves, so the strict peak test fails there; they can
  // qualify only by lying within 1 Hz of the receive frequency.
  ccfred(ia - 1) = ccfred(ia);
  ccfred(ib + 1) = ccfred(ib);
  ccfred22(ia - 1) = ccfred22(ia);
  ccfred22(ib + 1) = ccfred22(ib);

  const float fq = static_cast<float>(a.nfqso);
  const float fh = static_cast<float>(a.nfhinted);
  auto in_window = [&](float f) { return fq - fh < f && f < fq + fh; };
  bool qso_flag = false;
  // Once the temporary list is full, the higher bins are not looked at.
  for (int i = ia; i <= ib && n < kMaxTemp; ++i) {
    if (!examined(i)) continue;
    const float f = static_cast<float>(i) * kDf;
    const float d = std::abs(f - fq);
    const float c = ccfred(i), c22 = ccfred22(i);
    const bool peak = c > ccfred(i - 1) && c > ccfred(i + 1);
    const bool peak22 = c22 > ccfred22(i - 1) && c22 > ccfred22(i + 1);
    bool cand = false;
    if (a.hint_on) {
      // Within 1 Hz of the receive frequency a bin need not be a local peak; bins are 1.46 Hz
      // apart, so this covers one or two of them. The wider window demands twice the level and a
      // peak.
      cand = (d < 1.0f && (c > 0.4f || c22 > 0.4f)) ||
             (in_window(f) && ((c > 0.8f && peak) || (c22 > 0.8f && peak22)));
    } else {
      cand = d < 1.0f && (c > 1.0f || c22 > 1.0f);
    }
    qso_flag = cand;
    if (!cand) {
      cand = (c >= a.thresh0 && peak) || (c22 >= a.thresh0 && peak22);
      // Counted before the timing checks, so a candidate dropped further down still counts.
      if (cand && (c > 2.5f || c22 > 2.5f)) ++ncandth25;
    }
    if (!cand) continue;

    const bool use22 = c < c22;
    int lagpk = 0, lagpk22 = 0;
    // The first scan kept only the peak heights, so the curves are computed again; only the
    // stronger spectrogram's curve needs detrending.
    xcor(ss, ss22, i, ccfblue, lagpk, ccfblue22, lagpk22);
    lag_ccf& ccf = use22 ? ccfblue22 : ccfblue;
    const int lag = use22 ? lagpk22 : lagpk;
    slope(ccf.data(), 97, static_cast<float>(lag + 22));
    float dx = 0.0f;
    // The outermost lags lack a neighbour on one side and keep dx = 0.
    if (lag >= -20 && lag <= 74) {
      const float ym = ccf(lag - 1), y0 = use22 ? ccfmax22 : ccfmax, yp = ccf(lag + 1);
      // Sync on a line through the peak shows no peak to time: no candidate.
      if (ym + yp - 2.0f * y0 == 0.0f) continue;
      peakup(ym, y0, yp, dx);
    }
    // A half-symbol is 2048/11025 s, so lag 10 with dx 0.3 gives 1.91 s. The negated range test
    // also rejects a dt that is not a number.
    const float dt = ((static_cast<float>(lag) + dx) * 2048.0f) / 11025.0f;
    if (!(dt > -2.4f && dt < 8.4f)) continue;

    // Tail power just after the frame and the stronger half of the sync.
    const int k = static_cast<int>((dt - 3.0f) / 0.186f);
    float p = 0.0f;
    for (int j = k + 253; j <= std::min(k + 269, spectrogram::nsteps); ++j)
      if (j >= 1) p += ss(j, i);
    // Taking the larger half keeps a signal that was strong for only part of the frame from
    // ranking too low.
    float h1 = 0.0f, h2 = 0.0f;
    for (int m = 1; m <= 126; ++m) {
      const int j = lag + 2 * m - 1;
      if (!jt65_mod4.prc(m) || j < 1 || j > spectrogram::nsteps) continue;
      (m <= 63 ? h1 : h2) += ss(j, i);
    }
    ++n;
    catemp(n) = candidate_temp{f, dt, c, c * p + std::max(h1, h2), c * dt_weight(dt)};
  }

  auto append = [&](const candidate_temp& t) {
    if (ncand < 300) ca(++ncand) = jt65_candidate{t.freq, t.dt, t.sync};
  };
  // Scans all slots, so once no positive key is left an empty or used slot wins with zero, and the
  // callers skip it.
  auto best_by = [&](float candidate_temp::*key) {
    int best = 1;
    for (int m = 2; m <= kMaxTemp; ++m)
      if (catemp(m).*key > catemp(best).*key) best = m;
    return best;
  };
  if (qso_flag && n > 0) {
    // Entries are in rising frequency, which makes the early break valid. Clearing all three keys
    // stops the ranking loops below from listing the same candidate again.
    for (int m = 1; m <= n; ++m) {
      candidate_temp& t = catemp(m);
      if (t.freq > fq + fh) break;
      if (in_window(t.freq) && t.sync > 0.5f) {
        append(t);
        t.sync = t.syncpow = t.syncdt = 0.0f;
      }
    }
  }
  if (a.npass1) {
    // With more than 8 strong candidates the order follows syncpow instead of plain sync.
    const bool by_pow = ncandth25 > 8;
    for (int rep = 1; rep <= std::min(150, n); ++rep) {
      candidate_temp& t = catemp(best_by(by_pow ? &candidate_temp::syncpow : &candidate_temp::sync));
      const float key = by_pow ? t.syncpow : t.sync;
      if (std::abs(key) < 0.001f) continue;
      append(t);
      if (by_pow) t.syncpow = 0.0f;
      t.sync = 0.0f;
    }
  } else {
    // Later passes try at most 35 candidates against 150 in the first, ranked by sync times
    // dt_weight: at sync 2, dt 1.0 scores 7.82 and dt 3.0 scores 10.62.
    for (int rep = 1; rep <= std::min(35, n); ++rep) {
      candidate_temp& t = catemp(best_by(&candidate_temp::syncdt));
      if (std::abs(t.sync) < 0.001f || std::abs(t.syncdt) < 0.001f) continue;
      append(t);
      t.sync = t.syncdt = 0.0f;
    }
  }
  if (qso_flag && ncandth25 > 8 && ncand >= 1 && ncand < 300) {
    // The first entry goes in again at the end, so it is listed twice; the list stays within 300.
    ca(ncand + 1) = ca(1);
    ++ncand;
  }
}

}  // namespace zv::jt65
