// Partner message decoder: is this candidate one of the 56 messages the
// contact partner can send the operator?  The stage of the contact (what
// the operator sent last, what the partner sent last) narrows the list;
// a hard-decision count and a soft rank ratio pick the message; graded
// thresholds decide; a last guard withdraws an acceptance whose sync
// symbols stand out too much against its data symbols, the mark of noise
// that happens to line up with the expected tones.
#include <algorithm>
#include <limits>
#include <string>

#include "ft8/ft8_known.h"
#include "ft8/known_messages_detail.h"
#include "state/ft8_mod1.h"
#include "state/ft8_section_contact.h"

namespace zv {

namespace {

using ft8::kPartnerGridRow;

using ft8::partner_row53;

// What the partner sent last, seen from this station.
struct contact_stage {
  bool lrpt = false, lrrpt = false, lrrr = false, l73 = false, lgrid = false, lawait = false;
  fstr<37> last;  // the partner's last message, blank when none
};

contact_stage read_contact_stage() {
  ft8_mod1_t& m = ft8_mod1;
  contact_stage st;
  if (const ft8::lastrxmsg_struct last = ft8::section_lastrxmsg(); last.flag != 0) st.last = last.msg;
  const std::string_view my = m.mycall.trimmed(), his = m.hiscall.trimmed();
  const std::string_view L = st.last.view();
  if (st.last.is_blank()) {
    st.lawait = m.nlasttx == 2;
  } else if (ft8::starts_with(L, my) && ft8::contains(L, his)) {
    st.lrrr = ft8::contains(L, " RRR");
    st.l73 = ft8::contains(L, " RR73") || ft8::contains(L, " 73");
    st.lrpt = ft8::contains(L, " +") || ft8::contains(L, " -");
    st.lrrpt = ft8::contains(L, " R+") || ft8::contains(L, " R-");
    st.lgrid = !(st.lrrpt || st.lrpt || st.lrrr || st.l73);
  } else if (!ft8::starts_with(L, my)) {
    st.lawait = m.nlasttx == 2 && ft8::contains(L, his);
  }
  return st;
}

// Replaces the placeholder row 53 by the partner's grid message once it
// has been heard, and returns row 53 as this section sees it.  With
// several sections the replacement stays the section's own until the
// sections meet (state/ft8_section_contact.h), like the partner message
// it comes from.
partner_row53 take_row53(const contact_stage& st, ft8_tones& itone) {
  ft8_mod1_t& m = ft8_mod1;
  partner_row53 row = ft8::section_row53();
  if (!st.lgrid) return row;
  const std::string placeholder = cat({m.mycall.trimmed(), " ", m.hiscall.trimmed(), " AA00"});
  if (!ft8::starts_with(row.msg.view(), placeholder)) return row;
  int i3 = -1, n3 = -1;
  fstr<37> sent;
  farray<std::int8_t, 1, 77> bits;
  genft8sd(st.last, i3, n3, sent, bits, itone);
  partner_row53 grid;
  grid.msg = st.last;
  grid.itone = itone;
  for (int j = 1; j <= 58; ++j) grid.idtone(j) = itone(ft8::data_symbol(j));
  ft8::section_replace_row53(placeholder, grid);
  return ft8::section_row53();
}

// Rank ratios of one message over the sets F (data symbols 1-58), S1 (1-9
// and 27-58) and S2 (27-58).
struct ratios {
  float f = 0.0f, s1 = 0.0f, s2 = 0.0f;
};

// Share n / d of the power on a message's tones over a span of data
// symbols.  A silent span (d = 0) has no measure: not a number, which is
// never ranked and fails no quality check; power on the message's tones
// alone is a share without bound.
float span_share(float n, float d) {
  if (d != 0.0f) return n / d;
  return n > 0.0f ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
}

float qual(float b, float s) { return (b - 0.6f) * (100.0f * (b - s) + 10.0f); }

// Median of three, the middle value.
float median3(float a, float b, float c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Forward three-point median of in(1..n); the last two outputs repeat the
// two before them.
template <long N>
void smooth3(const farray<float, 1, N>& in, farray<float, 1, N>& out) {
  for (long i = 1; i <= N - 2; ++i) out(i) = median3(in(i), in(i + 1), in(i + 2));
  out(N - 1) = out(N - 3);
  out(N) = out(N - 2);
}

bool is_costas(int k) { return k <= 7 || (k >= 37 && k <= 43) || k >= 73; }
bool in_r32(int k) { return (k >= 34 && k <= 36) || (k >= 44 && k <= 72); }

// The guard: true when the acceptance of tones itone must be withdrawn.
bool withdraw(const ft8_spectra& s8, const ft8_tones& itone, bool early_stage) {
  farray<float, 1, 79> ratio;
  for (int k = 1; k <= 79; ++k) {
    const int t = itone(k);
    float sum = 0.0f;
    for (int i = 0; i <= 7; ++i) sum += s8(i, k);
    ratio(k) = s8(t, k) / ((sum - s8(t, k)) / 7.0f + 0.000001f);
  }
  float rc = 0.0f, r32 = 0.0f, r8_16 = 0.0f;
  for (int k = 1; k <= 79; ++k) {
    if (is_costas(k)) rc += ratio(k);
    if (in_r32(k)) r32 += ratio(k);
    if (k >= 8 && k <= 16) r8_16 += ratio(k);
  }
  const float r32sum = r32;
  rc /= 21.0f;
  r32 /= 32.0f;
  // Over 41 symbols, divided by 48 all the same.
  if (early_stage && rc / ((r8_16 + r32sum) / 48.0f) > 1.29f) return true;
  if (rc / r32 < 0.6f || rc / r32 > 1.25f) return true;

  farray<float, 1, 21> c, cs;
  farray<float, 1, 58> d, g;
  farray<float, 1, 79> o, h;
  int nc = 0;
  for (int k = 1; k <= 79; ++k) {
    if (is_costas(k)) c(++nc) = s8(itone(k), k);
    o(k) = s8((itone(k) + 4) % 8, k);
  }
  for (int j = 1; j <= 58; ++j) d(j) = s8(itone(ft8::data_symbol(j)), ft8::data_symbol(j));
  smooth3(c, cs);
  smooth3(d, g);
  for (int k = 1; k <= 77; ++k) h(k) = median3(o(k), o(k + 1), o(k + 2));

  float p = 0.0f, po = 0.0f;
  for (int j = 27; j <= 58; ++j) p += g(j);
  const float g27_58 = p;
  p /= 32.0f;
  for (int k = 1; k <= 77; ++k)
    if (in_r32(k)) po += h(k);
  po /= 32.0f;
  if (p / (po + 0.000001f) <= 2.3f) return false;

  float cm = 0.0f;
  for (int i = 1; i <= 21; ++i) cm += cs(i);
  cm /= 21.0f;
  if (early_stage) {
    float g1_9 = 0.0f;
    for (int j = 1; j <= 9; ++j) g1_9 += g(j);
    return cm / (0.000001f + (g27_58 + g1_9) / 41.0f) > 1.35f;
  }
  return cm / (p + 0.000001f) > 1.35f;
}

}  // namespace

void ft8s(const ft8_spectra& s8, float ftsratio, ft8_tones& itone, fstr<37>& msg37, bool& lft8s,
          int nft8depth, bool lhintoff) {
  lft8s = false;
  ft8_mod1_t& m = ft8_mod1;
  if (lhintoff || m.hiscall.len_trim() <= 2 || m.nlasttx == 0 || m.nlasttx == 6) return;
  const int A = ftsratio > 7.0f ? 29 : 26;
  const int B = ftsratio > 7.0f ? 41 : 38;

  const contact_stage st = read_contact_stage();
  const partner_row53 row53 = take_row53(st, itone);
  const auto dtone = [&](int i, int j) {
    return i == kPartnerGridRow ? row53.idtone(j) : m.idtone56(i, j);
  };
  // Reports to the operator come first in a contact, or the partner is
  // still to answer: the own-call symbols must show.
  const bool early_stage = m.nlasttx == 1 || st.lawait;

  // Pass 1: the strongest tone of every data symbol.
  ft8::ft8_s8d s8c;
  ft8::data_columns(s8, s8c);
  farray<int, 1, 58> ip;
  for (int j = 1; j <= 58; ++j) ip(j) = ft8::take_strongest(s8c, j);
  int nmyc = 0, ncall2 = 0;
  for (int j = 1; j <= 9; ++j) nmyc += ip(j) == dtone(1, j);
  for (int j = 10; j <= 19; ++j) ncall2 += ip(j) == dtone(1, j);

  int i1 = 1, i2 = 56;
  if (m.nlasttx == 1) {
    i2 = 26;
  } else if (st.lgrid) {
    i1 = 27;
    i2 = 53;
  } else if (st.lawait) {
    i1 = 27;
    i2 = 52;
  } else if (st.lrrpt) {
    i1 = 27;
  } else if (st.lrrr || st.l73) {
    i1 = 54;
  }
  const auto skipped = [&](int i) { return st.lrpt && i >= 27 && i <= 53; };

  // Count stage.
  int ibest = 0, nmatch = 0, nmatch2 = 0;
  for (int i = i1; i <= i2; ++i) {
    if (skipped(i)) continue;
    int n = 0, n2 = 0;
    for (int j = 1; j <= 58; ++j)
      if (ip(j) == dtone(i, j)) {
        ++n;
        if (j >= 26) ++n2;
      }
    if (n > nmatch) {
      ibest = i;
      nmatch = n;
      nmatch2 = n2;
    }
  }
  if (ibest == 0) return;

  if (ftsratio > 3.0f) {
    if (nmyc + ncall2 <= 9 || nmyc <= 4) return;
  } else if (early_stage && nmyc == 0) {
    return;
  }
  if (st.l73 && (ibest == 53 || ibest == 54)) return;

  farray<bool, 1, 58> lmatch;
  for (int j = 1; j <= 58; ++j) lmatch(j) = ip(j) == dtone(ibest, j);
  if (nmatch2 <= 7) return;

  // Soft stage: rank ratios against the four strongest tones.
  ft8::ft8_s8d s8d, work;
  ft8::data_columns(s8, s8d);
  work = s8d;
  farray2<int, 1, 58, 1, 4> irank;
  for (int j = 1; j <= 58; ++j)
    for (int r = 1; r <= 4; ++r) irank(j, r) = ft8::take_strongest(work, j);
  const auto rank_ratios = [&](int i) {
    float nf = 0, ns1 = 0, ns2 = 0, df = 0, ds1 = 0, ds2 = 0;
    for (int j = 1; j <= 58; ++j) {
      const int t = dtone(i, j);
      float den = s8d(irank(j, 1), j);
      for (int r = 1; r <= 3; ++r)
        if (t == irank(j, r)) den += s8d(irank(j, r + 1), j) - s8d(t, j);
      const float num = s8d(t, j);
      nf += num;
      df += den;
      if (j <= 9 || j >= 27) {
        ns1 += num;
        ds1 += den;
      }
      if (j >= 27) {
        ns2 += num;
        ds2 += den;
      }
    }
    return ratios{span_share(nf, df), span_share(ns1, ds1), span_share(ns2, ds2)};
  };
  int icbest = 0;
  ratios b, s;
  for (int i = i1; i <= i2; ++i) {
    if (skipped(i)) continue;
    const ratios r = rank_ratios(i);
    if (r.f > b.f) {
      s = b;
      b = r;
      icbest = i;
    } else if (r.f > s.f) {
      s = r;
    }
  }
  if (icbest == kPartnerGridRow && st.lrrpt) return;
  if (icbest <= 54 && st.l73) return;
  const int tset = early_stage ? 1 : nft8depth;
  float q = 0.0f;
  if (icbest != 0) {
    q = qual(b.f, s.f);
    if (q < 1.5f) return;
    if (qual(b.s1, s.s1) < (early_stage ? 3.43f : 2.63f)) return;
    if (qual(b.s2, s.s2) < 2.45f) return;
  }

  // Decision rules; 0 = no message, -1 = go on to the hard passes.
  enum rule { X, P, BJ, BK, BI };
  constexpr int kPasses = -1;
  const auto decide = [&]() -> int {
    rule at;
    if (icbest == 0) {
      at = BI;
    } else if (tset == 1) {
      at = q > 4.0f ? X : ibest != icbest ? BI : q > 2.7f ? BJ : BK;
    } else if (tset == 2) {
      at = q > 3.55f ? X : P;
    } else if (tset == 3) {
      at = q > 3.0f ? X : P;
    } else {
      at = ibest != icbest ? BI : tset > 1 ? BJ : BK;
    }
    for (;;) {
      switch (at) {
        case X:
          if (100.0f * (b.f - s.f) > 2.6f && b.f > 0.77f) return icbest;
          at = P;
          break;
        case P:
          at = ibest == icbest ? BJ : BI;
          break;
        case BJ:
          if (ftsratio < 7.0f && (nmatch2 >= 15 || (nmatch >= 23 && nmatch2 == 14))) return ibest;
          at = BK;
          break;
        case BK:
          if (ibest == icbest && nmatch > A) return nmatch2 > 10 ? ibest : kPasses;
          at = BI;
          break;
        case BI:
          return nmatch > 15 ? kPasses : 0;
      }
    }
  };
  // The looser depth-2 and depth-3 rules (rule X from Q 3.0, the pass
  // counts of the hard passes) are met by noise once six passes have taken
  // most tones; nothing is accepted there below the quality depth 1 asks.
  if ((tset == 2 || tset == 3) && q < 4.0f) return;
  int accepted = decide();

  if (accepted == kPasses) {
    accepted = 0;
    farray<int, 1, 6> T, U;
    T(1) = nmatch;
    U(1) = nmatch2;
    for (int pass = 2; pass <= 6 && accepted == 0; ++pass) {
      for (int j = 1; j <= 58; ++j) {
        if (lmatch(j)) continue;
        if (ft8::take_strongest(s8c, j) != dtone(ibest, j)) continue;
        lmatch(j) = true;
        ++nmatch;
        if (j >= 26) ++nmatch2;
      }
      T(pass) = nmatch;
      U(pass) = nmatch2;
      bool ok = false;
      switch (pass) {
        case 2:
          ok = nmatch > B && nmatch2 > 19;
          if (!ok && ftsratio > 7.0f) return;
          break;
        case 3:
          ok = nmatch > 44 && nmatch2 > 21;
          break;
        case 4:
          ok = (tset == 3 || (tset == 2 && q > 2.2f)) && nmatch > 47 && nmatch2 > 23;
          break;
        case 5:
          ok = (tset == 3 || (tset == 1 && q > 3.4f) || (tset == 2 && q > 3.25f)) && nmatch > 50 &&
               (T(1) > 21 || T(2) > 31 || T(3) > 38 || T(4) > 46) && nmatch2 > 25;
          break;
        default:
          if (tset == 1)
            ok = nmatch > 54 &&
                 (T(1) > 22 || T(2) > 27 || T(3) > 35 || T(2) - T(1) > 9 || T(3) - T(2) > 10) &&
                 nmatch2 > 29 && q > 3.15f;
          else if (tset == 2)
            ok = q > 2.6f && nmatch2 > 26 && ibest == icbest;
          else if (tset == 3)
            ok = (q > 2.22f && nmatch2 > 26 && ibest == icbest) ||
                 (nmatch2 > 29 && ibest == icbest && U(2) - U(1) > 3 && U(3) - U(2) > 3 &&
                  U(4) - U(3) > 3 && U(6) - U(5) <= 5);
      }
      if (ok) accepted = ibest;
    }
  }
  if (accepted <= 0) return;

  lft8s = true;
  if (accepted == kPartnerGridRow) {
    msg37 = row53.msg;
    itone = row53.itone;
  } else {
    msg37 = m.msg(accepted);
    for (int k = 1; k <= 79; ++k) itone(k) = m.itone56(accepted, k);
  }
  if (withdraw(s8, itone, early_stage)) {
    lft8s = false;
    msg37.blank();
  }
}

}  // namespace zv
