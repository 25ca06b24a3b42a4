// The JT9-only decode driver: two passes of coarse search, priority
// candidates near the QSO frequency, the hint step and the general
// candidates strongest first, under a processor-time budget; pass 2
// searches the audio from which pass 1's signals were subtracted.
#include "jt9/jt9s_decode.h"

#include <algorithm>
#include <cmath>

#include "jt9/jt9_driver.h"
#include "jt9/jt9_search.h"
#include "support/fmath.h"

namespace zv {

namespace {
// Remembered between calls: the last report from the partner near the QSO
// frequency.
jt9::rxfdec_t jt9s_rxfdec;
}  // namespace

// Candidates of all three kinds go through try_candidate. A report marks bins in the book, which
// the general loop skips, and may update rxf, which the hint step reads afterwards.
void jt9s_decoder::decode(jt9s_callback cb, int nutc, int nfqso, int newdat9, int nsamp8, int nfa,
                          int nfb, int nhalfsym, bool lfilter, bool lswl, int nagain,
                          bool lqsoonly, int njt9depth, bool lhint, bool lhintoff, int nlasttx,
                          const fstr<12>& mycall, const fstr<12>& hiscall,
                          const fstr<6>& hisgrid) {
  using namespace jt9;
  callback = cb;
  constexpr float df = kDf9;
  const int nqsobin = qso_bin(nfqso, df);
  const int ia = std::max(1, nint(static_cast<float>(nfa) / df));
  const int ib = std::min(kNbins9, nint(static_cast<float>(nfb) / df));
  bool newdat = newdat9 != 0 || nagain != 0 || lqsoonly;
  const std::clock_t t0 = std::clock();
  const hint_settings hs{lhint, lhintoff, nlasttx, fstr<6>(mycall.sub(1, 6)),
                         fstr<6>(hiscall.sub(1, 6)), fstr<4>(hisgrid.sub(1, 4))};
  call_book book(kNbins9);
  auto& rxf = jt9s_rxfdec;

  // Runs the chain and the Fano-and-hint step on one candidate; returns
  // true when something was reported.
  using kind = candidate_kind;
  auto try_candidate = [&](int ipass, kind k, int bin, float fcand, bool ldtgiven, float dtgiven,
                           int limit) {
    chain_out o;
    softsym9s(nsamp8, newdat, fcand, ldtgiven, dtgiven, o);
    decode9_out r;
    if (!decode9_candidate(o, k, limit, hs, nfqso, 9, ldtgiven, bin, nqsobin, book, r))
      return false;
    const char mark = quality_mark(r, fcand, nfqso);
    if (callback != nullptr)
      callback(*this, nutc, snr_db(o.snrest), o.dtsig, o.fsig, fstr<26>(r.msg.view()), mark);
    // A hinted report belongs to the QSO bin, so just that bin and its neighbours are closed.
    // Otherwise the marks follow the signal's width: the ninth tone lies about 19 bins above tone
    // 0, and bin 1000 closes 985..1023.
    if (r.lhinted)
      book.mark_done(nqsobin - 1, nqsobin + 1);
    else
      book.mark_done(bin - 15, bin + 23);
    book.remember(r.lhinted ? nqsobin : bin, r.msg);
    remember_report(rxf, r, o.fsig, o.dtsig, nfqso, mycall);
    // No search follows pass 2, so only pass 1 subtracts. A hinted signal is rebuilt from the
    // symbols in ihintsym, any other from the words in idat.
    if (ipass == 1) subtract9s(r.idat, o.fsig, o.fdrift, o.dtsig, r.ihintsym.data(), r.lhinted);
    return true;
  };

  for (int ipass = 1; ipass <= 2; ++ipass) {
    // Subtraction in pass 1 may have changed dd, so data kept from the earlier audio would still
    // hold the removed signals.
    if (ipass == 2) newdat = true;
    farray<cand, 1, 700> ca;
    farray<cand, 1, 5> carxf;
    sync9s(ca, carxf, nhalfsym, ia, ib, nqsobin, njt9depth, nagain, lqsoonly, ipass, lfilter);
    // Marks left from pass 1 would hide signals that subtraction uncovered in the same bins.
    book.clear_done();

    if (!lqsoonly) {
      for (int k = 1; k <= 5; ++k) {
        const int bin = carxf(k).bin;
        if (bin <= 0) continue;
        if (cpu_seconds_since(t0) > (lswl ? 30.0f : 10.0f)) break;
        int limit = 200000;
        // On a repeated decode the first, strongest candidate gets 3000000 and the others a tenth
        // of it, unless lswl grants all the full limit.
        if (nagain != 0) limit = lswl || k == 1 ? 3000000 : 300000;
        try_candidate(ipass, kind::near_qso, bin, bin_freq9(bin), false, 0.0f,
                      limit);
      }
    }
    if (lhint) {
      const hint_target t = hint_step_target(ipass, nfqso, rxf, hiscall);
      const int limit = nagain != 0 ? 3000000 : 200000;
      try_candidate(ipass, kind::hint, nqsobin, t.fcand, t.ldtgiven, t.dtgiven, limit);
    }
    // A repeated decode leaves out the general list, but pass 2 still follows.
    if (nagain != 0) continue;

    int limit = njt9depth <= 1 ? 5000 : njt9depth == 2 ? 10000 : 30000;
    if (lswl) limit *= 2;
    const int kmax = lqsoonly ? 5 : 700;
    for (int k = 1; k <= kmax; ++k) {
      const int bin = ca(k).bin;
      if (bin <= 0) continue;
      const float t = cpu_seconds_since(t0);
      // Both limits count from t0: leaving pass 1 after 5 s keeps about 5 s for pass 2 under its
      // 10 s limit. The test comes between candidates, so one already started runs to its end.
      if (ipass == 1 && t > (lswl ? 9.0f : 5.0f)) break;
      if (ipass == 2 && t > (lswl ? 30.0f : 10.0f)) return;
      if (book.done(bin)) continue;
      try_candidate(ipass, kind::general, bin, bin_freq9(bin), false, 0.0f,
                    limit);
    }
  }
}

}  // namespace zv
