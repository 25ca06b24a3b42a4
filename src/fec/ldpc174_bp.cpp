// Belief-propagation decoders of the LDPC (174,91) code: log-domain
// sum-product over the sparse checks, with a CRC-14 test of every codeword
// reached.  All work arrays live on the caller's stack: no shared state,
// no heap, so any number of threads may decode at once.
#include <cmath>

#include "fec/fec.h"

namespace zv {

namespace {

// The piecewise-linear inverse hyperbolic tangent, inlined into the
// check-to-bit loop.
inline float platanh_of(float x) {
  const float isign = x >= 0.0f ? 1.0f : -1.0f;
  const float z = std::fabs(x);
  if (z <= 0.664f) return x / 0.83f;
  if (z <= 0.9217f) return isign * (z - 0.4064f) / 0.322f;
  if (z <= 0.9951f) return isign * (z - 0.8378f) / 0.0524f;
  if (z <= 0.9998f) return isign * (z - 0.9914f) / 0.0012f;
  return isign * 7.0f;
}

}  // namespace

void platanh(float x, float& y) { y = platanh_of(x); }

namespace {

// Cross references between the two sparse lists, derived once:
// kpos(k, n) = the place i of bit n in check mn(k, n); kof(i, m) = the k
// with mn(k, nm(i, m)) = m.
struct bp_links {
  farray2<int, 1, 3, 1, 174> kpos;
  farray2<int, 1, 7, 1, 83> kof;
};

const bp_links& links() {
  static const bp_links l = [] {
    const ldpc174_checks& t = ldpc174_check_tables();
    bp_links r{};
    r.kof.fill(0);
    for (int m = 1; m <= ldpc::M; ++m) {
      for (int i = 1; i <= t.nrw(m); ++i) {
        const int n = t.nm(i, m);
        for (int k = 1; k <= 3; ++k) {
          if (t.mn(k, n) == m) {
            r.kpos(k, n) = i;
            r.kof(i, m) = k;
          }
        }
      }
    }
    return r;
  }();
  return l;
}

// Per-call messages of the sum-product decoder.
struct bp_state {
  farray2<float, 1, 7, 1, 83> toc;
  farray2<float, 1, 3, 1, 174> tov;
  farray2<float, 1, 7, 1, 83> tanhtoc;
  farray<float, 1, 174> zn;

  explicit bp_state(const float* llr) {
    const ldpc174_checks& t = ldpc174_check_tables();
    toc.fill(0.0f);
    tov.fill(0.0f);
    tanhtoc.fill(0.0f);
    for (int m = 1; m <= ldpc::M; ++m)
      for (int i = 1; i <= t.nrw(m); ++i) toc(i, m) = llr[t.nm(i, m) - 1];
  }

  void beliefs(const float* llr, const std::int8_t* apmask) {
    for (int n = 1; n <= ldpc::N; ++n) {
      zn(n) = apmask[n - 1] == 1 ? llr[n - 1] : (tov(1, n) + tov(2, n) + tov(3, n)) + llr[n - 1];
    }
  }

  // Hard decisions into cw; returns the number of unsatisfied checks.
  int decide(std::int8_t* cw) const {
    const ldpc174_checks& t = ldpc174_check_tables();
    for (int n = 1; n <= ldpc::N; ++n) cw[n - 1] = zn(n) > 0.0f ? 1 : 0;
    int ncheck = 0;
    for (int m = 1; m <= ldpc::M; ++m) {
      int s = 0;
      for (int i = 1; i <= t.nrw(m); ++i) s += cw[t.nm(i, m) - 1];
      ncheck += s & 1;
    }
    return ncheck;
  }

  void update() {
    const ldpc174_checks& t = ldpc174_check_tables();
    const bp_links& l = links();
    // Bit to check, leaving out what the bit received from that check.
    for (int m = 1; m <= ldpc::M; ++m) {
      for (int i = 1; i <= t.nrw(m); ++i) toc(i, m) = zn(t.nm(i, m)) - tov(l.kof(i, m), t.nm(i, m));
    }
    // The padding place of a six-bit check is never read.
    for (int m = 1; m <= ldpc::M; ++m)
      for (int i = 1; i <= t.nrw(m); ++i) tanhtoc(i, m) = std::tanh(-(0.5f * toc(i, m)));
    // Check to bit.
    for (int n = 1; n <= ldpc::N; ++n) {
      for (int k = 1; k <= 3; ++k) {
        const int m = t.mn(k, n);
        const int skip = l.kpos(k, n);
        float prod = 1.0f;
        for (int i = 1; i <= t.nrw(m); ++i)
          if (i != skip) prod *= tanhtoc(i, m);
        tov(k, n) = 2.0f * platanh_of(-prod);
      }
    }
  }
};

// CRC test of a codeword that satisfies every check: payload, five zeros,
// received CRC.
bool crc_good(const std::int8_t* cw) {
  std::int8_t block[96] = {};
  for (int k = 0; k < 77; ++k) block[k] = cw[k];
  for (int k = 0; k < 14; ++k) block[82 + k] = cw[77 + k];
  int ncrc = 1;
  get_crc14(block, 96, ncrc);
  return ncrc == 0;
}

int count_hard_errors(const float* llr, const std::int8_t* cw) {
  int n = 0;
  for (int i = 0; i < ldpc::N; ++i)
    if (llr[i] * static_cast<float>(2 * cw[i] - 1) < 0.0f) ++n;
  return n;
}

float channel_distance(const float* llr, const std::int8_t* cw) {
  float d = 0.0f;
  for (int i = 0; i < ldpc::N; ++i) {
    const int hard = llr[i] >= 0.0f ? 1 : 0;
    if (cw[i] != hard) d += std::fabs(llr[i]);
  }
  return d;
}

// The iterations shared by both decoders, from iteration 0 up to
// maxiterations (at least 0): beliefs, then on_beliefs(iter, zn), hard
// decisions and syndrome, the CRC test of a codeword, the early stop for
// hopeless inputs, the message update.  True on a codeword with a good CRC
// (cw, nharderror set); false after the early stop or the last iteration,
// with nharderror = -1 and cw the last decisions.
template <typename OnBeliefs>
bool bp_iterate(const float* llr, const std::int8_t* apmask, int maxiterations, std::int8_t* cw,
                int& nharderror, int& iter, OnBeliefs on_beliefs) {
  bp_state st(llr);
  iter = 0;
  int nclast = 0;
  int ncnt = 0;
  for (;;) {
    st.beliefs(llr, apmask);
    on_beliefs(iter, st.zn);
    const int ncheck = st.decide(cw);
    if (ncheck == 0) {
      nharderror = count_hard_errors(llr, cw);
      if (crc_good(cw)) return true;
    }
    if (iter > 0) {
      // A codeword with a bad CRC (ncheck 0) never satisfies ncheck > 15.
      ncnt = ncheck < nclast ? 0 : ncnt + 1;
      if (ncnt >= 5 && iter >= 10 && ncheck > 15) break;
    }
    nclast = ncheck;
    st.update();
    ++iter;
    if (iter > maxiterations) break;
  }
  nharderror = -1;
  return false;
}

}  // namespace

void bpdecode174_91(const float* llr, const std::int8_t* apmask, int maxiterations,
                    std::int8_t* message77, std::int8_t* cw, int& nharderror, int& iter) {
  if (maxiterations < 0) {
    iter = 0;
    nharderror = -1;
    return;
  }
  if (bp_iterate(llr, apmask, maxiterations, cw, nharderror, iter, [](int, const auto&) {}))
    for (int k = 0; k < 77; ++k) message77[k] = cw[k];
}

void decode174_91(const float* llr, int /*Keff*/, int& maxosd, int norder,
                  const std::int8_t* apmask, std::int8_t* message91, std::int8_t* cw,
                  int& ntype, int& nharderror, float& dmin) {
  constexpr int maxiterations = 30;
  if (maxosd > 3) maxosd = 3;
  const int nosd = maxosd == 0 ? 1 : (maxosd > 0 ? maxosd : 0);
  farray2<float, 1, 174, 1, 3> zsave;
  farray<float, 1, 174> zsum;
  zsum.fill(0.0f);
  if (maxosd == 0) {
    for (int n = 1; n <= ldpc::N; ++n) zsave(n, 1) = llr[n - 1];
  }

  // The running sum of the beliefs; after iteration t (1..maxosd) it
  // becomes saved set t.
  auto save_sums = [&](int iter, const farray<float, 1, 174>& zn) {
    for (int n = 1; n <= ldpc::N; ++n) zsum(n) += zn(n);
    if (iter >= 1 && iter <= maxosd) {
      for (int n = 1; n <= ldpc::N; ++n) zsave(n, iter) = zsum(n);
    }
  };
  int iter = 0;
  if (bp_iterate(llr, apmask, maxiterations, cw, nharderror, iter, save_sums)) {
    for (int k = 0; k < ldpc::K; ++k) message91[k] = cw[k];
    dmin = channel_distance(llr, cw);
    ntype = 1;
    return;
  }

  for (int k = 1; k <= nosd; ++k) {
    float zn[ldpc::N];
    for (int n = 1; n <= ldpc::N; ++n) zn[n - 1] = zsave(n, k);
    std::int8_t m77[77];
    int ndeep = norder;
    float dosd = 0.0f;
    osd174_91(zn, apmask, ndeep, m77, cw, nharderror, dosd);
    if (nharderror > 0) {
      for (int i = 0; i < ldpc::K; ++i) message91[i] = cw[i];
      dmin = channel_distance(llr, cw);
      ntype = 2;
      return;
    }
  }
  ntype = 0;
  nharderror = -1;
}

}  // namespace zv
