// Ordered-statistics decoding of the LDPC (174,91) code.
//
// The generator is reduced to a basis on the 91 most reliable positions;
// the hard decisions of the basis are re-encoded and small sets of basis
// positions are flipped (test patterns), the codeword at the smallest soft
// distance being kept.  Deeper efforts add a second flip below each base
// pattern and a box-and-match search over a table of position pairs keyed
// by the first parity positions they change.
//
// Codewords in the reordered position order are 174-bit sets (bits174),
// position p in bit p-1, so that encoding a pattern is a few word XORs.
// The pair table belongs to a workspace allocated once per thread for the
// FT8 decoder and once per process for the FT4 copy; between calls it rests
// empty, and a call clears only the keys it stored.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "dsp/dsp.h"
#include "fec/fec.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

using gen_matrix = farray2<std::int8_t, 1, 91, 1, 174>;

// Population count without relying on a hardware instruction (the build
// targets the baseline instruction set, where the builtin is a call).
inline int popcount64(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

struct bits174 {
  std::uint64_t w[3] = {0, 0, 0};

  bool test(int p) const { return (w[(p - 1) >> 6] >> ((p - 1) & 63)) & 1u; }
  void set(int p) { w[(p - 1) >> 6] |= std::uint64_t{1} << ((p - 1) & 63); }
  bits174& operator^=(const bits174& o) {
    w[0] ^= o.w[0];
    w[1] ^= o.w[1];
    w[2] ^= o.w[2];
    return *this;
  }
  friend bits174 operator^(bits174 a, const bits174& b) { return a ^= b; }
  bool intersects(const bits174& o) const {
    return ((w[0] & o.w[0]) | (w[1] & o.w[1]) | (w[2] & o.w[2])) != 0;
  }
  int count() const { return popcount64(w[0]) + popcount64(w[1]) + popcount64(w[2]); }
};

// base + the sum of absrx over the set positions (increasing order), or
// +infinity as soon as the running total reaches bound: the terms are not
// negative, so such a candidate could not be strictly better.
float soft_distance_below(float base, const bits174& a, const float* absrx, float bound) {
  float s = 0.0f;
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    for (std::uint64_t v = a.w[i]; v != 0; v &= v - 1) {
      s += absrx[64 * i + std::countr_zero(v) + 1];
      if ((++n & 7) == 0 && base + s >= bound) return std::numeric_limits<float>::infinity();
    }
  }
  return base + s;
}

// Masks of position ranges.
bits174 range_mask(int p1, int p2) {
  bits174 m;
  for (int p = p1; p <= p2; ++p) m.set(p);
  return m;
}
const bits174 kBasis = range_mask(1, 91);
const bits174 kParity = range_mask(92, 174);
const bits174 kFirst40 = range_mask(92, 131);

int count_in(const bits174& a, const bits174& mask) {
  return popcount64(a.w[0] & mask.w[0]) + popcount64(a.w[1] & mask.w[1]) +
         popcount64(a.w[2] & mask.w[2]);
}

bits174 and_mask(const bits174& a, const bits174& mask) {
  bits174 r;
  for (int i = 0; i < 3; ++i) r.w[i] = a.w[i] & mask.w[i];
  return r;
}

// Sum of absrx over the set positions, in increasing position order.
float soft_sum(const bits174& a, const float* absrx) {
  float s = 0.0f;
  for (int i = 0; i < 3; ++i) {
    std::uint64_t v = a.w[i];
    while (v != 0) {
      const int b = std::countr_zero(v);
      s += absrx[64 * i + b + 1];
      v &= v - 1;
    }
  }
  return s;
}

// Successor of the weight-nweight pattern mi over positions 1..k (k <= 91)
// in the search order; ilead = its leftmost 1, or -1 (mi unchanged) after
// the last pattern.  The order: take the last place ind whose 0 is followed
// by a 1, move that 1 to ind, and gather the remaining ones at the end.
void nextpat91(bits174& mi, int k, int nweight, int& ilead) {
  // Only words 0 and 1 hold positions 1..91.
  const unsigned __int128 m = (static_cast<unsigned __int128>(mi.w[1]) << 64) | mi.w[0];
  const unsigned __int128 one = 1;
  const unsigned __int128 span = (one << (k - 1)) - 1;  // positions 1..k-1
  // Bit i-1 set when position i holds 0 and position i+1 holds 1.
  const unsigned __int128 cand = ~m & (m >> 1) & span;
  if (cand == 0) {
    ilead = -1;
    return;
  }
  const auto hi = static_cast<std::uint64_t>(cand >> 64);
  const auto lo = static_cast<std::uint64_t>(cand);
  const int ind = hi != 0 ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(lo);  // highest bit + 1
  unsigned __int128 ms = (m & ((one << (ind - 1)) - 1)) | (one << (ind - 1));
  if (ind + 1 < k) {
    const int nz = nweight - popcount64(static_cast<std::uint64_t>(ms)) -
                   popcount64(static_cast<std::uint64_t>(ms >> 64));
    if (nz > 0) ms |= ((one << nz) - 1) << (k - nz);
  }
  mi.w[0] = static_cast<std::uint64_t>(ms);
  mi.w[1] = static_cast<std::uint64_t>(ms >> 64);
  ilead = mi.w[0] != 0 ? std::countr_zero(mi.w[0]) + 1 : std::countr_zero(mi.w[1]) + 65;
}

// The first pattern of weight w: ones at k-w+1..k.
bits174 first_pattern(int k, int w) {
  bits174 m;
  for (int i = k - w + 1; i <= k; ++i) m.set(i);
  return m;
}

constexpr int kMaxEntries = 5000;

// Pair table of the box-and-match stage and its look-up cursor.  Entries
// (numbered from 1) hold a pair of basis positions and the next entry of
// the same key; the chain head of a key (keys below 2^19) is found through
// a small open-addressing map, which holds the at most 4095 keys of one
// stage, instead of a head array over all 2^19 keys.
struct osd_workspace {
  static constexpr int kSlots = 8192;  // power of two, twice the pairs
  std::vector<int> slot_key;  // -1 free
  std::vector<int> slot_head;
  std::vector<int> idx1;      // entry -> ipos1 (1..kMaxEntries)
  std::vector<int> idx2;      // entry -> ipos2
  std::vector<int> np;        // entry -> next entry of the same key, -1 at the end
  std::vector<int> tail;      // slot -> last entry of its chain
  std::vector<int> used;      // slots taken in this stage
  int lastpat = -1;           // cursor: key of the previous look-up
  int inext = -1;             //         next entry of that key's chain

  osd_workspace()
      : slot_key(kSlots, -1), slot_head(kSlots, -1), idx1(kMaxEntries + 1, -1),
        idx2(kMaxEntries + 1, -1), np(kMaxEntries + 1, -1), tail(kSlots, -1) {
    used.reserve(4096);
  }

  // The slot of key, or the free slot where it would go.
  int find_slot(int key) const {
    int h = static_cast<int>((static_cast<std::uint32_t>(key) * 2654435761u) >> 19) & (kSlots - 1);
    while (slot_key[static_cast<std::size_t>(h)] != -1 && slot_key[static_cast<std::size_t>(h)] != key)
      h = (h + 1) & (kSlots - 1);
    return h;
  }

  // Head of the chain of key, -1 if none.
  int head(int key) const {
    const int h = find_slot(key);
    return slot_key[static_cast<std::size_t>(h)] == key ? slot_head[static_cast<std::size_t>(h)] : -1;
  }

  // Appends the pair as entry nentry to the chain of key.
  void insert(int nentry, int key, int ipos1, int ipos2) {
    idx1[static_cast<std::size_t>(nentry)] = ipos1;
    idx2[static_cast<std::size_t>(nentry)] = ipos2;
    np[static_cast<std::size_t>(nentry)] = -1;
    const auto h = static_cast<std::size_t>(find_slot(key));
    if (slot_key[h] == -1) {
      slot_key[h] = key;
      slot_head[h] = nentry;
      used.push_back(static_cast<int>(h));
    } else {
      np[static_cast<std::size_t>(tail[h])] = nentry;
    }
    tail[h] = nentry;
  }

  // The next stored pair of this key; repeating the previous key continues
  // its chain.
  void fetch(bool& lreset, int key, int& ipos1, int& ipos2) {
    if (lreset) {
      lreset = false;
      lastpat = -1;
    }
    const int entry = key == lastpat ? inext : head(key);
    if (entry > 0) {
      ipos1 = idx1[static_cast<std::size_t>(entry)];
      ipos2 = idx2[static_cast<std::size_t>(entry)];
      inext = np[static_cast<std::size_t>(entry)];
    } else {
      ipos1 = -1;
      ipos2 = -1;
      inext = -1;
    }
    lastpat = key;
  }

  // Back to an empty table for the next stage.
  void release() {
    for (int h : used) slot_key[static_cast<std::size_t>(h)] = -1;
    used.clear();
  }
};

std::unique_ptr<osd_workspace> new_workspace() {
  try {
    return std::make_unique<osd_workspace>();
  } catch (const std::bad_alloc&) {
    std::fputs("Not enough memory\n", stderr);
    std::exit(1);
  }
}

osd_workspace& ft8_workspace() {
  thread_local std::unique_ptr<osd_workspace> ws = new_workspace();
  return *ws;
}

osd_workspace& ft4_workspace() {
  static std::unique_ptr<osd_workspace> ws = new_workspace();
  return *ws;
}

const gen_matrix& ft4_gen() {
  static const std::unique_ptr<gen_matrix> gen = [] {
    auto g = std::make_unique<gen_matrix>();
    ldpc174_fill_gen(*g);
    return g;
  }();
  return *gen;
}

enum class crc_test { block96, message91 };

bool crc_fails(const std::int8_t* cw, crc_test kind) {
  if (kind == crc_test::message91) {
    int nbadcrc = 0;
    chkcrc14a(cw, nbadcrc);
    return nbadcrc == 1;
  }
  std::int8_t block[96] = {};
  for (int k = 0; k < 77; ++k) block[k] = cw[k];
  for (int k = 0; k < 14; ++k) block[82 + k] = cw[77 + k];
  int ncrc = 0;
  get_crc14(block, 96, ncrc);
  return ncrc != 0;
}

void osd_decode(const gen_matrix& gen, osd_workspace& ws, crc_test kind, const float* llr,
                const std::int8_t* apmask, int& ndeep, std::int8_t* message77, std::int8_t* cw,
                int& nhardmin, float& dmin) {
  constexpr int N = ldpc::N;
  constexpr int K = ldpc::K;

  // 1-2. Hard decisions, reliabilities, and the order of decreasing
  // reliability.
  float absrx0[N + 1];
  for (int i = 1; i <= N; ++i) absrx0[i] = std::fabs(llr[i - 1]);
  int indx[N + 1];
  indexx(absrx0 + 1, N, indx + 1);
  int iperm[N + 1];
  for (int j = 1; j <= N; ++j) iperm[j] = indx[N + 1 - j];

  // 3. Basis on the most reliable positions, by elimination without row
  // exchanges.  The elimination runs on the columns of gbasis, each a set
  // of rows (bit r-1 = row r): exchanging two columns is then one swap, and
  // adding row id to the rows ii that hold a 1 in column id flips, in every
  // column with a 1 in row id, exactly those rows.
  std::uint64_t col[N + 1][2];
  for (int j = 1; j <= N; ++j) {
    const std::int8_t* column = &gen(1, iperm[j]);
    std::uint64_t w0 = 0;
    std::uint64_t w1 = 0;
    for (int r = 0; r < 64; ++r) w0 |= static_cast<std::uint64_t>(column[r] & 1) << r;
    for (int r = 64; r < K; ++r) w1 |= static_cast<std::uint64_t>(column[r] & 1) << (r - 64);
    col[j][0] = w0;
    col[j][1] = w1;
  }
  for (int id = 1; id <= K; ++id) {
    const int word = (id - 1) >> 6;
    const int bit = (id - 1) & 63;
    int icol = 0;
    for (int c = id; c <= K + 20; ++c) {
      if ((col[c][word] >> bit) & 1u) {
        icol = c;
        break;
      }
    }
    if (icol == 0) continue;
    if (icol != id) {
      std::swap(col[id][0], col[icol][0]);
      std::swap(col[id][1], col[icol][1]);
      std::swap(iperm[id], iperm[icol]);
    }
    // The rows to change: those with a 1 in column id, other than id.
    std::uint64_t r0 = col[id][0];
    std::uint64_t r1 = col[id][1];
    if (word == 0) {
      r0 &= ~(std::uint64_t{1} << bit);
    } else {
      r1 &= ~(std::uint64_t{1} << bit);
    }
    if ((r0 | r1) == 0) continue;
    for (int c = 1; c <= N; ++c) {
      const std::uint64_t m = std::uint64_t{0} - ((col[c][word] >> bit) & 1u);
      col[c][0] ^= r0 & m;
      col[c][1] ^= r1 & m;
    }
  }
  // rows[r]: row r of gbasis over the reordered positions.
  bits174 rows[K + 1];
  for (int c = 1; c <= N; ++c) {
    for (int w = 0; w < 2; ++w)
      for (std::uint64_t v = col[c][w]; v != 0; v &= v - 1) rows[64 * w + std::countr_zero(v) + 1].set(c);
  }

  // 4. Hard decisions, reliabilities and mask in the reordered positions.
  bits174 hd;
  bits174 apm;
  float absrx[N + 1];
  for (int j = 1; j <= N; ++j) {
    const int p = iperm[j];
    if (llr[p - 1] >= 0.0f) hd.set(j);
    if (apmask[p - 1] == 1) apm.set(j);
    absrx[j] = absrx0[p];
  }

  // Encoding on the basis: XOR of the rows of the pattern's positions.
  auto encode = [&rows](const bits174& m) {
    bits174 c;
    for (int i = 0; i < 2; ++i) {
      std::uint64_t v = m.w[i];
      while (v != 0) {
        c ^= rows[64 * i + std::countr_zero(v) + 1];
        v &= v - 1;
      }
    }
    return c;
  };

  // 5. Order 0.
  const bits174 m0 = and_mask(hd, kBasis);
  const bits174 c0 = encode(m0);
  bits174 best = c0;
  {
    const bits174 diff = c0 ^ hd;
    nhardmin = diff.count();
    dmin = soft_sum(diff, absrx);
  }

  if (ndeep != 0) {
    if (ndeep > 5) ndeep = 5;
    int nbasewt = 1;
    bool lextend = false;
    bool lboxmatch = false;
    int ntau = 0;
    switch (ndeep) {
      case 2: lextend = true; break;
      case 3: lextend = true; lboxmatch = true; ntau = 14; break;
      case 4: nbasewt = 2; lextend = true; ntau = 19; break;
      case 5: nbasewt = 2; lextend = true; lboxmatch = true; ntau = 19; break;
      default: break;  // 1 and negative values
    }

    auto consider = [&](const bits174& cand, float d) {
      if (d < dmin) {
        dmin = d;
        best = cand;
        nhardmin = (cand ^ hd).count();
      }
    };

    // Parity part of every basis row, for the extension test.
    bits174 rowpar[K + 1];
    for (int q = 1; q <= K; ++q) rowpar[q] = and_mask(rows[q], kParity);

    // 6. Pattern search.
    for (int w = 1; w <= nbasewt; ++w) {
      bits174 mb = first_pattern(K, w);
      int ilead = K + 1 - w;
      bits174 cbase;
      bits174 ebase;
      float dbase = 0.0f;
      while (ilead >= 0) {
        // Every extension contains the base pattern: a masked base
        // pattern skips them all.
        if (!mb.intersects(apm)) {
          const int nlow = (!lextend && w == nbasewt) ? ilead : 1;
          for (int q = ilead; q >= nlow; --q) {
            if (apm.test(q)) continue;
            if (q == ilead) {
              cbase = c0 ^ encode(mb);
              ebase = and_mask(cbase ^ hd, kParity);
              dbase = soft_sum(mb, absrx);
              if (count_in(ebase, kFirst40) + 1 > 12) continue;
              consider(cbase, soft_distance_below(dbase, ebase, absrx, dmin));
            } else {
              const bits174 ecand = ebase ^ rowpar[q];
              if (count_in(ecand, kFirst40) + 2 > 12) continue;
              const bits174 cand = cbase ^ rows[q];
              const float dq = cand.test(q) != hd.test(q) ? absrx[q] : 0.0f;
              consider(cand, soft_distance_below(dbase + dq, ecand, absrx, dmin));
            }
          }
        }
        nextpat91(mb, K, w, ilead);
      }
    }

    // 7. Box-and-match.
    if (lboxmatch) {
      int colkey[K + 1];
      for (int j = 1; j <= K; ++j) {
        int key = 0;
        for (int i = 1; i <= ntau; ++i) key = (key << 1) | (rows[j].test(K + i) ? 1 : 0);
        colkey[j] = key;
      }
      int key0 = 0;
      for (int i = 1; i <= ntau; ++i) key0 = (key0 << 1) | (c0.test(K + i) != hd.test(K + i) ? 1 : 0);
      int nentry = 0;
      for (int ipos1 = K; ipos1 >= 2; --ipos1) {
        for (int ipos2 = ipos1 - 1; ipos2 >= 1; --ipos2) {
          ++nentry;
          ws.insert(nentry, colkey[ipos1] ^ colkey[ipos2], ipos1, ipos2);
        }
      }

      bits174 mb = first_pattern(K, nbasewt);
      int ilead = K + 1 - nbasewt;
      bool lreset = true;
      while (ilead >= 0) {
        const bits174 cbase = c0 ^ encode(mb);
        // Keys are linear: the key of the base pattern's parity discrepancy
        // is that of order 0 XOR the keys of its rows.
        int kbase = key0;
        for (int i = 0; i < 2; ++i)
          for (std::uint64_t v = mb.w[i]; v != 0; v &= v - 1) kbase ^= colkey[64 * i + std::countr_zero(v) + 1];
        for (int i2 = 0; i2 <= ntau; ++i2) {
          const int key = i2 > 0 ? kbase ^ (1 << (ntau - i2)) : kbase;
          for (;;) {
            int ipos1 = -1;
            int ipos2 = -1;
            ws.fetch(lreset, key, ipos1, ipos2);
            if (ipos1 < 0 || ipos2 < 0) break;
            bits174 mi = mb;
            mi.set(ipos1);
            mi.set(ipos2);
            if (mi.intersects(apm) || mi.count() <= nbasewt + 1) break;
            const bits174 cand = cbase ^ rows[ipos1] ^ rows[ipos2];
            consider(cand, soft_distance_below(0.0f, cand ^ hd, absrx, dmin));
          }
        }
        nextpat91(mb, K, nbasewt, ilead);
      }
      ws.release();
    }
  }

  // 8. Back to codeword order; the CRC decides the sign of nhardmin.
  for (int j = 1; j <= N; ++j) cw[iperm[j] - 1] = best.test(j) ? 1 : 0;
  for (int k = 0; k < 77; ++k) message77[k] = cw[k];
  if (crc_fails(cw, kind)) {
    // A CRC failure must show even when cw agrees with every hard
    // decision.
    nhardmin = nhardmin > 0 ? -nhardmin : -1;
  }
}

}  // namespace

void osd174_91(const float* llr, const std::int8_t* apmask, int& ndeep, std::int8_t* message77,
               std::int8_t* cw, int& nhardmin, float& dmin) {
  osd_decode(ft8_mod1.gen, ft8_workspace(), crc_test::block96, llr, apmask, ndeep, message77, cw,
             nhardmin, dmin);
}

void osd4_174_91(const float* llr, const std::int8_t* apmask, int& ndeep, std::int8_t* message77,
                 std::int8_t* cw, int& nhardmin, float& dmin) {
  osd_decode(ft4_gen(), ft4_workspace(), crc_test::message91, llr, apmask, ndeep, message77, cw,
             nhardmin, dmin);
}

}  // namespace zv
