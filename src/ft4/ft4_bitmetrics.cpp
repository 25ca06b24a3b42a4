// FT4 soft bit metrics: the four tone coefficients of every symbol, a
// check of the sync symbols, then max-log bit metrics from single symbols
// and from two and four symbols combined coherently (which gains when the
// phase holds over the group).
#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"

namespace zv::ft4 {

void get_ft4_bitmetrics(const frame_samples& cd, bit_metrics& bitmetrics, int& badsync) {
  // Tone coefficients cs(t, k) of tone t in symbol k.
  farray2<cfloat, 0, 3, 1, kNsym> cs;
  for (int k = 1; k <= kNsym; ++k) {
    farray<cfloat, 0, kNss - 1> csymb;
    for (int i = 0; i < kNss; ++i) csymb(i) = cd(kNss * (k - 1) + i);
    // The first and last sample of each symbol weigh 1.9 times.
    csymb(0) *= 1.9f;
    csymb(kNss - 1) *= 1.9f;
    four2a(csymb.data(), kNss, 1, -1, 1);
    for (int t = 0; t <= 3; ++t) cs(t, k) = csymb(t);
  }

  int nsync = 0;
  for (int g = 0; g < 4; ++g) {
    for (int j = 0; j < 4; ++j) {
      const int k = kSyncStart[static_cast<std::size_t>(g)] + j;
      int best = 0;
      for (int t = 1; t <= 3; ++t)
        if (std::abs(cs(t, k)) > std::abs(cs(best, k))) best = t;
      if (best == sync_tone(g, j)) ++nsync;
    }
  }
  badsync = 0;
  if (nsync <= 7) {
    badsync = 1;
    return;
  }

  const int nseqs[3] = {1, 2, 4};
  for (int col = 1; col <= 3; ++col) {
    const int nseq = nseqs[col - 1];
    const int nbit = 2 * nseq;
    const int nhyp = 1 << nbit;
    farray<float, 0, 255> s2;
    for (int ks = 1; ks + nseq - 1 <= kNsym; ks += nseq) {
      for (int i = 0; i < nhyp; ++i) {
        cfloat sum(0.0f, 0.0f);
        for (int u = 0; u < nseq; ++u) {
          const int v = (i >> (2 * (nseq - 1 - u))) & 3;
          sum += cs(kGraymap[static_cast<std::size_t>(v)], ks + u);
        }
        s2(i) = std::abs(sum);
      }
      for (int ib = 0; ib < nbit; ++ib) {
        const int mask = 1 << (nbit - 1 - ib);
        float max1 = -1.0e30f, max0 = -1.0e30f;
        for (int i = 0; i < nhyp; ++i) {
          if ((i & mask) != 0)
            max1 = std::max(max1, s2(i));
          else
            max0 = std::max(max0, s2(i));
        }
        bitmetrics(2 * ks - 1 + ib, col) = max1 - max0;
      }
    }
  }
  // Bits the pair and quadruple groups do not reach.
  for (int i = 205; i <= 206; ++i) bitmetrics(i, 2) = bitmetrics(i, 1);
  for (int i = 201; i <= 204; ++i) bitmetrics(i, 3) = bitmetrics(i, 2);
  for (int i = 205; i <= 206; ++i) bitmetrics(i, 3) = bitmetrics(i, 1);
  for (int col = 1; col <= 3; ++col) normalizebmet(bitmetrics.col(col).data(), 206);
}

}  // namespace zv::ft4
