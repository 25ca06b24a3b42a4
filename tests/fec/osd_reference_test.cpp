// The ordered-statistics decoders against a slow, step-by-step version
// written with byte arrays, full row elimination, a chain-head array over
// every key and re-encoding of every candidate.  The fast decoders work on
// bit sets, a small key map and early-stopped distance sums; they must pick
// the very same codeword (same test-pattern order, first of equal
// distances kept) and report the same counts and distances.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "dsp/dsp.h"
#include "ldpc_channel.h"

namespace zv {
namespace {

// Decodes a frame by the plainest route and holds the fast decoders to its answer. ref_osd sorts
// the bits by reliability, reduces the generator so that the first K sorted positions carry the
// message, and starts from their hard decisions. It then tries flips of those positions, stepping
// with ref_nextpat and, at depths 3 and 5, looking up further pairs in ref_boxes, and keeps the
// candidate nearest to the received word. The order of patterns and of float additions matters,
// because the test compares distances for equality.
constexpr int N = 174;
constexpr int K = 91;

// Bit vectors indexed from 1 (K, N or 83 places used).
using bytes = std::array<std::int8_t, N + 1>;

bytes zeros() {
  bytes b;
  b.fill(0);
  return b;
}

// Successor of the weight-nweight pattern mi(1..k); ilead = its leftmost
// 1, or -1 with mi unchanged after the last pattern.
void ref_nextpat(bytes& mi, int k, int nweight, int& ilead) {
  // The last place where a 0 is followed by a 1 decides the step: that 0 becomes 1, what is left
  // of it stays, and the remaining ones move to the right end. With k = 5 and weight 2: 00011,
  // 00101, 00110, 01001.
  int ind = 0;
  for (int i = 1; i <= k - 1; ++i)
    if (mi[i] == 0 && mi[i + 1] == 1) ind = i;
  if (ind == 0) {
    ilead = -1;
    return;
  }
  bytes ms = zeros();
  for (int i = 1; i <= ind - 1; ++i) ms[i] = mi[i];
  ms[ind] = 1;
  if (ind + 1 < k) {
    int nz = nweight;
    for (int i = 1; i <= k; ++i) nz -= ms[i];
    for (int i = k - nz + 1; i <= k; ++i) ms[i] = 1;
  }
  mi = ms;
  for (ilead = 1; mi[ilead] == 0; ++ilead) {
  }
}

// The pair table with one chain head per key value and its cursor.
struct ref_boxes {
  // Keys have up to 19 bits, so they stay below 524288, and there are 91 * 90 / 2 = 4095 pairs.
  // Pairs are numbered from 1 and -1 means none; np links pairs with equal keys.
  std::vector<int> fp = std::vector<int>(525001, -1);
  std::vector<int> np = std::vector<int>(5001, -1);
  std::vector<int> idx1 = std::vector<int>(5001, -1);
  std::vector<int> idx2 = std::vector<int>(5001, -1);
  int lastpat = -1;
  int inext = -1;

  static int key_of(const bytes& e2, int ntau) {
    int ikey = 0;
    for (int i = 1; i <= ntau; ++i)
      if (e2[i] == 1) ikey += 1 << (ntau - i);
    return ikey;
  }

  // Appends the pair at the tail of its key's chain, so fetchit returns pairs in the order they
  // were entered; with equal distances that order decides the winner. A call with lreset set
  // clears the table first and switches the flag off for the caller.
  void boxit(bool& lreset, const bytes& e2, int ntau, int nentry, int ipos1, int ipos2) {
    if (lreset) {
      std::fill(fp.begin(), fp.end(), -1);
      std::fill(np.begin(), np.end(), -1);
      std::fill(idx1.begin(), idx1.end(), -1);
      std::fill(idx2.begin(), idx2.end(), -1);
      lreset = false;
    }
    idx1[nentry] = ipos1;
    idx2[nentry] = ipos2;
    const int ikey = key_of(e2, ntau);
    if (fp[ikey] == -1) {
      fp[ikey] = nentry;
    } else {
      int n = fp[ikey];
      while (np[n] != -1) n = np[n];
      np[n] = nentry;
    }
  }

  // Hands out one pair per call. Repeating the last key moves on along its chain, another key
  // starts at its head, and both positions are -1 once the chain is used up.
  void fetchit(bool& lreset, const bytes& e2, int ntau, int& ipos1, int& ipos2) {
    if (lreset) {
      lreset = false;
      lastpat = -1;
    }
    const int ikey = key_of(e2, ntau);
    const int entry = ikey == lastpat ? inext : fp[ikey];
    if (entry > 0) {
      ipos1 = idx1[entry];
      ipos2 = idx2[entry];
      inext = np[entry];
    } else {
      ipos1 = ipos2 = inext = -1;
    }
    lastpat = ikey;
  }
};

using test::osd_result;

osd_result ref_osd(const float* llr, const std::int8_t* apmask, int ndeep, bool ft4) {
  const auto& gen = ft8_mod1.gen;
  bytes hdec = zeros(), apmaskr = zeros();
  std::vector<float> absrx(N + 1);
  for (int i = 1; i <= N; ++i) {
    // A value of exactly 0, of either sign, counts as a 1; the coarse frames of the test contain
    // such values.
    hdec[i] = llr[i - 1] >= 0.0f ? 1 : 0;
    absrx[i] = std::fabs(llr[i - 1]);
    apmaskr[i] = apmask[i - 1];
  }
  std::vector<int> indx(N + 1), iperm(N + 1);
  indexx(absrx.data() + 1, N, indx.data() + 1);
  // indexx sorts ascending, so reading its result backwards puts the most reliable bit first.
  for (int j = 1; j <= N; ++j) iperm[j] = indx[N + 1 - j];

  std::vector<bytes> gb(K + 1, zeros());  // gbasis(row, column)
  for (int r = 1; r <= K; ++r)
    for (int c = 1; c <= N; ++c) gb[r][c] = gen(r, iperm[c]);
  for (int id = 1; id <= K; ++id) {
    int icol = 0;
    // When the diagonal holds a 0, the nearest column to the right with a 1 takes its place, up to
    // column K + 20 = 111. iperm is swapped along with it, or the way back to transmitted order
    // would be lost.
    for (int c = id; c <= K + 20; ++c) {
      if (gb[id][c] == 1) {
        icol = c;
        break;
      }
    }
    if (icol == 0) continue;
    if (icol != id) {
      for (int r = 1; r <= K; ++r) std::swap(gb[r][id], gb[r][icol]);
      std::swap(iperm[id], iperm[icol]);
    }
    // Clearing above as well as below the pivot turns its column into a unit vector, so a message
    // bit appears unchanged at its basis position.
    for (int ii = 1; ii <= K; ++ii)
      if (ii != id && gb[ii][id] == 1)
        for (int c = 1; c <= N; ++c) gb[ii][c] ^= gb[id][c];
  }
  {
    // Reordered only now, because the elimination may have changed iperm.
    bytes h = zeros(), a = zeros();
    std::vector<float> r(N + 1);
    for (int j = 1; j <= N; ++j) {
      h[j] = hdec[iperm[j]];
      a[j] = apmaskr[iperm[j]];
      r[j] = absrx[iperm[j]];
    }
    hdec = h;
    apmaskr = a;
    absrx = r;
  }
  // Encoding on the basis: the sum of the rows of gbasis (columns of g2).
  auto encode = [&gb](const bytes& me) {
    bytes c = zeros();
    for (int i = 1; i <= K; ++i)
      if (me[i] == 1)
        for (int j = 1; j <= N; ++j) c[j] ^= gb[i][j];
    return c;
  };
  auto disagreements = [&hdec](const bytes& c) {
    int n = 0;
    for (int j = 1; j <= N; ++j) n += c[j] != hdec[j];
    return n;
  };

  bytes m0 = zeros();
  for (int i = 1; i <= K; ++i) m0[i] = hdec[i];
  bytes cw = encode(m0);
  int nhardmin = disagreements(cw);
  float dmin = 0.0f;
  for (int j = 1; j <= N; ++j)
    if (cw[j] != hdec[j]) dmin += absrx[j];

  if (ndeep != 0) {
    if (ndeep > 5) ndeep = 5;
    // nbasewt is the number of flips in the largest base pattern, lextend adds one more flip, and
    // lboxmatch adds pairs chosen by their first ntau parity bits. Depth 1 thus tries single
    // flips, depth 2 also pairs, and depth 5 reaches two plus two.
    int nbasewt = 1, ntau = 0;
    bool lextend = false, lboxmatch = false;
    if (ndeep == 2) lextend = true;
    if (ndeep == 3) lextend = lboxmatch = true, ntau = 14;
    if (ndeep == 4) nbasewt = 2, lextend = true, ntau = 19;
    if (ndeep == 5) nbasewt = 2, lextend = lboxmatch = true, ntau = 19;

    auto consider = [&](const bytes& cand, float d) {
      if (d < dmin) {
        dmin = d;
        cw = cand;
        nhardmin = disagreements(cand);
      }
    };
    auto flipped = [&m0](const bytes& mi) {
      bytes me = zeros();
      for (int i = 1; i <= K; ++i) me[i] = m0[i] ^ mi[i];
      return me;
    };
    auto masked = [&apmaskr](const bytes& mi) {
      for (int p = 1; p <= K; ++p)
        if (mi[p] == 1 && apmaskr[p] == 1) return true;
      return false;
    };

    for (int w = 1; w <= nbasewt; ++w) {
      bytes mbase = zeros();
      for (int i = K + 1 - w; i <= K; ++i) mbase[i] = 1;
      int ilead = K + 1 - w;
      bytes ebase = zeros(), ecand = zeros();
      float dbase = 0.0f;
      while (ilead >= 0) {
        // q = ilead is the base pattern itself; smaller q add a flip left of its leading one, so a
        // larger pattern comes up just once. Flips 90 and 91 arise from base 91 with q = 90, not
        // from base 90.
        const int nlow = (!lextend && w == nbasewt) ? ilead : 1;
        for (int q = ilead; q >= nlow; --q) {
          bytes mi = mbase;
          mi[q] = 1;
          if (masked(mi)) continue;
          const bytes me = flipped(mi);
          int nmiss = 0;
          // Encoded in full once per base. A masked base masks its extensions too, so they cannot
          // meet an ebase left from an earlier base.
          if (q == ilead) {
            const bytes c = encode(me);
            for (int j = 1; j <= 83; ++j) ebase[j] = c[K + j] ^ hdec[K + j];
            ecand = ebase;
            for (int j = 1; j <= 40; ++j) nmiss += ebase[j];
            nmiss += 1;
            dbase = 0.0f;
            for (int p = 1; p <= K; ++p)
              if (me[p] != hdec[p]) dbase += absrx[p];
          } else {
            for (int j = 1; j <= 83; ++j) ecand[j] = ebase[j] ^ gb[q][K + j];
            for (int j = 1; j <= 40; ++j) nmiss += ecand[j];
            nmiss += 2;
          }
          // Drops unlikely patterns by their first 40 parity bits: a base with 11 errors there has
          // nmiss 12 and is tried, one with 12 is not; an extension may have at most 10.
          if (nmiss > 12) continue;
          const bytes cand = encode(me);
          // Float sums depend on the order of addition, so the distance is built from fixed parts:
          // basis, extra flip, parity.
          float s = 0.0f;
          for (int j = 1; j <= 83; ++j)
            if (ecand[j] == 1) s += absrx[K + j];
          const float dq = q != ilead && cand[q] != hdec[q] ? absrx[q] : 0.0f;
          consider(cand, dbase + dq + s);
        }
        ref_nextpat(mbase, K, w, ilead);
      }
    }

    if (lboxmatch) {
      ref_boxes box;
      bool lreset = true;
      int nentry = 0;
      bytes e2 = zeros();
      // Pairs run from the unreliable end: (91, 90) is entry 1, (91, 89) entry 2. The key is the
      // change both flips make to the first ntau parity bits.
      for (int ipos1 = K; ipos1 >= 2; --ipos1) {
        for (int ipos2 = ipos1 - 1; ipos2 >= 1; --ipos2) {
          ++nentry;
          for (int i = 1; i <= ntau; ++i) e2[i] = gb[ipos1][K + i] ^ gb[ipos2][K + i];
          box.boxit(lreset, e2, ntau, nentry, ipos1, ipos2);
        }
      }
      bytes mbase = zeros();
      for (int i = K + 1 - nbasewt; i <= K; ++i) mbase[i] = 1;
      int ilead = K + 1 - nbasewt;
      // This reset only restarts the lookup; the table filled above stays.
      lreset = true;
      while (ilead >= 0) {
        const bytes c = encode(flipped(mbase));
        bytes ebase = zeros();
        for (int j = 1; j <= 83; ++j) ebase[j] = c[K + j] ^ hdec[K + j];
        // Pass 0 asks for pairs that cancel all of the first ntau parity errors, the others for
        // pairs that leave just bit i2 wrong.
        for (int i2 = 0; i2 <= ntau; ++i2) {
          bytes r2pat = ebase;
          if (i2 > 0) r2pat[i2] ^= 1;
          for (;;) {
            int ipos1 = -1, ipos2 = -1;
            box.fetchit(lreset, r2pat, ntau, ipos1, ipos2);
            if (ipos1 < 0 || ipos2 < 0) break;
            bytes mi = mbase;
            mi[ipos1] = mi[ipos2] = 1;
            int weight = 0;
            for (int i = 1; i <= K; ++i) weight += mi[i];
            // A pair that shares a place with the base adds fewer than two flips: base 91 with
            // pair (91, 50) has weight 2 and is refused when nbasewt is 1. The break gives up the
            // rest of the chain, not just this pair.
            if (masked(mi) || weight <= nbasewt + 1) break;
            const bytes cand = encode(flipped(mi));
            float d = 0.0f;
            for (int j = 1; j <= N; ++j)
              if (cand[j] != hdec[j]) d += absrx[j];
            consider(cand, d);
          }
        }
        ref_nextpat(mbase, K, nbasewt, ilead);
      }
    }
  }

  osd_result out;
  // iperm leads back to transmitted order, which the CRC below needs.
  for (int j = 1; j <= N; ++j) out.cw[iperm[j] - 1] = cw[j];
  for (int k = 0; k < 77; ++k) out.m77[k] = out.cw[k];
  bool bad = false;
  if (ft4) {
    int nbadcrc = 0;
    chkcrc14a(out.cw, nbadcrc);
    bad = nbadcrc == 1;
  } else {
    std::int8_t block[96] = {};
    for (int k = 0; k < 77; ++k) block[k] = out.cw[k];
    for (int k = 0; k < 14; ++k) block[82 + k] = out.cw[77 + k];
    int ncrc = 0;
    get_crc14(block, 96, ncrc);
    bad = ncrc != 0;
  }
  // A failed CRC always shows in the sign, also with no disagreement.
  out.nhardmin = bad ? (nhardmin > 0 ? -nhardmin : -1) : nhardmin;
  out.dmin = dmin;
  return out;
}

TEST(OsdReference, FastDecodersPickTheSameCodeword) {
  test::fill_ft8_generators();
  const unsigned seed = 174091;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 1.5f);
  std::uniform_int_distribution<int> pick(0, N - 1);
  int crc_good = 0;
  int changed = 0;
#ifdef NDEBUG
  constexpr int kFrames = 250;
#else
  constexpr int kFrames = 60;  // the step-by-step version is slow unoptimised
#endif
  for (int f = 0; f < kFrames; ++f) {
    std::int8_t m77[77], sent[N];
    float llr[N];
    ch.frame(m77, sent, llr);
    // Every third frame on a coarse scale of four levels: many equal
    // reliabilities, exact zeros and candidates at exactly equal distances.
    const bool coarse = f % 3 == 1;
    if (coarse) {
      for (float& v : llr) {
        const float a = std::fabs(v);
        const float level = a < 0.5f ? 0.0f : a < 3.0f ? 1.0f : a < 7.0f ? 2.0f : 3.0f;
        v = std::copysign(level, v);
      }
    }
    // Every second frame with a-priori bits.
    std::int8_t apmask[N] = {};
    if (f % 2 == 1)
      for (int k = 0; k < 25; ++k) apmask[pick(ch.rng)] = 1;
    // Coarse scale, mask and depth repeat every 3, 2 and 5 frames, so 30 frames cover all their
    // combinations.
    const int ndeep = 1 + f % 5;
    SCOPED_TRACE(testing::Message() << "frame " << f << " ndeep " << ndeep << (coarse ? " coarse" : "")
                                    << (f % 2 == 1 ? " masked" : ""));
    const osd_result want = ref_osd(llr, apmask, ndeep, false);
    osd_result got = test::run_osd(false, llr, apmask, ndeep);
    ASSERT_TRUE(test::same_bits(got.cw, want.cw, N));
    ASSERT_TRUE(test::same_bits(got.m77, want.m77, 77));
    ASSERT_EQ(got.nhardmin, want.nhardmin);
    ASSERT_EQ(got.dmin, want.dmin);
    if (want.nhardmin >= 0) ++crc_good;
    // Compare with order 0 to count the frames the search changed.
    const osd_result o0 = test::run_osd(false, llr, apmask, 0);
    if (!test::same_bits(o0.cw, want.cw, N)) ++changed;
    if (ndeep == 3) {
      const osd_result want4 = ref_osd(llr, apmask, 3, true);
      got = test::run_osd(true, llr, apmask, 3);
      ASSERT_TRUE(test::same_bits(got.cw, want4.cw, N));
      ASSERT_EQ(got.nhardmin, want4.nhardmin);
      ASSERT_EQ(got.dmin, want4.dmin);
    }
  }
  std::printf("%d frames: %d with a good CRC, %d changed by the search\n", kFrames, crc_good, changed);
  // The comparison is only worth something when the search does work.
  EXPECT_GE(changed, kFrames / 3);
}

}  // namespace
}  // namespace zv
