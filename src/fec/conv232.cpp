// The rate-1/2, constraint-length-32 convolutional code of JT9 and JT10:
// tail packing, encoder, bit-reversal interleaver, and the Fano sequential
// decoder with its metric table.
#include <array>
#include <cstdint>

#include "codec/packjt.h"
#include "fec/fec.h"

namespace zv {

namespace {

constexpr std::uint32_t kPoly1 = 0xf2d05351u;  // first code bit of a pair
constexpr std::uint32_t kPoly2 = 0xe4613c47u;  // second code bit

// Byte parities, derived.
const std::array<std::uint8_t, 256> partab = [] {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int p = 0;
    for (int v = b; v != 0; v >>= 1) p ^= v & 1;
    t[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(p);
  }
  return t;
}();

// XORing the upper half onto the lower keeps the parity, so two folds reduce 32 bits to one table
// lookup.
int parity(std::uint32_t v) {
  const std::uint32_t w = v ^ (v >> 16);
  return partab[(w ^ (w >> 8)) & 0xffu];
}

// The interleaver permutation: the 8-bit reversals of 0..255 below 206, in
// order.
const std::array<int, 206> j0 = [] {
  std::array<int, 206> t{};
  int k = 0;
  for (int i = 0; i < 256; ++i) {
    int n = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) n |= 1 << (7 - b);
    // Values above 205 are skipped, so the order starts 0, 128, 64, 192, 32, 160, 96, 16: the 224
    // that belongs after 96 is left out.
    if (n <= 205) t[static_cast<std::size_t>(k++)] = n;
  }
  return t;
}();

// Column 0 of the JT9 Fano metric, rows 0..160 (row u = soft value + 128).
// Rows 161..255 continue the last slope of -2 per row; column 1 mirrors
// column 0.
constexpr int kMetric0[161] = {
    25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,
    25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,
    25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,
    24,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,   25,
    25,   25,   25,   25,   25,   24,   25,   24,   24,   24,   24,   24,   24,   24,   24,   24,
    24,   24,   24,   24,   23,   23,   23,   23,   23,   23,   22,   22,   22,   22,   21,   21,
    21,   21,   20,   20,   19,   19,   18,   18,   17,   17,   16,   15,   15,   14,   13,   12,
    11,   10,   8,    7,    6,    4,    2,    0,    -1,   -4,   -6,   -9,   -11,  -14,  -18,  -21,
    -25,  -29,  -33,  -37,  -42,  -46,  -51,  -55,  -60,  -65,  -70,  -74,  -79,  -84,  -89,  -94,
    -99,  -104, -109, -115, -119, -125, -130, -135, -140, -146, -152, -155, -160, -166, -172, -178,
    -183};

}  // namespace

// Packs twelve 6-bit words, high bit first, into bytes 0..8. Bytes 9..12 stay zero and supply the
// 31 tail bits that fano232 takes as known zeros.
void entail(const int* dgen, std::uint8_t* data0) {
  int k = 0;
  for (int i = 0; i < 13; ++i) data0[i] = 0;
  for (int w = 0; w < 12; ++w) {
    for (int b = 5; b >= 0; --b) {
      if ((dgen[w] >> b) & 1) data0[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
      ++k;
    }
  }
}

// Each data bit yields two symbols, so 206 symbols use 103 bits from 13 bytes. The 32-bit state
// drops its oldest bit by itself as it shifts.
void encode232(const std::uint8_t* dat, int nsym, std::int8_t* symbol) {
  std::uint32_t state = 0;
  int k = 0;
  for (int i = 0; k < nsym; ++i) {
    for (int j = 7; j >= 0 && k < nsym; --j) {
      state = (state << 1) | ((dat[i] >> j) & 1u);
      symbol[k++] = static_cast<std::int8_t>(parity(state & kPoly1));
      if (k < nsym) symbol[k++] = static_cast<std::int8_t>(parity(state & kPoly2));
    }
  }
}

// A positive ndir scatters (ia[1] goes to ib[128]), any other value gathers and so undoes it. ia
// and ib must not overlap, since nothing is buffered.
void interleave9(const std::int8_t* ia, int ndir, std::int8_t* ib) {
  if (ndir > 0) {
    for (int i = 0; i < 206; ++i) ib[j0[static_cast<std::size_t>(i)]] = ia[i];
  } else {
    for (int i = 0; i < 206; ++i) ib[i] = ia[j0[static_cast<std::size_t>(i)]];
  }
}

const fano_mettab& jt9_mettab() {
  static const fano_mettab table = [] {
    fano_mettab t{};
    for (int u = 0; u <= 160; ++u) t(u, 0) = kMetric0[u];
    for (int u = 161; u <= 255; ++u) t(u, 0) = t(160, 0) - 2 * (u - 160);
    // Negating a soft value maps row u to 256 - u, which gives the metric of the opposite bit. Row
    // 0 has no mirror and borrows row 1. Low rows thus favour bit 0: row 0 holds 25 and -373.
    for (int u = 1; u <= 255; ++u) t(u, 1) = t(256 - u, 0);
    t(0, 1) = t(1, 1);
    return t;
  }();
  return table;
}

// Fano search: one path is extended while its metric stays at or above threshold t; otherwise the
// search backs up to try second-best branches, or lowers t by ndelta. nstate[p] is the encoder
// state at node p with the bit under trial lowest, gamma[p] the metric up to p, tm[p] the branch
// metrics with the better first, and ii[p] the branch in use. The symbols must be in encoder
// order.
void fano232(const std::int8_t* symbol, int nbits, const fano_mettab& mettab, int ndelta,
             int maxcycles, std::uint8_t* dat, int& ncycles, int& metric, int& ierr) {
  constexpr int kMaxNodes = 104;
  // One node is kept spare because the last step writes gamma[p + 1] and nstate[p + 1] at p + 1 =
  // nbits.
  if (nbits > kMaxNodes - 1) nbits = kMaxNodes - 1;
  if (nbits < 1) {
    // No branch to decode and no byte to write.
    ncycles = 0;
    metric = 0;
    ierr = -1;
    return;
  }
  int metrics[kMaxNodes][4];
  // Nodes the search never reaches (a cycle limit that runs out early)
  // give zero data bytes rather than whatever the stack held.
  std::uint32_t nstate[kMaxNodes] = {};
  int gamma[kMaxNodes];
  int tm[kMaxNodes][2];
  int ii[kMaxNodes];

  auto mt = [&mettab](std::int8_t s, int bit) { return mettab(static_cast<int>(s) + 128, bit); };
  for (int p = 0; p < nbits; ++p) {
    const std::int8_t a = symbol[2 * p];
    const std::int8_t b = symbol[2 * p + 1];
    // The index is twice the first code bit plus the second, the same as lsym below.
    metrics[p][0] = mt(a, 0) + mt(b, 0);
    metrics[p][1] = mt(a, 0) + mt(b, 1);
    metrics[p][2] = mt(a, 1) + mt(b, 0);
    metrics[p][3] = mt(a, 1) + mt(b, 1);
  }
  // From this node on the bits are known zeros: node 72 for 103 bits.
  const int ntail = nbits - 31;

  nstate[0] = 0;
  {
    const int m0 = metrics[0][0];
    // Both polynomials have their lowest bit set, so changing the newest data bit flips both code
    // bits: pair 00 becomes 11 here, and lsym becomes lsym ^ 3 further down.
    const int m1 = metrics[0][3];
    if (m0 > m1) {
      tm[0][0] = m0;
      tm[0][1] = m1;
    } else {
      tm[0][0] = m1;
      tm[0][1] = m0;
      nstate[0] = 1;
    }
  }
  ii[0] = 0;
  gamma[0] = 0;
  int t = 0;  // threshold
  int p = 0;

  const long long limit = static_cast<long long>(nbits) * maxcycles;
  long long i = 1;
  bool complete = false;
  for (; i <= limit; ++i) {
    const int g = gamma[p] + tm[p][ii[p]];
    if (g >= t) {
      // The threshold is tightened only when this node could not have passed a higher one, which
      // keeps the search from looping. It rises by whole steps and stays at or below g: with t =
      // 0, g = 50 and ndelta = 20 it becomes 40.
      if (gamma[p] < t + ndelta) t += ndelta * ((g - t) / ndelta);
      gamma[p + 1] = g;
      nstate[p + 1] = nstate[p] << 1;
      ++p;
      if (p == nbits) {
        complete = true;
        break;
      }
      const int lsym = 2 * parity(nstate[p] & kPoly1) + parity(nstate[p] & kPoly2);
      if (p >= ntail) {
        // A tail node has a single branch, so tm[p][1] stays unset; the back-up loop must never
        // select it, hence its p < ntail test.
        tm[p][0] = metrics[p][lsym];
      } else {
        const int m0 = metrics[p][lsym];
        const int m1 = metrics[p][lsym ^ 3];
        if (m0 > m1) {
          tm[p][0] = m0;
          tm[p][1] = m1;
        } else {
          tm[p][0] = m1;
          tm[p][1] = m0;
          nstate[p] += 1;
        }
      }
      ii[p] = 0;
      continue;
    }
    // Threshold violated: back up, or lower the threshold.
    for (;;) {
      if (p == 0 || gamma[p - 1] < t) {
        // No earlier node meets the threshold, so it is lowered and the search goes forward again
        // from this node, starting with its better branch.
        t -= ndelta;
        if (ii[p] != 0) {
          ii[p] = 0;
          nstate[p] ^= 1u;
        }
        break;
      }
      --p;
      // The second branch is tried once, by flipping the newest bit. Tail nodes and nodes with
      // both branches used are passed over, and the loop backs up further.
      if (p < ntail && ii[p] != 1) {
        ii[p] = 1;
        nstate[p] ^= 1u;
        break;
      }
    }
  }

  metric = gamma[p];
  const int nbytes = (nbits + 7) / 8;
  // Node 8j-1 holds the j-th group of eight bits in its low byte. For 103 bits, nodes 7 to 95 give
  // 12 bytes, and the thirteenth is set to zero as part of the tail.
  for (int j = 1; j <= nbytes - 1; ++j) dat[j - 1] = static_cast<std::uint8_t>(nstate[8 * j - 1] & 0xffu);
  dat[nbytes - 1] = 0;
  const long long icycle = complete ? i : limit;
  ncycles = static_cast<int>(complete ? icycle + 1 : limit);
  // A path that completes on the very last allowed cycle is reported as a time-out too.
  ierr = icycle >= limit ? -1 : 0;
}

// Decodes 206 soft symbols already back in encoder order, since no de-interleaving happens here.
// limit is in cycles per bit. On a time-out msg is blank, while ltext and decodedwords keep their
// old values.
void jt9fano(const std::int8_t* softsym, int limit, fstr<22>& msg, bool& ltext, int* decodedwords) {
  constexpr int nbits = 103;
  msg = "";
  std::uint8_t dat[13];
  int ncycles = 0;
  int metric = 0;
  int ierr = 0;
  fano232(softsym, nbits, jt9_mettab(), jt9_ndelta, limit, dat, ncycles, metric, ierr);
  if (static_cast<long long>(ncycles) >= static_cast<long long>(nbits) * limit) return;

  int bytes[9];
  for (int k = 0; k < 9; ++k) bytes[k] = dat[k];
  std::int8_t bits72[72];
  unpackbits(bytes, 9, 8, bits72);
  // Regroups the nine message bytes into twelve 6-bit words, the reverse of entail.
  packbits(bits72, 12, 6, decodedwords);
  // Bit 57 of the 72, the top bit of the third field, marks free text.
  ltext = (decodedwords[9] & 8) != 0;
  unpackmsg(decodedwords, msg);
  if (msg.index("000AAA ") > 0) msg = "";
}

}  // namespace zv
