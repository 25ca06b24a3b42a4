// Reed-Solomon codec on int symbols (errors and erasures), the JT65
// (63,12) wrapper over GF(64), and the JT65 7 x 9 interleaver.
#include <algorithm>
#include <new>

#include "fec/fec.h"

namespace zv {

namespace {

// Reduces a nonnegative x modulo nn. A negative x comes back unchanged, which is why callers that
// subtract logs add nn first.
inline int modnn(const rs_codec& rs, int x) {
  // Sums of two logs, the usual case, need at most one step.
  if (x < rs.nn) return x;
  if (x < 2 * rs.nn) return x - rs.nn;
  // Since 2^mm is 1 modulo nn, the bits above the low mm can be added to them without changing the
  // residue. With nn = 63, x = 200 becomes 137, then 2 + 9 = 11. Products such as i * root[j] in
  // the decoder need this loop.
  while (x >= rs.nn) {
    x -= rs.nn;
    x = (x >> rs.mm) + (x & rs.nn);
  }
  return x;
}

// The syndromes of the last block decoded with calc_syn != 0, in log
// form, kept so that erasure trials on the same block can skip them.
struct rs_kept_syndromes_t {
  std::vector<int> s;
};
// One set is shared by all codecs, so a decode with calc_syn == 0 must use the same codec and
// block as the last decode that computed syndromes.
rs_kept_syndromes_t rs_kept_syndromes;

// Work polynomials of one decode, sized once.
struct rs_work {
  std::vector<int> lambda, b, t, omega, reg, root, loc;
  // The buffers grow but are not cleared between decodes, so each decoding step has to fill the
  // entries it later reads.
  void size_for(int nroots) {
    const auto n = static_cast<std::size_t>(nroots + 1);
    if (lambda.size() >= n) return;
    for (auto* v : {&lambda, &b, &t, &omega, &reg, &root, &loc}) v->assign(n, 0);
  }
};

}  // namespace

std::unique_ptr<rs_codec> init_rs_int(int symsize, int gfpoly, int fcr, int prim, int nroots) {
  // Symbols wider than 30 bits cannot index int tables.
  if (symsize < 1 || symsize > 30) return nullptr;
  const unsigned long long q = 1ull << symsize;
  // The casts turn a negative argument into a huge unsigned value, so one comparison rejects both
  // negative and oversized parameters.
  if (static_cast<unsigned>(fcr) >= q || static_cast<unsigned>(prim) >= q ||
      static_cast<unsigned>(nroots) >= q || prim == 0)
    return nullptr;
  try {
    auto rs = std::make_unique<rs_codec>();
    rs->mm = symsize;
    rs->nn = static_cast<int>(q - 1);
    rs->nroots = nroots;
    rs->fcr = fcr;
    rs->prim = prim;
    const int nn = rs->nn;
    rs->alpha_to.assign(static_cast<std::size_t>(nn) + 1, 0);
    rs->index_of.assign(static_cast<std::size_t>(nn) + 1, 0);
    // Logs of nonzero symbols run from 0 to nn - 1, leaving nn free to mark zero. It is not an
    // exponent, so a factor that may be zero is tested before its log is added.
    rs->index_of[0] = nn;  // log of zero
    rs->alpha_to[static_cast<std::size_t>(nn)] = 0;
    int sr = 1;
    for (int i = 0; i < nn; ++i) {
      rs->index_of[static_cast<std::size_t>(sr)] = i;
      rs->alpha_to[static_cast<std::size_t>(i)] = sr;
      sr <<= 1;
      // Reduces by the field polynomial once the degree reaches symsize. With symsize 6 and gfpoly
      // 0x43, 32 doubles to 64 and becomes 3.
      if (sr & (1 << symsize)) sr ^= gfpoly;
      sr &= nn;
    }
    if (sr != 1) return nullptr;  // field polynomial not primitive

    // Looks for a multiple of prim of the form 1 + k * nn; the quotient is then the inverse of
    // prim modulo nn. For nn = 63 and prim = 2, 64 / 2 gives 32. The Chien search uses it to turn
    // roots into positions.
    int iprim = 1;
    while (iprim % prim != 0) iprim += nn;
    rs->iprim = iprim / prim;

    std::vector<int>& g = rs->genpoly;
    g.assign(static_cast<std::size_t>(nroots) + 1, 0);
    g[0] = 1;
    auto A = [&](int x) { return rs->alpha_to[static_cast<std::size_t>(x)]; };
    auto L = [&](int x) { return rs->index_of[static_cast<std::size_t>(x)]; };
    for (int i = 0, root = fcr * prim; i < nroots; ++i, root += prim) {
      g[static_cast<std::size_t>(i) + 1] = 1;
      // Multiplies g by (x + alpha^root) in place. Going downwards keeps g[j - 1] at its old value
      // until g[j] has used it.
      for (int j = i; j > 0; --j) {
        auto& gj = g[static_cast<std::size_t>(j)];
        const int below = g[static_cast<std::size_t>(j) - 1];
        gj = gj != 0 ? below ^ A(modnn(*rs, L(gj) + root)) : below;
      }
      // The constant term is a product of nonzero roots, so its log needs no zero test.
      g[0] = A(modnn(*rs, L(g[0]) + root));
    }
    for (int& c : g) c = L(c);
    return rs;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void free_rs_int(std::unique_ptr<rs_codec>& rs) { rs.reset(); }

void encode_rs_int(const rs_codec& rs, const int* data, int* parity) {
  const int nroots = rs.nroots;
  const int a0 = rs.nn;
  std::fill(parity, parity + nroots, 0);
  for (int i = 0; i < rs.nn - nroots; ++i) {
    // Symbols are 0..nn; the mask only keeps a bad one inside the tables.
    const int feedback = rs.index_of[static_cast<std::size_t>((data[i] ^ parity[0]) & rs.nn)];
    // A zero feedback has the marker a0 as its log; adding that to a generator log would give a
    // nonzero product, so the register is only shifted.
    if (feedback != a0) {
      for (int j = 1; j < nroots; ++j)
        parity[j] ^= rs.alpha_to[static_cast<std::size_t>(
            modnn(rs, feedback + rs.genpoly[static_cast<std::size_t>(nroots - j)]))];
    }
    std::copy(parity + 1, parity + nroots, parity);
    parity[nroots - 1] =
        feedback != a0 ? rs.alpha_to[static_cast<std::size_t>(modnn(rs, feedback + rs.genpoly[0]))] : 0;
  }
}

// Corrects data in place and returns the number of positions located, 0 for a block that is
// already a codeword, or -1 on failure. A non-null eras_pos is also an output and needs room for
// nroots entries, whatever no_eras is.
int decode_rs_int(const rs_codec& rs, int* data, int* eras_pos, int no_eras, int calc_syn) {
  const int nn = rs.nn;
  const int nroots = rs.nroots;
  const int a0 = nn;
  auto A = [&rs](int x) { return rs.alpha_to[static_cast<std::size_t>(x)]; };
  auto L = [&rs](int x) { return rs.index_of[static_cast<std::size_t>(x)]; };
  auto M = [&rs](int x) { return modnn(rs, x); };
  // Erasures outside the block, or more of them than parity symbols, and
  // symbols outside the field cannot be decoded.
  if (no_eras < 0 || no_eras > nroots || (no_eras > 0 && eras_pos == nullptr)) return -1;
  for (int i = 0; i < no_eras; ++i)
    if (eras_pos[i] < 0 || eras_pos[i] >= nn) return -1;
  if (calc_syn != 0) {
    for (int j = 0; j < nn; ++j)
      if (data[j] < 0 || data[j] > nn) return -1;
  }
  std::vector<int>& s = rs_kept_syndromes.s;
  if (s.size() < static_cast<std::size_t>(nroots)) s.resize(static_cast<std::size_t>(nroots), a0);

  // 1. Syndromes by Horner's rule.
  if (calc_syn != 0) {
    for (int i = 0; i < nroots; ++i) s[static_cast<std::size_t>(i)] = data[0];
    for (int j = 1; j < nn; ++j) {
      for (int i = 0; i < nroots; ++i) {
        int& si = s[static_cast<std::size_t>(i)];
        si = si == 0 ? data[j] : data[j] ^ A(M(L(si) + (rs.fcr + i) * rs.prim));
      }
    }
    int syn_error = 0;
    for (int i = 0; i < nroots; ++i) {
      // The OR has to be taken before the conversion, because in log form a zero syndrome is nn
      // rather than 0.
      syn_error |= s[static_cast<std::size_t>(i)];
      s[static_cast<std::size_t>(i)] = L(s[static_cast<std::size_t>(i)]);
    }
    if (syn_error == 0) return 0;
  }
  auto S = [&s](int i) { return s[static_cast<std::size_t>(i)]; };

  thread_local rs_work w;
  w.size_for(nroots);
  int* lambda = w.lambda.data();
  int* b = w.b.data();
  int* t = w.t.data();
  int* omega = w.omega.data();
  int* reg = w.reg.data();
  int* root = w.root.data();
  int* loc = w.loc.data();

  // 2. Erasure locator.
  std::fill(lambda, lambda + nroots + 1, 0);
  lambda[0] = 1;
  if (no_eras > 0) {
    // Array index p holds the coefficient of x^(nn - 1 - p), so with nn = 63 index 0 is the x^62
    // term and index 62 the constant.
    lambda[1] = A(M(rs.prim * (nn - 1 - eras_pos[0])));
    for (int i = 1; i < no_eras; ++i) {
      const int u = M(rs.prim * (nn - 1 - eras_pos[i]));
      for (int j = i + 1; j > 0; --j) {
        const int tmp = L(lambda[j - 1]);
        if (tmp != a0) lambda[j] ^= A(M(u + tmp));
      }
    }
  }
  for (int i = 0; i <= nroots; ++i) b[i] = L(lambda[i]);

  // 3. Berlekamp-Massey.
  int r = no_eras;
  int el = no_eras;
  while (++r <= nroots) {
    int discr = 0;
    for (int i = 0; i < r; ++i)
      if (lambda[i] != 0 && S(r - i - 1) != a0) discr ^= A(M(L(lambda[i]) + S(r - i - 1)));
    discr = L(discr);
    // The current locator predicts this syndrome, so only the correction polynomial b is
    // multiplied by x.
    if (discr == a0) {
      std::copy_backward(b, b + nroots, b + nroots + 1);
      b[0] = a0;
      continue;
    }
    t[0] = lambda[0];
    for (int i = 0; i < nroots; ++i) t[i + 1] = b[i] != a0 ? lambda[i + 1] ^ A(M(discr + b[i])) : lambda[i + 1];
    if (2 * el <= r + no_eras - 1) {
      el = r + no_eras - el;
      // The old locator divided by the discrepancy becomes the next correction polynomial. Adding
      // nn keeps the difference of logs nonnegative for modnn.
      for (int i = 0; i <= nroots; ++i) b[i] = lambda[i] == 0 ? a0 : M(L(lambda[i]) - discr + nn);
    } else {
      std::copy_backward(b, b + nroots, b + nroots + 1);
      b[0] = a0;
    }
    std::copy(t, t + nroots + 1, lambda);
  }

  // 4. Locator in log form, its degree, and the Chien search.
  int deg_lambda = 0;
  for (int i = 0; i <= nroots; ++i) {
    lambda[i] = L(lambda[i]);
    if (lambda[i] != a0) deg_lambda = i;
  }
  std::copy(lambda + 1, lambda + nroots + 1, reg + 1);
  int count = 0;
  // Tries alpha^i as a root, with reg[j] gaining j in its log at each step. k follows as i * iprim
  // - 1 modulo nn, the array index belonging to that root; with iprim = 1, i = 1 gives index 0.
  for (int i = 1, k = rs.iprim - 1; i <= nn; ++i, k = M(k + rs.iprim)) {
    int q = 1;
    for (int j = deg_lambda; j > 0; --j) {
      if (reg[j] != a0) {
        reg[j] = M(reg[j] + j);
        q ^= A(reg[j]);
      }
    }
    if (q != 0) continue;
    root[count] = i;
    loc[count] = k;
    if (++count == deg_lambda) break;
  }
  // A locator with fewer distinct roots in the field than its degree matches no correctable
  // pattern.
  if (deg_lambda != count) return -1;

  // 5. Evaluator omega = S * lambda mod x^nroots, log form.
  const int deg_omega = nroots - 1;
  for (int i = 0; i <= deg_omega; ++i) {
    int tmp = 0;
    for (int j = std::min(i, nroots); j >= 0; --j)
      if (S(i - j) != a0 && lambda[j] != a0) tmp ^= A(M(S(i - j) + lambda[j]));
    omega[i] = L(tmp);
  }

  // 6. Forney: error values, last root first.
  for (int j = count - 1; j >= 0; --j) {
    int num1 = 0;
    for (int i = deg_omega; i >= 0; --i)
      if (omega[i] != a0) num1 ^= A(M(omega[i] + i * root[j]));
    // With fcr = 0 the product is -root[j]; adding nn brings it back into the range modnn accepts.
    const int num2 = A(M(root[j] * (rs.fcr - 1) + nn));
    int den = 0;
    // In characteristic 2 only odd powers survive in the derivative of lambda. Clearing the low
    // bit makes i even, so degree 5 visits lambda[5], lambda[3] and lambda[1]; the cap at nroots -
    // 1 keeps i + 1 inside the array.
    for (int i = std::min(deg_lambda, nroots - 1) & ~1; i >= 0; i -= 2)
      if (lambda[i + 1] != a0) den ^= A(M(lambda[i + 1] + i * root[j]));
    if (den == 0) return -1;
    // A zero numerator means that the symbol was already right, as an erased one can be. It stays
    // unchanged but still counts in the result.
    if (num1 != 0) data[loc[j]] ^= A(M(L(num1) + L(num2) + nn - L(den)));
  }

  // 7. Report the corrected positions.
  if (eras_pos != nullptr)
    for (int i = 0; i < count; ++i) eras_pos[i] = loc[i];
  return count;
}

// ------------------------------------------------------------ JT65 wrapper

namespace {

// The wrapper's codec, built on the first call of either routine.
struct rs_wrapper_t {
  bool first = true;
  std::unique_ptr<rs_codec> rs;
  // The parameters give 6-bit symbols, 63 per block with 51 of parity, and generator roots alpha^3
  // to alpha^53.
  const rs_codec& codec() {
    if (first) {
      rs = init_rs_int(6, 0x43, 3, 1, 51);
      first = false;
    }
    return *rs;
  }
};
rs_wrapper_t rs_wrapper;

}  // namespace

// The codec works on the mirrored block: sent[0..50] is the parity reversed and sent[51..62] the
// message in its own order.
void rs_encode(const int* dgen, int* sent) {
  const rs_codec& rs = rs_wrapper.codec();
  int dat1[12];
  int parity[51];
  for (int i = 0; i < 12; ++i) dat1[i] = dgen[11 - i];
  encode_rs_int(rs, dat1, parity);
  for (int i = 0; i < 51; ++i) sent[50 - i] = parity[i];
  for (int i = 0; i < 12; ++i) sent[51 + i] = dgen[i];
}

// Mirrors the block as rs_encode does, but takes erasure positions as they come: they count in
// mirrored order, so 0 marks recd0[62]. The twelve outputs are written even when nerr is -1, so
// callers must look at nerr first.
void rs_decode(const int* recd0, const int* era0, int numera0, int* decoded, int& nerr) {
  const rs_codec& rs = rs_wrapper.codec();
  int recd[63];
  int era_pos[51] = {};
  for (int i = 0; i < 63; ++i) recd[i] = recd0[62 - i];
  const int numera = std::clamp(numera0, 0, 51);
  for (int i = 0; i < numera; ++i) era_pos[i] = era0[i];
  nerr = decode_rs_int(rs, recd, era_pos, numera, 1);
  for (int i = 0; i < 12; ++i) decoded[i] = recd[11 - i];
}

// A nonnegative idir transposes the block and a negative one undoes it: d[15] goes to index 11 (i
// = 1, j = 2), and back. The copy in tmp is needed because source and target overlap.
void interleave63(int* d, int idir) {
  int tmp[63];
  for (int i = 0; i < 7; ++i) {
    for (int j = 0; j < 9; ++j) {
      if (idir >= 0) {
        tmp[9 * i + j] = d[i + 7 * j];
      } else {
        tmp[i + 7 * j] = d[9 * i + j];
      }
    }
  }
  std::copy(tmp, tmp + 63, d);
}

}  // namespace zv
