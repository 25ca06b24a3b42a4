// The JT10 decode driver: as the JT9-only driver, with its own search
// thresholds and effort settings, the search's spectra reused when
// decoding again, a done area that grows with the SNR and duplicates
// judged on the first ten characters.
#include "jt9/jt10_decode.h"

#include <algorithm>
#include <cmath>

#include "jt9/jt9_driver.h"
#include "jt9/jt9_search.h"
#include "support/fmath.h"

namespace zv {

namespace {

// Remembered between calls.
struct jt10_memory_t {
  jt9::rxfdec_t rxfdec;
  int ncand0 = 0;           // general candidates of the last search
  bool agcclast = false;    // lagcc of the previous call
};
jt10_memory_t jt10_memory;

}  // namespace

namespace jt9 {

int jt10_done_width(int snr) {
  if (snr >= 15) return 6;
  if (snr >= -5) return 5;
  if (snr >= -10) return 4;
  if (snr >= -16) return 3;
  if (snr >= -19) return 2;
  if (snr >= -20) return 1;
  return 0;
}

}  // namespace jt9

void jt10_decoder::decode(jt10_callback cb, int nutc, int nfqso, int newdat9, int nsamp8, int nfa,
                          int nfb, int, int nhalfsym, int nagain, bool lqsoonly, int njt10depth,
                          int njt10effort, bool lfilter, bool lswl, bool lagcc, bool lhint,
                          bool lhintoff, int nlasttx, const fstr<12>& mycall,
                          const fstr<12>& hiscall, const fstr<6>& hisgrid) {
  using namespace jt9;
  callback = cb;
  constexpr float df = kDf10;
  auto& mem = jt10_memory;
  // The band is the driver's own copy; the request keeps its values.
  if (lfilter) {
    nfa = std::max(1, nfqso - 80);
    nfb = std::min(4945, nfqso + 80);
  }
  const bool again = nagain != 0 || lqsoonly;
  if (again) {
    nfa = std::max(1, nfqso - 20);
    nfb = std::min(4945, nfqso + 20);
  }
  const int ia = std::max(1, nint(static_cast<float>(nfa) / df));
  const int ib = std::min(kNbins10, nint(static_cast<float>(nfb) / df));
  const int nqsobin = qso_bin(nfqso, df);
  const float thresh_priority = 2.0f;
  const float thresh_general = again ? 2.0f : 2.6f;
  // One flag for the search and the chain: the chain clears it once it has
  // transformed the audio.
  bool newdat = again ? false : newdat9 != 0;
  if ((again ? lagcc : false) != mem.agcclast) newdat = true;
  mem.agcclast = lagcc;
  const std::clock_t t0 = std::clock();
  const hint_settings hs{lhint, lhintoff, nlasttx, fstr<6>(mycall.sub(1, 6)),
                         fstr<6>(hiscall.sub(1, 6)), fstr<4>(hisgrid.sub(1, 4))};
  call_book book(kNbins10);
  const int effort = njt10effort;

  enum class kind { priority, hint, general };
  // Returns 0 when nothing was reported, 1 after a report, -1 when the
  // candidate was dropped before decoding (it then does not count).
  auto try_candidate = [&](int ipass, kind k, int bin, float fcand, bool ldtgiven, float dtgiven,
                           int limit) {
    chain_out o;
    softsym10(nsamp8, newdat, fcand, ldtgiven, dtgiven, o);
    bool lfano = true;
    if (k == kind::general) {
      if (o.toneratio < 0.2f || o.toneratio > 5.0f || !(o.toneratio == o.toneratio)) return -1;
      lfano = o.syncpk >= 3.0f && o.synchk >= 2.0f && o.syncratio >= 2.4f;
    } else if (k == kind::priority) {
      lfano = !(o.syncpk < 1.0f || o.synchk < 2.0f || o.syncratio < 2.4f);
    } else {
      lfano = false;
    }
    decode9_out r;
    decode10(o, limit, hs, hint_in_reach(o, nfqso), lfano, ldtgiven, r);
    if (r.msg.is_blank()) return 0;
    const char mark = quality_mark(r, fcand, nfqso);
    if (book.duplicate(r.msg, 10, r.lhinted ? nqsobin : bin, 103)) return 0;
    const int snr = snr_db(o.snrest);
    if (callback != nullptr)
      callback(*this, nutc, snr, o.dtsig, o.fsig, fstr<26>(r.msg.view()), mark);
    const int w = jt10_done_width(snr);
    book.mark_done(bin - w, bin + w);
    book.remember(r.lhinted ? nqsobin : bin, r.msg);
    remember_report(mem.rxfdec, r, o.fsig, o.dtsig, nfqso, mycall);
    if (ipass == 1) subtract10(r.idat, o.fsig, o.fdrift, o.dtsig, r.ihintsym.data(), r.lhinted);
    return 1;
  };

  for (int ipass = 1; ipass <= 2; ++ipass) {
    if (ipass == 2) newdat = true;
    book.clear_done();
    farray<cand, 1, 5> carxf;
    farray<cand, 1, 200> ca;
    sync10(nhalfsym, ia, ib, nqsobin, thresh_general, thresh_priority, mem.ncand0, newdat ? 1 : 0,
           carxf, ca);

    if (!lqsoonly) {
      const long long base = nagain != 0 ? 1000000LL * effort : 300000LL * effort * effort;
      for (int k = 1; k <= 5; ++k) {
        const int bin = carxf(k).bin;
        if (bin < 0) continue;
        long long limit = base * (lswl ? 2 : 1);
        if (mem.ncand0 > 199 && k > 2) limit /= 4;
        try_candidate(ipass, kind::priority, bin, bin_freq10(bin), false, 0.0f,
                      static_cast<int>(std::clamp(limit, 0LL, 2000000000LL)));
      }
    }
    if (lhint) {
      const hint_target t = hint_step_target(ipass, nfqso, mem.rxfdec, hiscall);
      try_candidate(ipass, kind::hint, nqsobin, t.fcand, t.ldtgiven, t.dtgiven, 0);
    }
    if (nagain != 0) continue;

    const long long base =
        (lqsoonly ? 500000LL * effort * effort : 200000LL * njt10depth) * (lswl ? 2 : 1);
    const int kmax = lqsoonly ? 10 : 200;
    int ntried = 0;
    for (int k = 1; k <= kmax; ++k) {
      const int bin = ca(k).bin;
      if (bin < 0) continue;
      if (book.done(bin)) continue;
      long long limit = base;
      if (ntried > (mem.ncand0 > 199 ? 10 : 15)) limit /= 4;
      const int got = try_candidate(ipass, kind::general, bin, bin_freq10(bin),
                                    false, 0.0f, static_cast<int>(std::clamp(limit, 0LL, 2000000000LL)));
      if (got >= 0) ++ntried;
      // Checked after every candidate, not only after a report: a period
      // that yields nothing (a burst then silence, a cut file) would
      // otherwise spend the full Fano limit on each of 200 candidates.
      if (cpu_seconds_since(t0) > (lswl ? 10.0f : 5.0f)) break;
    }
  }
}

}  // namespace zv
