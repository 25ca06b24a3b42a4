#include "ft4/ft4_search.h"

#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "ft4/ft4_frame.h"

namespace zv::ft4 {

namespace {

constexpr float kFs = 666.6667f;  // baseband samples/s
constexpr float kSyncMin = 1.2f;

// The 32 sync bits of the four groups (two bits per sync symbol).
constexpr int kSyncBits[4][8] = {{0, 0, 0, 1, 1, 0, 1, 1},
                                 {0, 1, 0, 0, 1, 1, 1, 0},
                                 {1, 1, 1, 0, 0, 1, 0, 0},
                                 {1, 0, 1, 1, 0, 0, 0, 1}};
constexpr int kSyncBitStart[4] = {1, 67, 133, 199};

// Column idf: the sync references tweaked by a phasor of idf Hz at every
// second baseband sample.  Built on first use: the tweak reads
// ft8_mod1.twopi, which the FT8 table initialiser sets on the engine's
// first request.
struct tweak_table {
  farray<sync_references, -16, 16> refs;
  tweak_table() {
    tweak ones, ctwk2;
    ones.fill(cfloat(1.0f, 0.0f));
    for (int idf = -16; idf <= 16; ++idf) {
      twkfreq1(ones.data(), 0, 63, 63, kFs / 2.0f, static_cast<float>(idf), ctwk2.data());
      sync4d_refs(ctwk2, 1, refs(idf));
    }
  }
};

const tweak_table& tweaks() {
  static const tweak_table t;
  return t;
}

struct best_point {
  float sync = -99.0f;
  int it = -1;
  int idf = 0;
};

best_point scan(const baseband& cdown, int idf_lo, int idf_hi, int idf_step, int it_lo, int it_hi,
                int it_step) {
  best_point b;
  for (int idf = idf_lo; idf <= idf_hi; idf += idf_step) {
    const int n = it_hi >= it_lo ? (it_hi - it_lo) / it_step + 1 : 0;
    // In blocks, so that no window can outgrow the buffer (today's widest
    // holds 162 starts at the coarse step); each start is scored alone,
    // so the blocks change nothing.
    constexpr int kBlock = 256;
    float sync[kBlock];
    for (int j0 = 0; j0 < n; j0 += kBlock) {
      const int m = std::min(kBlock, n - j0);
      sync4d_scan(cdown, it_lo + j0 * it_step, it_step, m, tweaks().refs(idf), sync);
      for (int j = 0; j < m; ++j)
        if (sync[j] > b.sync) b = {sync[j], it_lo + (j0 + j) * it_step, idf};
    }
  }
  return b;
}

void normalise(baseband& c, float n) {
  float sum = 0.0f;
  for (const cfloat& v : c) sum += std::norm(v);
  const float p = sum / n;
  if (p > 0.0f) {
    const float s = std::sqrt(p);
    for (cfloat& v : c) v /= s;
  }
}

int matching_sync_bits(const bit_metrics& bm) {
  int n = 0;
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 8; ++k) {
      const int hard = bm(kSyncBitStart[g] + k, 1) >= 0.0f ? 1 : 0;
      if (hard == kSyncBits[g][k]) ++n;
    }
  return n;
}

}  // namespace

void ft4_segment_windows(float avexdt, bool lswl, segment_window (&w)[3]) {
  const int c = lswl ? 623 : 490;
  if (std::abs(avexdt) >= 1.0e-6f) {
    // Held to a range an integer holds: an absurd average then only puts
    // the windows where no frame is found.
    const float start = std::clamp((avexdt + 0.5f) * 666.67f - 667.0f, -1.0e6f, 1.0e6f);
    const int ndt = static_cast<int>(start);
    w[0] = {ndt + c + 1, ndt + 2 * c};
    w[1] = {ndt + 2 * c + 1, ndt + 3 * c};
    w[2] = {ndt, ndt + c};
  } else if (!lswl) {
    w[0] = {194, 730};
    w[1] = {731, 1266};
    w[2] = {-344, 193};
  } else {
    w[0] = {179, 823};
    w[1] = {824, 1467};
    w[2] = {-467, 178};
  }
}

void ft4_search_candidate(float f0, int& newdata, float avexdt, bool lswl,
                          const segment_decoder& decode_segment) {
  baseband cdown;
  ft4_downsample(newdata, f0, cdown);
  newdata = 0;
  normalise(cdown, static_cast<float>(kNdownLen));

  segment_window win[3];
  ft4_segment_windows(avexdt, lswl, win);
  float syncbest1 = 0.0f;
  for (int iseg = 1; iseg <= 3; ++iseg) {
    const segment_window& w = win[iseg - 1];
    const best_point coarse = scan(cdown, -12, 12, 3, w.first, w.last, 4);
    const best_point fine = scan(cdown, coarse.idf - 4, coarse.idf + 4, 1, coarse.it - 5, coarse.it + 5, 1);
    if (iseg == 1) syncbest1 = fine.sync;
    if (fine.sync < kSyncMin) continue;
    if (iseg > 1 && fine.sync < syncbest1) continue;
    const float f1 = f0 + static_cast<float>(fine.idf);
    if (!(f1 > 10.0f && f1 < 4990.0f)) continue;

    baseband cb;
    ft4_downsample(0, f1, cb);
    normalise(cb, static_cast<float>(kNframe));
    frame_samples cd;
    cd.fill(cfloat(0.0f, 0.0f));
    const int itbest = fine.it;
    if (itbest >= 0) {
      const int m = std::min(kNframe - 1, kNdownLen - 1 - itbest);
      for (int i = 0; i <= m; ++i) cd(i) = cb(itbest + i);
    } else {
      for (int i = -itbest; i <= kNframe - 1; ++i) cd(i) = cb(i + itbest);
    }
    bit_metrics bitmetrics;
    int badsync = 0;
    get_ft4_bitmetrics(cd, bitmetrics, badsync);
    if (badsync != 0) continue;
    if (matching_sync_bits(bitmetrics) < 20) continue;
    if (decode_segment(bitmetrics, f1, itbest)) return;
  }
}

}  // namespace zv::ft4
