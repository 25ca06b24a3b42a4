// The candidate decoder: entry, the DT source of the candidate, the match
// with the previous period and the loop over time hypotheses (attempts).
#include "ft8/ft8b.h"

#include <cmath>
#include <mutex>

#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"
#include "support/fmath.h"

namespace zv {

namespace ft8 {

namespace {

// The prefixes carry their trailing blank, so "CQ " matches "CQ W9XYZ" but not a call that merely
// begins with CQ.
bool starts_with(const fstr<37>& s, std::string_view p) { return s.view().substr(0, p.size()) == p; }

}  // namespace

// Partner markers (+-5 s at the QSO frequency) and near-QSO candidates
// get their time from the partner's last message or the heard-call DTs.
void ft8b_call::dt_source() {
  auto& m = ft8_mod1;
  // Leaving here or further down without a source keeps what run() has set: dtguess at the
  // candidate's own DT and ndtsrc 1, which means a single attempt.
  if (!a.lqsoband || a.lqsodone || section_lqsomsgdcd() != 0) return;
  const lastrxmsg_struct last = section_lastrxmsg();
  const bool has_last = last.flag == 1;
  const float fdist = std::fabs(a.f1 - static_cast<float>(a.nfqso));
  // A candidate near the QSO frequency gets a second attempt, unless the partner's last message is
  // known and its DT differs by 0.18 s or more.
  if (!a.lhintoff && m.nlasttx >= 1 && m.nlasttx <= 4 && fdist < 2.51f) {
    if (!has_last || std::fabs(last.dt - a.xdt) < 0.18f) ndtsrc = 2;
  }
  if (m.hiscall.len_trim() < 3) return;
  int limit = 4;
  if (has_last && last.msg == fstr<37>(std::string(m.msgroot.trimmed()) + " RRR")) limit = 5;
  // Ordinary candidates end here with ndtsrc 1 or 2; what follows is for the +-5 s markers, which
  // carry no real DT.
  if (std::fabs(a.xdt) <= 4.9f) return;
  if (a.lhintoff || m.nlasttx < 1 || m.nlasttx > limit || fdist >= 0.1f) return;
  const bool plus = a.xdt > 4.9f;
  bool found = false;
  if (has_last) {
    // With a last message, the plus marker needs attempt 2 only, while the minus marker may also
    // use attempt 3.
    dtguess = last.dt;
    ndtsrc = plus ? 2 : 3;
    found = true;
  } else if (a.leven || a.lodd) {
    // Other sections may use these lists at the same moment, so the search holds the lock; the
    // first entry for hiscall wins.
    std::lock_guard<std::mutex> lock(m.locks.update_arrays);
    auto& list = a.leven ? m.calldteven : m.calldtodd;
    for (int i = 1; i <= kNmsgHistory; ++i) {
      if (list(i).call == m.hiscall) {
        dtguess = list(i).dt;
        ndtsrc = 3;
        found = true;
        break;
      }
    }
  }
  // A marker without a source keeps dtguess near +-5 s, which attempt_skipped() refuses on every
  // attempt, so the call ends undecoded.
  if (found) (plus ? lqsocand : lqsocand2) = true;
}

void ft8b_call::previous_period_match() {
  auto& m = ft8_mod1;
  if (!a.leven && !a.lodd) return;
  auto& list = a.leven ? m.evencopy : m.oddcopy;
  // There is no break: when several stored messages lie within 3 Hz and 0.19 s, the last one in
  // the list supplies msgd, lcq and imatch.
  for (int i = 1; i <= kNmsgHistory; ++i) {
    const period_msg& e = list(i);
    if (e.flag.load() == 0) continue;
    if (std::fabs(e.freq - a.f1) < 3.0f && std::fabs(e.dt - a.xdt) < 0.19f) {
      msgd = e.msg;
      lcq = starts_with(msgd, "CQ ") || starts_with(msgd, "DE ") || starts_with(msgd, "QRZ ");
      lprevmatch = true;
      imatch = i;
    }
  }
}

bool ft8b_call::attempt_skipped() const {
  // ndtsrc 4 means attempts 1 and 4 only. A plus marker runs attempt 2 alone, and a minus marker
  // runs 2 and, at depth 3, also 3.
  if ((itry == 2 || itry == 3) && ndtsrc == 4) return true;
  if (itry != 2 && lqsocand) return true;
  if (!(dtguess >= -4.9f && dtguess <= 4.9f)) return true;  // also no DT at all (NaN)
  if (lqsocand2 && itry == 1) return true;
  if (lspecial && a.nft8depth <= 2 && itry == 3) return true;
  return false;
}

void ft8b_call::run() {
  auto& m = ft8_mod1;
  // Failure is the preset result; only accept() sets nbadcrc to 0.
  a.nbadcrc = 1;
  nharderror = -1;
  lsens = a.llowsync || a.lft8sens || a.lswl;
  lstdcalls = m.lmycallstd && m.lhiscallstd;
  dtguess = a.xdt;
  ndtsrc = 1;
  // This must precede the downsampling, which takes both ndtsrc and dtguess.
  dt_source();
  lspecial = lqsocand || lqsocand2;

  f1_baseband = a.f1;
  ft8_downsample(a.newdat, a.f1, ndtsrc, w.cd0, w.cdalt1, w.cdalt2, a.llowcand, a.ldd8changed,
                 a.nfreqsub, a.freqsub, a.nfqso, a.lcarrier, a.lqsoband, a.xbase, dtguess);

  previous_period_match();
  // The previous-period attempt is added only when the partner logic asked for nothing more. The
  // baseband is saved so that attempt 4 can start again from its state before attempt 1.
  if (lprevmatch && ndtsrc == 1) {
    ndtsrc = 4;
    w.cd0save = w.cd0;
  }

  dfqso = 500.0f;
  ibest = 0;
  for (itry = 1; itry <= ndtsrc; ++itry) {
    if (attempt_skipped()) continue;
    if (itry == 2) {
      // Attempt 2 works on one of the alternative basebands. Attempt 3 loads none and continues on
      // what attempt 2 left in cd0.
      w.cd0 = lqsocand2 ? w.cdalt2 : w.cdalt1;
      follow_earlier_correction();
    }
    step r = step::failed;
    if (itry == 4) {
      tonesd(msgd, lcq);
      // Without lsens neither the baseband nor the spectra are rebuilt, so the follow-up runs with
      // what attempt 1 left behind.
      if (lsens) {
        w.cd0 = w.cd0save;
        follow_earlier_correction();
        time_search();
        frequency_search();
        symbol_spectra();
      }
      r = follow_up_attempt();
    } else {
      if (itry == 3) {
        // Attempt 3 does no search: it moves the start found by attempt 2 one 200-Hz sample later.
        // For example, ibest 100 becomes 101 and xdt 0.505 s. The limit keeps the start at or
        // below kLastStart, and dfqso is set here because frequency_search() is not run.
        ibest = std::min(ibest + 1, kLastStart);
        a.xdt = static_cast<float>(ibest) * 0.005f;
        dfqso = std::fabs(static_cast<float>(a.nfqso) - a.f1);
      } else {
        time_search();
        frequency_search();
      }
      symbol_spectra();
      if (itry == 1) {
        // A failed Costas check on attempt 1 ends the whole call, so a pending attempt 2 or 4 is
        // not tried either.
        if (!costas_check(w.s8, a.xdt - 0.5f, dfqso, a.lhintoff, a.lcandq, lsyncweak,
                          lcandrescue)) {
          a.nbadcrc = 1;
          return;
        }
        // A previous-period match is tried first by the shortcut; the full metric rounds run only
        // if it answers go_on. partner_ratio() and classify() come before them.
        r = lprevmatch ? previous_period_shortcut() : step::go_on;
        if (r == step::go_on) {
          ftsratio = partner_ratio();
          classify();
          r = metric_rounds();
        }
      } else {
        r = partner_attempt();
      }
    }
    // A decode is still provisional here, since accept() can turn it back into a failure. A
    // rejected step stops the remaining attempts, while any other result moves on to the next one.
    if (r == step::decoded) {
      accept();
      return;
    }
    if (r == step::rejected) {
      a.nbadcrc = 1;
      return;
    }
    a.nbadcrc = 1;
  }
  a.nbadcrc = 1;
}

}  // namespace ft8

void ft8b(int& newdat, int& nqsoprogress, int& nfqso, int& nftx, int& nqsotol, int& lsubtract,
          int& nfreqsub, farray<float, 1, 200>& freqsub, ft8_cqdecs& cqdecs,
          ft8_mycdecs& mycdecs, bool& lqsoonly, int& iaptype, float& f1, float& xdt,
          int& nbadcrc, bool& lqsodone, fstr<37>& msg37, fstr<37>& msg37_2, float& xsnr,
          bool& lswl, bool& lhintoff, int& nthr, int& nfreetext, int& ipass, bool& lft8sens,
          int& nsecond, bool& lcandq, int& ntmpcqsig, int& ntmpmycsig, int& npass,
          int& nspecial, bool& lhidehash, bool& lft8s, bool& leven, bool& lodd, bool& lsd,
          int& i3, int& n3, int& nft8depth, int& nmsgsrcvd, farray<fstr<37>, 1, 180>& msgsrcvd,
          bool& lhisbusy, bool& lbraces, bool& lqsoband, bool& llowsync, bool& llowcand,
          bool& ldd8changed, farray<ft8::stored_signal, 1, 20>& tmpcqsig,
          farray<ft8::stored_signal, 1, 5>& tmpmycsig, ft8::stored_signal& tmpqsosig,
          bool& lhiscallshort, bool& lmycallshort, bool& lnohisgrid, farray<int, 1, 12>& nfspec,
          farray<int, 1, 12>& nispec, farray<int, 1, 12>& n10spec, bool& lcarrier,
          float& xbase) {
  // The initializers go by position and many neighbours share a type, so a swapped pair would
  // still compile. Keep this order in step with ft8b_args.
  ft8::ft8b_args args{newdat,      nqsoprogress, nfqso,     nftx,      nqsotol,    lsubtract,
                      nfreqsub,    freqsub,      cqdecs,    mycdecs,   lqsoonly,   iaptype,
                      f1,          xdt,          nbadcrc,   lqsodone,  msg37,      msg37_2,
                      xsnr,        lswl,         lhintoff,  nthr,      nfreetext,  ipass,
                      lft8sens,    nsecond,      lcandq,    ntmpcqsig, ntmpmycsig, npass,
                      nspecial,    lhidehash,    lft8s,     leven,     lodd,       lsd,
                      i3,          n3,           nft8depth, nmsgsrcvd, msgsrcvd,   lhisbusy,
                      lbraces,     lqsoband,     llowsync,  llowcand,  ldd8changed, tmpcqsig,
                      tmpmycsig,   tmpqsosig,    lhiscallshort, lmycallshort, lnohisgrid,
                      nfspec,      nispec,       n10spec,   lcarrier,  xbase};
  // The work area belongs to the thread, so sections decoding at the same time do not overwrite
  // each other's spectra.
  ft8::ft8b_call call(args, ft8::per_thread<ft8::ft8b_work>());
  call.run();
}

}  // namespace zv
