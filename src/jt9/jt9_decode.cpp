// The dual-mode JT9 decode driver (beside JT65 in mode 74): two
// iterations of coarse search over dd9, each with a hint pass, a pass over
// the peaks at the QSO frequency and a general pass from low to high
// frequency; the first iteration subtracts what it decodes.
#include "jt9/jt9_decode.h"

#include <algorithm>
#include <cmath>

#include "jt9/jt9_driver.h"
#include "jt9/jt9_frame.h"
#include "jt9/jt9_search.h"
#include "support/fmath.h"

namespace zv {

namespace {
// Remembered between calls: the last report from the partner near the QSO
// frequency (the dual-mode driver's own).
jt9::rxfdec_t jt9_rxfdec;
}  // namespace

void jt9_decoder::decode(jt9_callback cb, int nutc, int& nfqso, int newdat9, int nsamp8, int nfa,
                         int nfqsojt9, int nfb, int, int nhalfsym, int nagain, bool lqsoonly,
                         int njt9depth, int nmode, bool lhint, bool lhintoff, int nlasttx,
                         const fstr<12>& mycall, const fstr<12>& hiscall, const fstr<6>& hisgrid,
                         int ntxmode) {
  using namespace jt9;
  callback = cb;
  constexpr float df = kDf9;
  if (nfqso < nfa) nfqso = nfa < nfqsojt9 && nfqsojt9 < nfb - 18 ? nfqsojt9 : nfa;
  int fa = nfqsojt9 >= 1 && nfqsojt9 <= 4982 ? nfqsojt9 : 1;
  int fb = nfb >= 1 && nfb <= 4982 ? nfb : 4982;
  if (nagain != 0 || lqsoonly) {
    fa = nfqso <= 20 ? nfqso : nfqso - 20;
    fb = nfqso > 4963 && nfqso <= 4982 ? nfqso : nfqso + 20;
  }
  const int ia = std::max(1, nint(static_cast<float>(fa) / df));
  const int ib = std::min(kNbins9, nint(static_cast<float>(fb) / df));
  const int nqsobin = qso_bin(nfqso, df);
  auto bin_of = [&](float f) { return std::clamp(nint(f / df), 1, kNbins9); };
  bool newdat = newdat9 != 0;
  const hint_settings hs{lhint, lhintoff, nlasttx, fstr<6>(mycall.sub(1, 6)),
                         fstr<6>(hiscall.sub(1, 6)), fstr<4>(hisgrid.sub(1, 4))};
  call_book book(kNbins9);
  auto& rxf = jt9_rxfdec;
  bins9 ccfred, red2;
  farray<char, 1, kNbins9> ccfok;

  using kind = candidate_kind;
  float flast = 0.0f;  // frequency of the last report of the pass
  // Returns true after a report.
  auto try_candidate = [&](int iter, kind k, int bin, float fcand, bool ldtgiven, float dtgiven,
                           int limit) {
    chain_out o;
    softsym(nsamp8, newdat, fcand, ldtgiven, dtgiven, nmode, o);
    decode9_out r;
    if (!decode9_candidate(o, k, limit, hs, nfqso, ntxmode, ldtgiven, bin, nqsobin, book, r))
      return false;
    const char mark = quality_mark(r, fcand, nfqso);
    if (callback != nullptr)
      callback(*this, nutc, snr_db(o.snrest), o.dtsig, o.fsig, fstr<26>(r.msg.view()), mark);
    if (r.lhinted) {
      const int q = bin_of(static_cast<float>(nfqso));
      book.mark_done(q - 1, q + 1);
    } else {
      book.mark_done(bin - 1, bin + 11);
    }
    book.remember(r.lhinted ? nqsobin : bin, r.msg);
    remember_report(rxf, r, o.fsig, o.dtsig, nfqso, mycall);
    flast = o.fsig;
    if (iter == 1) subtract9(r.idat, o.fsig, o.fdrift, o.dtsig, r.ihintsym.data(), r.lhinted);
    return true;
  };

  // Limit and threshold of the general pass.
  int glimit = njt9depth <= 1 ? 5000 : njt9depth == 2 ? 10000 : 30000;
  float gt2 = njt9depth <= 1 ? 3.0f : njt9depth == 2 ? 2.7f : 2.5f;
  if (nagain != 0) {
    glimit = 5000000;
    gt2 = 2.3f;
  }
  if (lqsoonly) {
    glimit = 300000;
    gt2 = 2.3f;
  }
  auto set_ccfok = [&](int lo, int hi, float t2) {
    ccfok.fill(0);
    for (int i = std::max(lo, 1); i <= std::min(hi, kNbins9); ++i)
      ccfok(i) = ccfred(i) > t2 && red2(i) > 1.6f ? 1 : 0;
  };

  for (int iter = 1; iter <= 2; ++iter) {
    if (iter == 2) newdat = true;
    sync9(nhalfsym, -9, 18, ia, ib, ccfred, red2);
    book.clear_done();

    // Up to five peaks within 3 Hz of the QSO frequency, strongest first.
    farray<int, 1, 5> peak;
    peak.fill(0);
    {
      const int lo = std::max(1, nfqso <= 3 ? bin_of(static_cast<float>(nfqso))
                                            : nint(static_cast<float>(nfqso - 3) / df));
      const int hi = std::min(kNbins9, nfqso > 4979 ? bin_of(static_cast<float>(nfqso))
                                                    : nint(static_cast<float>(nfqso + 3) / df));
      for (int n = 1; n <= 5; ++n) {
        int best = 0;
        for (int i = lo; i <= hi; ++i) {
          bool taken = false;
          for (int m = 1; m < n; ++m) taken = taken || peak(m) == i;
          if (!taken && ccfred(i) > 0.0f && (best == 0 || ccfred(i) > ccfred(best))) best = i;
        }
        peak(n) = best;
      }
    }

    enum class pass { hint, qso, general };
    std::vector<pass> passes;
    if (lhint && ntxmode == 9) passes.push_back(pass::hint);
    passes.push_back(lqsoonly ? pass::general : pass::qso);
    if (!lqsoonly) passes.push_back(pass::general);
    if (nagain != 0) passes.resize(1);

    for (pass p : passes) {
      flast = 0.0f;
      if (p == pass::hint) {
        set_ccfok(ia, ib, gt2);
        bool any = false;
        for (int i = ia; i <= ib; ++i) any = any || ccfok(i) != 0;
        // Every qualified bin would make the same attempt: one is enough.
        if (any) {
          const hint_target t = hint_step_target(iter, nfqso, rxf, hiscall);
          try_candidate(iter, kind::hint, nqsobin, t.fcand, t.ldtgiven, t.dtgiven, glimit);
        }
      } else if (p == pass::qso) {
        const float t2 = nagain != 0 ? 2.3f : 2.4f;
        const int limit = nagain != 0 ? 5000000 : 200000;
        set_ccfok(bin_of(static_cast<float>(nfqso - 2)), bin_of(static_cast<float>(nfqso + 2)), t2);
        for (int n = 1; n <= 5; ++n) {
          const int i = peak(n);
          if (i <= 0 || book.done(i) || ccfok(i) == 0) continue;
          try_candidate(iter, kind::near_qso, i, bin_freq9(i), false, 0.0f, limit);
        }
      } else {
        set_ccfok(ia, ib, gt2);
        for (int i = ia; i <= ib; ++i) {
          const float f = bin_freq9(i);
          if (book.done(i) || ccfok(i) == 0) continue;
          if (!(std::abs(f - flast) > 17.36111f)) continue;
          try_candidate(iter, kind::general, i, f, false, 0.0f, glimit);
        }
      }
    }
  }
}

}  // namespace zv
