// JT65 symbol decisions with reliabilities, and the soft-decision
// Reed-Solomon (63,12) decoder: hard decoding first, then erasure trials
// that erase unreliable symbols at random (the less reliable, the more
// often), each candidate codeword scored against the received spectra.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fec/fec.h"
#include "fec/getpp.h"
#include "state/jt65_mod2.h"

namespace zv {

namespace {

// Erasure percentages: row = trunc(7.999 * second/best reliability),
// column = reliability rank / 8 (0: the 8 most reliable symbols).
constexpr int erasure_prob_table[8][8] = {
    {4, 9, 11, 13, 14, 14, 15, 15},    {2, 20, 20, 30, 40, 50, 50, 50},
    {7, 24, 27, 40, 50, 50, 50, 50},   {13, 25, 35, 46, 52, 70, 50, 50},
    {17, 30, 42, 54, 55, 64, 71, 70},  {25, 39, 48, 57, 64, 66, 77, 77},
    {32, 45, 54, 63, 66, 75, 78, 83},  {51, 58, 57, 66, 72, 77, 82, 86}};

// The decoder's own codec and the trial generator.
struct ftrsd2_state_t {
  std::unique_ptr<rs_codec> rs;
  std::uint32_t nseed = 0;
};
ftrsd2_state_t ftrsd2_state;

}  // namespace

void demod64a(int* mrsym, int* mrprob, int* mr2sym, int* mr2prob) {
  const auto& s3 = jt65_mod2.s3;
  int i1 = 1;  // tones carry over from one symbol to the next
  int i2 = 1;
  for (int j = 1; j <= 63; ++j) {
    float s1 = 0.0f;
    float psum = 0.0f;
    for (int i = 1; i <= 64; ++i) {
      psum += s3(i, j);
      if (s3(i, j) > s1) {
        s1 = s3(i, j);
        i1 = i;
      }
    }
    float s2 = 0.0f;
    for (int i = 1; i <= 64; ++i) {
      if (i != i1 && s3(i, j) > s2) {
        s2 = s3(i, j);
        i2 = i;
      }
    }
    if (psum == 0.0f) psum = 0.000001f;
    const float p1 = s1 / psum;
    const float p2 = s2 / psum;
    mrsym[j - 1] = i1 - 1;
    mr2sym[j - 1] = i2 - 1;
    mrprob[j - 1] = static_cast<int>(p1 * 255.999f);
    mr2prob[j - 1] = static_cast<int>(p2 * 255.999f);
  }
}

void ftrsd2(const int* mrsym, const int* mrprob, const int* mr2sym, const int* mr2prob,
            int ntrials, int seed, int* correct, int* param) {
  constexpr int nn = 63;
  constexpr int kMaxEras = 51;
  if (!ftrsd2_state.rs) ftrsd2_state.rs = init_rs_int(6, 0x43, 3, 1, 51);
  const rs_codec& rs = *ftrsd2_state.rs;

  // Tones outside 0..63 are no symbols of the code: nothing to decode, and
  // the outputs stay as the caller set them.
  for (int i = 0; i < nn; ++i)
    if (mrsym[i] < 0 || mrsym[i] > 63 || mr2sym[i] < 0 || mr2sym[i] > 63) return;

  // 1. Codec order.
  int rxdat[nn], rxprob[nn], rxdat2[nn], rxprob2[nn];
  for (int i = 0; i < nn; ++i) {
    rxdat[i] = mrsym[62 - i];
    rxprob[i] = mrprob[62 - i];
    rxdat2[i] = mr2sym[62 - i];
    rxprob2[i] = mr2prob[62 - i];
  }

  // 2. Positions by decreasing reliability; equal ones keep codec order.
  int indexes[nn];
  for (int i = 0; i < nn; ++i) indexes[i] = i;
  for (int i = 0; i < nn - 1; ++i)
    for (int j = 0; j < nn - 1 - i; ++j)
      if (rxprob[indexes[j + 1]] > rxprob[indexes[j]]) std::swap(indexes[j], indexes[j + 1]);

  // 3. Hard decision, keeping the syndromes for the trials.
  int workdat[nn];
  std::copy(rxdat, rxdat + nn, workdat);
  int nerr = decode_rs_int(rs, workdat, nullptr, 0, 1);
  if (nerr >= 0) {
    int nhard = 0;
    for (int i = 0; i < nn; ++i) nhard += workdat[i] != rxdat[i];
    std::copy(workdat, workdat + nn, correct);
    const int p[6] = {0, nhard, 0, 0, 0, 0};
    std::copy(p, p + 6, param);
    return;
  }

  // 4-5. Generator and per-rank erasure thresholds (rank 0 least reliable).
  ftrsd2_state.nseed = static_cast<std::uint32_t>(seed);
  int thresh[nn];
  for (int i = 0; i < nn; ++i) {
    const int p = indexes[62 - i];
    const float ratio =
        static_cast<float>(static_cast<double>(rxprob2[p]) / (static_cast<double>(rxprob[p]) + 0.01));
    // The row stays in the table even for a caller whose second
    // reliability exceeds the first.
    const int row = std::clamp(static_cast<int>(7.999 * static_cast<double>(ratio)), 0, 7);
    const int col = (62 - i) / 8;
    thresh[i] = static_cast<int>(1.3 * erasure_prob_table[row][col]);
  }

  // 6.
  int xsum = 0;
  for (int i = 0; i < nn; ++i) xsum += rxprob[i];
  if (xsum <= 0) return;

  // 7-8. Erasure trials.
  float pp1 = 0.0f;
  float pp2 = 0.0f;
  int nhard_min = 32768;
  int nsoft_min = 32768;
  int ntotal_min = 32768;
  int nera_best = 0;
  int ncandidates = 0;
  for (int k = 1; k <= ntrials; ++k) {
    int era_pos[kMaxEras] = {};
    std::copy(rxdat, rxdat + nn, workdat);
    int numera = 0;
    for (int i = 0; i < nn; ++i) {
      ftrsd2_state.nseed = ftrsd2_state.nseed * 1103515245u + 12345u;
      const int ir = static_cast<int>(((ftrsd2_state.nseed / 65536u) % 32768u) * 100u / 32768u);
      if (ir < thresh[i] && numera < kMaxEras) era_pos[numera++] = indexes[62 - i];
    }
    nerr = decode_rs_int(rs, workdat, era_pos, numera, 0);
    if (nerr < 0) continue;
    ++ncandidates;
    int nhard = 0;
    int nsoft = 0;
    for (int i = 0; i < nn; ++i) {
      if (workdat[i] == rxdat[i]) continue;
      ++nhard;
      if (workdat[i] != rxdat2[i]) nsoft += rxprob[i];
    }
    float pp = 0.0f;
    getpp(workdat, pp);
    if (pp > pp1) {
      pp2 = pp1;
      pp1 = pp;
      nsoft_min = 63 * nsoft / xsum;
      ntotal_min = nsoft_min + nhard;
      nhard_min = nhard;
      nera_best = numera;
      std::copy(workdat, workdat + nn, correct);
    } else if (pp > pp2 && pp != pp1) {
      pp2 = pp;
    }
    if (nhard_min <= 41 && ntotal_min <= 71) break;
  }

  // 9.  With no scored candidate (pp1 = 0) the score ratio has no
  // meaning; it is reported as for a codeword without a runner-up.
  float ratio = pp1 > 0.0f ? (1000.0f * pp2) / pp1 : 0.0f;
  if (!std::isfinite(ratio)) ratio = 0.0f;
  param[0] = ncandidates;
  param[1] = nhard_min;
  param[2] = ncandidates != 0 ? nsoft_min : -1;
  param[3] = nera_best;
  param[4] = static_cast<int>(ratio);
  param[5] = ntotal_min;
}

}  // namespace zv
