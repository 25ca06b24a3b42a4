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
// The pair table (2 MB) belongs to a workspace allocated once per thread
// for the FT8 decoder and once per process for the FT4 copy; between calls
// it rests with every chain head at -1, and a call resets only the heads it
// used.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "dsp/dsp.h"
#include "fec/fec.h"
#include "ft8/ft8_mod1.h"

namespace zv {

namespace {

using gen_matrix = farray2<std::int8_t, 1, 91, 1, 174>;

struct bits174 {
  std::uint64_t w[3] = {0, 0, 0};

  bool test(int p) const { return (w[(p - 1) >> 6] >> ((p - 1) & 63)) & 1u; }
  void set(int p) { w[(p - 1) >> 6] |= std::uint64_t{1} << ((p - 1) & 63); }
  void flip(int p) { w[(p - 1) >> 6] ^= std::uint64_t{1} << ((p - 1) & 63); }
  bits174& operator^=(const bits174& o) {
    w[0] ^= o.w[0];
    w[1] ^= o.w[1];
    w[2] ^= o.w[2];
    return *this;
  }
  friend bits174 operator^(bits174 a, const bits174& b) { return a ^= b; }
  friend bits174 operator|(const bits174& a, const bits174& b) {
    bits174 r;
    for (int i = 0; i < 3; ++i) r.w[i] = a.w[i] | b.w[i];
    return r;
  }
  bool intersects(const bits174& o) const {
    return ((w[0] & o.w[0]) | (w[1] & o.w[1]) | (w[2] & o.w[2])) != 0;
  }
  int count() const { return std::popcount(w[0]) + std::popcount(w[1]) + std::popcount(w[2]); }
};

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
  return std::popcount(a.w[0] & mask.w[0]) + std::popcount(a.w[1] & mask.w[1]) +
         std::popcount(a.w[2] & mask.w[2]);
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

// Successor of the weight-nweight pattern mi(1..k) in the search order;
// ilead = its leftmost 1, or -1 (mi unchanged) after the last pattern.
void nextpat91(std::int8_t* mi, int k, int nweight, int& ilead) {
  int ind = -1;
  for (int i = 1; i <= k - 1; ++i)
    if (mi[i] == 0 && mi[i + 1] == 1) ind = i;
  if (ind < 0) {
    ilead = -1;
    return;
  }
  std::int8_t ms[92] = {};
  for (int i = 1; i <= ind - 1; ++i) ms[i] = mi[i];
  ms[ind] = 1;
  if (ind + 1 < k) {
    int nz = nweight;
    for (int i = 1; i <= k; ++i) nz -= ms[i];
    for (int i = k - nz + 1; i <= k; ++i) ms[i] = 1;
  }
  for (int i = 1; i <= k; ++i) mi[i] = ms[i];
  ilead = -1;
  for (int i = 1; i <= k; ++i) {
    if (mi[i] == 1) {
      ilead = i;
      break;
    }
  }
}

constexpr int kMaxKey = 525000;
constexpr int kMaxEntries = 5000;

// Pair table of the box-and-match stage and its look-up cursor.
struct osd_workspace {
  std::vector<int> fp;       // chain head per key, -1 if none (0..kMaxKey)
  std::vector<int> idx1;     // entry -> ipos1 (1..kMaxEntries)
  std::vector<int> idx2;     // entry -> ipos2
  std::vector<int> np;       // entry -> next entry of the same key, -1 at the end
  std::vector<int> used;     // keys whose head was set in this stage
  int lastpat = -1;          // cursor: key of the previous look-up
  int inext = -1;            //         next entry of that key's chain

  osd_workspace()
      : fp(kMaxKey + 1, -1), idx1(kMaxEntries + 1, -1), idx2(kMaxEntries + 1, -1),
        np(kMaxEntries + 1, -1) {
    used.reserve(4096);
  }

  void insert(int nentry, int key, int ipos1, int ipos2) {
    idx1[nentry] = ipos1;
    idx2[nentry] = ipos2;
    np[nentry] = -1;
    if (fp[key] == -1) {
      fp[key] = nentry;
      used.push_back(key);
      return;
    }
    int e = fp[key];
    while (np[e] != -1) e = np[e];
    np[e] = nentry;
  }

  // The next stored pair of this key; repeating the previous key continues
  // its chain.
  void fetch(bool& lreset, int key, int& ipos1, int& ipos2) {
    if (lreset) {
      lreset = false;
      lastpat = -1;
    }
    const int entry = key == lastpat ? inext : fp[key];
    if (entry > 0) {
      ipos1 = idx1[entry];
      ipos2 = idx2[entry];
      inext = np[entry];
    } else {
      ipos1 = -1;
      ipos2 = -1;
      inext = -1;
    }
    lastpat = key;
  }

  void release() {
    for (int key : used) fp[key] = -1;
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
  // exchanges.  rows[r] is row r of gbasis over the reordered positions.
  bits174 rows[K + 1];
  for (int j = 1; j <= N; ++j) {
    const std::int8_t* column = &gen(1, iperm[j]);
    for (int r = 1; r <= K; ++r)
      if (column[r - 1]) rows[r].set(j);
  }
  for (int id = 1; id <= K; ++id) {
    int icol = 0;
    for (int c = id; c <= K + 20; ++c) {
      if (rows[id].test(c)) {
        icol = c;
        break;
      }
    }
    if (icol == 0) continue;
    if (icol != id) {
      for (int r = 1; r <= K; ++r) {
        if (rows[r].test(id) != rows[r].test(icol)) {
          rows[r].flip(id);
          rows[r].flip(icol);
        }
      }
      std::swap(iperm[id], iperm[icol]);
    }
    for (int ii = 1; ii <= K; ++ii)
      if (ii != id && rows[ii].test(id)) rows[ii] ^= rows[id];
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

    std::int8_t mbase[K + 1];
    // 6. Pattern search.
    for (int w = 1; w <= nbasewt; ++w) {
      for (int i = 1; i <= K; ++i) mbase[i] = i >= K + 1 - w ? 1 : 0;
      int ilead = K + 1 - w;
      bits174 cbase;
      bits174 ebase;
      float dbase = 0.0f;
      while (ilead >= 0) {
        bits174 mb;
        for (int i = 1; i <= K; ++i)
          if (mbase[i]) mb.set(i);
        const int nlow = (!lextend && w == nbasewt) ? ilead : 1;
        for (int q = ilead; q >= nlow; --q) {
          bits174 mi = mb;
          mi.set(q);
          if (mi.intersects(apm)) continue;
          int nmiss = 0;
          bits174 ecand;
          if (q == ilead) {
            cbase = c0 ^ encode(mi);
            ebase = and_mask(cbase ^ hd, kParity);
            ecand = ebase;
            nmiss = count_in(ebase, kFirst40) + 1;
            dbase = soft_sum(mi, absrx);
          } else {
            ecand = ebase ^ and_mask(rows[q], kParity);
            nmiss = count_in(ecand, kFirst40) + 2;
          }
          if (nmiss > 12) continue;
          if (q == ilead) {
            consider(cbase, dbase + soft_sum(ebase, absrx));
          } else {
            const bits174 cand = cbase ^ rows[q];
            const float dq = cand.test(q) != hd.test(q) ? absrx[q] : 0.0f;
            consider(cand, (dbase + dq) + soft_sum(ecand, absrx));
          }
        }
        nextpat91(mbase, K, w, ilead);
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
      int nentry = 0;
      for (int ipos1 = K; ipos1 >= 2; --ipos1) {
        for (int ipos2 = ipos1 - 1; ipos2 >= 1; --ipos2) {
          ++nentry;
          ws.insert(nentry, colkey[ipos1] ^ colkey[ipos2], ipos1, ipos2);
        }
      }

      for (int i = 1; i <= K; ++i) mbase[i] = i >= K + 1 - nbasewt ? 1 : 0;
      int ilead = K + 1 - nbasewt;
      bool lreset = true;
      while (ilead >= 0) {
        bits174 mb;
        for (int i = 1; i <= K; ++i)
          if (mbase[i]) mb.set(i);
        const bits174 cbase = c0 ^ encode(mb);
        int kbase = 0;
        for (int i = 1; i <= ntau; ++i) kbase = (kbase << 1) | (cbase.test(K + i) != hd.test(K + i) ? 1 : 0);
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
            consider(cand, soft_sum(cand ^ hd, absrx));
          }
        }
        nextpat91(mbase, K, nbasewt, ilead);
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
