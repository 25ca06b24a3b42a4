// A-priori bit patterns: the leading bits of the messages the current
// contact can bring, as +1/-1 per bit, for the a-priori decoding passes.
// Each pattern is proved by a round trip (pack, unpack, same text and the
// expected type) before its bits are taken.
#include <string>

#include "codec/packjt77.h"
#include "ft8/ft8.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

// What the builder last built for; the first values are calls no request
// carries, so that the first request always builds.
struct apset_saved {
  fstr<12> hiscallprev = "QQ1QQ";
  fstr<12> mycallprev = "QQ2QQ";
  bool lhoundprev = false;
  bool first = true;
};
apset_saved saved;  // main thread only

std::string t(const fstr<12>& c) { return std::string(c.trimmed()); }

template <long L>
void mark_failed(farray<int, 1, L>& ap) {
  ap.fill(0);
  ap(1) = 99;
  if constexpr (L >= 30) ap(30) = 99;
}

// Takes the first L payload bits of c77 as +-1; false when a character is
// not a binary digit.
template <long L>
bool take_bits(const fstr<77>& c77, farray<int, 1, L>& ap) {
  for (int k = 1; k <= L; ++k)
    if (c77(k) != '0' && c77(k) != '1') return false;
  for (int k = 1; k <= L; ++k) ap(k) = 2 * (c77(k) - '0') - 1;
  return true;
}

// Packs msg as type (i3, n3) (0, 0: the packer's choice) and unpacks it
// again as a generated message (nothing saved in the heard calls).
struct round_trip {
  fstr<77> c77;
  fstr<37> check;
  int i3;
  bool success = false;
  round_trip(const fstr<37>& msg, int i3_ask, int n3_ask) : i3(i3_ask) {
    int n3 = n3_ask;
    pack77(msg, i3, n3, c77, 0);
    unpack77(c77, 1, check, success, 25, -128);
  }
};

// Builds one pattern from its template text; false ends the builder (the
// pattern is then marked as failed).
template <long L>
bool build(farray<int, 1, L>& ap, const std::string& text, int i3_required) {
  const fstr<37> msg(text);
  const round_trip r(msg, 0, 0);
  if (r.i3 == i3_required && r.success && r.check == msg && take_bits(r.c77, ap)) return true;
  mark_failed(ap);
  return false;
}

// The two-part Fox form: only the text up to the bracketed call must
// survive, since the report after it may be rendered differently.
bool build_sp(farray<int, 1, 66>& ap, const std::string& text) {
  const fstr<37> msg(text);
  const round_trip r(msg, 0, 1);
  const int k = r.check.index("<");
  if (k <= 14) return false;  // no bracketed call where it belongs: stop quietly
  if (r.i3 == 0 && r.success && r.check.sub(1, k) == msg.sub(1, k) && take_bits(r.c77, ap))
    return true;
  mark_failed(ap);
  return false;
}

// Standard own call with a nonstandard partner.
void chain_dx_nonstd(ft8_mod1_t& m) {
  const std::string my = t(m.mycall), his = t(m.hiscall);
  if (!build(m.apsymdxns1, my + " <" + his + "> -16", 1)) return;
  if (!build(m.apsymdxnsr73, "<" + my + "> " + his + " RR73", 4)) return;
  if (m.lhound) return;
  if (!build(m.apsymdxnsrrr, "<" + my + "> " + his + " RRR", 4)) return;
  build(m.apsymdxns732, "<" + my + "> " + his + " 73", 4);
}

}  // namespace

void ft8apset(int numthreads, int nsec) {
  auto& m = ft8_mod1;
  const bool changed = !(m.hiscall == saved.hiscallprev);
  if (changed) {
    m.lmshv = false;
    m.lpelmix = false;
  }
  if (m.lhound && (changed || !saved.lhoundprev)) {
    if (!m.lhiscallstd && m.hiscall.len_trim() > 4 && m.hiscall.index("/") == 0) m.lmshv = true;
  }
  if (!changed && m.mycall == saved.mycallprev && m.lhound == saved.lhoundprev && !saved.first)
    return;
  saved.first = false;
  saved.lhoundprev = m.lhound;
  saved.mycallprev = m.mycall;

  if (!m.lhound) fillhash(numthreads, true, 8, nsec);

  const bool his_absent = m.hiscall.len_trim() < 3;
  const std::string my = t(m.mycall), his = t(m.hiscall);
  const std::string hist = his_absent ? my : his;

  if (changed) {
    saved.hiscallprev = m.hiscall;
    if (!his_absent) {
      std::string cq = "CQ " + his;
      if (m.lhiscallstd && m.hisgrid4.len_trim() == 4 && m.hisgrid4.index(" ") == 0)
        cq += " " + std::string(m.hisgrid4.view());
      if (!build(m.apcqsym, cq, m.lhiscallstd ? 1 : 4)) return;
    }
    if (m.lhiscallstd && !m.lmycallstd) {
      if (!build(m.apsymdxstd, his + " " + his + " RRR", 1)) return;
    } else if (!m.lhiscallstd && !m.lhound && !his_absent) {
      if (!build(m.apsymdxnsrr73, "<W9XYZ> " + his + " RR73", 4)) return;
      if (!build(m.apsymdxns73, "<W9XYZ> " + his + " 73", 4)) return;
    }
  }

  if (m.mycall.len_trim() < 3) return;
  if (m.lhound) {
    if (m.hisbcall.len_trim() >= 3 && m.mybcall.len_trim() >= 3) {
      if (!build(m.apsym, t(m.mybcall) + " " + t(m.hisbcall) + " -15", 1)) return;
    } else {
      m.apsym(30) = 99;
    }
    if (!build_sp(m.apsymsp, my + " RR73; " + my + " <" + hist + "> -16")) return;
    if (m.lmycallstd && !m.lhiscallstd && !his_absent) chain_dx_nonstd(m);
    return;
  }
  if (!m.lmycallstd) {
    if (m.lhiscallstd) {
      if (!build(m.apsymmyns2, "<" + my + "> " + his + " -15", 1)) return;
      if (!build(m.apsymmynsrr73, my + " <" + his + "> RR73", 4)) return;
      if (!build(m.apsymmyns73, my + " <" + his + "> 73", 4)) return;
      build(m.apsymmynsrrr, my + " <" + his + "> RRR", 4);
    } else if (his_absent) {
      build(m.apsymmyns1, "<" + my + "> ZZ1ZZZ -15", 1);
    }
    return;
  }
  if (m.lhiscallstd || his_absent) {
    build(m.apsym, my + " " + hist + " RRR", 1);
    if (his_absent) m.apsym(30) = 99;
    return;
  }
  chain_dx_nonstd(m);
}

}  // namespace zv
