// The JT65 decode driver: up to nine search passes over one interval, each
// with its own threshold, spectrum variant and trial budget; decodes are
// rated, de-duplicated, subtracted, remembered and reported.
#include "jt65/jt65_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "jt65/candidate_chain.h"
#include "jt65/driver_rules.h"
#include "jt65/history.h"
#include "jt65/report_snr.h"
#include "jt65/spectra.h"
#include "jt65/subtract65.h"
#include "jt65/variant_scale.h"
#include "state/jt65_mod11.h"
#include "state/jt65_mod8.h"
#include "support/fmath.h"

namespace zv {

namespace {

using namespace zv::jt65;

// Trial budgets by ntrials 1..8: the pass-1 total, and per candidate in
// passes 4 to 6; the listening-mode rows are larger.
constexpr int kPass1Total[8] = {38000, 52000, 66000, 90000, 140000, 264000, 390000, 480000};
// Entry n of this row is entry n + 2 of the row above, held at its last value: ntrials 1 gives
// 66000, and 6 to 8 give 480000.
constexpr int kPass1TotalSwl[8] = {66000, 90000, 140000, 264000, 390000, 480000, 480000, 480000};
// Each entry here and in the next row is a tenth of the pass-1 total for the same ntrials, but
// goes to one candidate instead of being shared.
constexpr int kQsoPass[8] = {3800, 5200, 6600, 9000, 14000, 26400, 39000, 48000};
constexpr int kQsoPassSwl[8] = {6600, 9000, 14000, 26400, 39000, 48000, 48000, 48000};

// The budget table entry for ntrials, if it has one.
bool budget_entry(const int* table, const int* table_swl, int ntrials, bool lswl, int& v) {
  // Listening mode holds ntrials above 8 at the last entry; otherwise such a value has no entry.
  // On false v is untouched, so the caller's earlier budget stands.
  if (lswl) {
    if (ntrials < 1) return false;
    v = table_swl[std::min(ntrials, 8) - 1];
    return true;
  }
  if (ntrials < 1 || ntrials > 8) return false;
  v = table[ntrials - 1];
  return true;
}

// What the driver keeps from one call to the next.
struct driver_state_t {
  bool first = true;
  interval_clock clock;
  // Trials for each candidate. A pass that computes no new value goes on with the one left by an
  // earlier pass or call.
  int nvec = 0;
  // Pass-1 candidates left after the weak ones are taken off. Set only when ncandth25 <= 8;
  // otherwise the value of an earlier call remains.
  int ncandcut = 0;
  // ndecoded as pass 7 found it, so that later passes test a fixed number and not the growing
  // count.
  int ndecodedk = 0;
  bool hint_on = false;
  bool nstophint = false;
  farray<dec_record, 1, 200> dec;
  int ndecoded = 0;
  // Frequencies of candidates that failed, handed to sync65 by the passes that follow; -1 fills
  // the unused slots.
  farray<float, 1, 15> fmask;
};
// One instance serves every jt65_decoder object and has no lock, so calls must not overlap.
driver_state_t driver_state;

// The arguments of one call.
struct request {
  // decode fills this struct by position, so the field order must match its initialiser; two
  // swapped int fields would still compile.
  int nutc, nf1, nf2, nfqso;
  bool lqsoonly;
  int ntrials, njt65dtwin;
  bool lhint;
  fstr<12> mycall, hiscall;
  fstr<6> hisgrid;
  int njt65xpass;
  bool lswl, lfilter, lhintoff;
  int nlasttx, njt65mult;
  bool lkeephint;
  int ntxmode, nfmax65, njt65level;
  bool lhintdiag;
};

// One call's working values.
struct run : request {
  run(jt65_decoder& s, driver_state_t& d, const request& q) : request(q), self(s), st(d) {}
  jt65_decoder& self;
  driver_state_t& st;

  int ninterval = 0;
  int ipass = 0;
  int nfdistort = 1;  // spectrum variant of the pass
  bool npass1 = false;
  bool newfft = true;
  int nfilt = 1600;
  // ncandipass1 stays 64 when pass 1 finds 15 candidates or more, which selects the smaller base
  // in retry_budget.
  int ncand = 0, ncandth25 = 0, ndecpass1 = 0, ncandipass1 = 64;
  int nfhinted = 3;
  // Number of entries in fmask, and also the divisor of the retry budget.
  int kp1 = 0;
  float thresh3 = 3.0f;
  int ntrials0 = 1, ntrials1 = 1;
  chain_io io;
  bool stop = false;  // the distortion limit was reached

  bool in_hinted_window(float f) const {
    // Both ends are excluded: nfqso 1000 accepts 997 < f < 1003.
    return static_cast<float>(nfqso - nfhinted) < f && f < static_cast<float>(nfqso + nfhinted);
  }
  int base_budget() const {
    // Doubles with each step. ntrials 4 gives ntrials1 = 3 and 10375 * 4 = 41500; with lswl
    // ntrials1 is 6 and the result 332000.
    return ntrials >= 2 ? 10375 * (1 << (ntrials1 - 1)) : 5180 * (1 << (ntrials0 - 1));
  }

  // Runs the chain on candidate icand; true when it decoded something.
  bool try_candidate(int icand, bool ncand_lt9, bool hinted, chain_result& r) {
    const jt65_candidate& c = jt65_mod11.ca(icand);
    // The message splitters take the frequency from jt65_mod8 and not as an argument, so it must
    // be set before report runs.
    jt65_mod8.freq = c.freq;
    io.hintedrxfreq = hinted;
    chain_args a;
    a.newfft = newfft;
    a.freq = c.freq;
    a.nvec = st.nvec;
    a.njt65dtwin = njt65dtwin;
    a.hint_on = st.hint_on;
    a.mycall = mycall;
    a.hiscall = hiscall;
    a.hisgrid = hisgrid;
    a.ncand_lt9 = ncand_lt9;
    a.npass1 = npass1;
    a.sync1_lt1 = c.sync < 1.0f;
    a.nfqso = nfqso;
    a.nstophint = st.nstophint;
    a.nlasttx = nlasttx;
    a.ipass = ipass;
    a.njt65mult = njt65mult;
    a.ncand = ncand;
    a.njt65level = njt65level;
    a.lhintdiag = lhintdiag;
    decode65a(a, io, r);
    // Past 500 the whole call winds down, as the sweep, candidate and pass loops all test stop.
    // False also means "not decoded", so callers must look at stop first.
    if (io.ncandcount > 500) {
      stop = true;
      return false;
    }
    // Stays false for the following candidates until a decode is reported or a new pass begins.
    // bypass_ftrsd holds for one candidate only.
    newfft = false;
    io.bypass_ftrsd = false;
    return !r.x.decoded.is_blank();
  }

  // Rates, de-duplicates, subtracts, records and reports one decode.
  // Returns true when it was recorded.  on_snr runs right after the SNR.
  template <typename F>
  bool report(const jt65_candidate& c, const chain_result& r, bool window_filter, F on_snr) {
    const extract_result& x = r.x;
    const float freqa1 = r.a[0] + c.freq;
    const float a2 = r.a[1];
    const int nfreq = nint(freqa1);
    // Raised for every decode, because the subtraction below can change the data that the next
    // candidate is decoded from.
    newfft = true;
    const int nsnr = report_snr(r.sync2 * report_scale(nfdistort));
    // Runs ahead of the early returns, so pass 1 retires the candidate even when its decode is
    // then dropped.
    on_snr();

    const bool hinted = x.hint == '*';
    const bool cq = x.decoded.sub(1, 3) == "CQ ";
    bool dupe = repeats_a_decode(x.decoded, hinted, freqa1, st.dec, st.ndecoded);
    // Comes before the filters, so a decode that is not reported, such as one outside the receive
    // window, can still be subtracted.
    if (subtracts_decode(x.isfalse, hinted, dupe))
      subtract65(freqa1, r.dtx, a2, nfilt, x.jt65bc);
    if (x.decoded.sub(2, 5) == "...." || x.decoded.sub(9, 12) == "....") dupe = true;
    if (window_filter && outside_rx_window(nfreq, nfqso, lfilter, lqsoonly)) return false;
    if (dupe || x.jt65bc[0] || x.jt65bc[1]) return false;
    // nint_prev still holds the previous call's interval, since decode updates it last; the
    // comparison tells whether this call opens a new interval.
    if (enters_history(x.freemsg, ninterval != st.clock.nint_prev, x.isfalse))
      splitmsg(x.decoded, mycall, r.dtx, io.hintedrxfreq);
    if (cq) splitmsgcq(x.decoded, r.dtx);
    // The list holds 200 decodes; a rarer further one is still reported.
    if (st.ndecoded < 200) {
      st.ndecoded += 1;
      st.dec(st.ndecoded) = dec_record{freqa1, x.decoded, x.hint, x.freemsg};
    }
    if (self.callback != nullptr) {
      char servis = ' ';
      // Later tests win: '?' replaces '*', and free text shows ',' or '.' whatever was set before.
      if (hinted) servis = '*';
      if (x.isfalse == '?') servis = '?';
      if (x.freemsg) servis = io.hintedrxfreq ? ',' : '.';
      const fstr<26> msg26 = x.decoded;
      self.callback(self, nutc, nsnr, r.dtx - 1.0f, nfreq, msg26, servis);
    }
    return true;
  }

  void append_fmask(float f, int limit) {
    // limit is the caller's cap and 15 the size of fmask. Further failures are dropped, so the
    // candidates tried first are the ones kept.
    if (kp1 < limit && kp1 < 15) st.fmask(++kp1) = f;
  }

  void pass1() {
    auto& ca = jt65_mod11.ca;
    thresh3 = 3.0f;
    if (ncandth25 <= 8) {
      if (ncand >= 1) {
        // Finds the three highest sync values to judge how many strong signals there are. With
        // ncandth25 = 5, s1 = 6.0 and s2 = 3.1, the second test lowers the threshold from 3.0 to
        // 2.3.
        float s1 = -1e30f, s2 = -1e30f, s3 = -1e30f;
        int i1 = 0, i2 = 0;
        for (int i = 1; i <= ncand; ++i)
          if (ca(i).sync > s1) s1 = ca(i).sync, i1 = i;
        for (int i = 1; i <= ncand; ++i)
          if (i != i1 && ca(i).sync > s2) s2 = ca(i).sync, i2 = i;
        for (int i = 1; i <= ncand; ++i)
          if (i != i1 && i != i2 && ca(i).sync > s3) s3 = ca(i).sync;
        if ((s1 < 3.5f && ncandth25 <= 4) || (ncand >= 2 && s2 < 3.5f && ncandth25 <= 5) ||
            (ncand >= 3 && s3 < 3.5f && ncandth25 <= 6))
          thresh3 = 2.3f;
        // Counts the candidates that sweep 1 skips outside listening mode, so that the budget is
        // shared among those it tries. Weak ones near nfqso are tried and do not count.
        int weak = 0;
        for (int i = 1; i <= ncand; ++i)
          if (ca(i).sync < thresh3 && !in_hinted_window(ca(i).freq)) ++weak;
        st.ncandcut = ncand - weak;
      } else {
        st.ncandcut = ncand;
      }
    }
    kp1 = 0;
    if (ncand == 0) return;
    // Sweep 1 leaves out weak candidates when there are few. Sweep 2 tries everything still
    // undecoded, by then with earlier decodes possibly subtracted, and notes the stronger failures
    // for pass 2.
    for (int sweep = 1; sweep <= 2 && !stop; ++sweep) {
      if (ntrials >= 1) {
        const int b = base_budget();
        if (ncandth25 >= 1 && ncandth25 <= 8) {
          // This even share stands when the table has no entry or ncandcut is 0. Otherwise ntrials
          // 3 with four candidates left gives 66000 / 4 = 16500 each.
          st.nvec = b / ncandth25;
          int t = 0;
          if (st.ncandcut > 0 && budget_entry(kPass1Total, kPass1TotalSwl, ntrials, lswl, t))
            st.nvec = t / st.ncandcut;
        } else if (ncandth25 == 9) {
          st.nvec = b / 9;
        } else if (ncandth25 > 9) {
          st.nvec = st.ncandcut != 0 ? b / (10 * ncandth25) : b / ncandth25;
        }
      }
      for (int icand = 1; icand <= ncand && !stop; ++icand) {
        jt65_candidate& c = ca(icand);
        // Already decoded in sweep 1: the callback given to report sets the frequency to -1.
        if (c.freq < 0.0f) continue;
        if (sweep == 1 && !lswl && c.sync < thresh3 && ncandth25 <= 8 &&
            !in_hinted_window(c.freq))
          continue;
        chain_result r;
        const bool got = try_candidate(icand, ncandth25 <= 8, in_hinted_window(c.freq), r);
        if (stop) return;
        if (got) {
          // c refers to the live table entry, which the callback overwrites, so report works on a
          // copy.
          const jt65_candidate saved = c;
          if (report(saved, r, true, [&]() { c.freq = -1.0f; })) ++ndecpass1;
        } else if (sweep == 2 && c.sync > thresh3) {
          append_fmask(c.freq, ncandth25 <= 6 ? 5 : ncandth25 <= 14 ? 10 : 15);
        }
      }
    }
  }

  // Budget of passes 2 and 3, shared by the pass-1 failures left.
  void retry_budget() {
    // With ntrials 1, no lswl, 10 candidates in pass 1 and kp1 = 4, each candidate gets 15540 / 4
    // = 3885 trials. kp1 must be positive, which pass2or3 checks first.
    const int nveceq1 = ncandipass1 <= 14 ? 15540 : 5180;
    const int nvecgt1 = ntrials == 2 ? 17637 : 10375;
    if (ntrials == 1)
      st.nvec = (nveceq1 * (1 << (ntrials0 - 1))) / kp1;
    else if (ntrials >= 2)
      st.nvec = (nvecgt1 * (1 << (ntrials1 - 1))) / kp1;
  }

  void pass2or3(bool collect) {
    if (ncand <= 0 || kp1 <= 0) return;
    // Must run before kp1 is cleared, since it divides by it. sync65 has already used fmask for
    // this pass, so pass 2 can refill it with its own failures for pass 3.
    retry_budget();
    if (collect) {
      st.fmask.fill(-1.0f);
      kp1 = 0;
    }
    auto& ca = jt65_mod11.ca;
    for (int icand = 1; icand <= ncand && !stop; ++icand) {
      const jt65_candidate c = ca(icand);
      chain_result r;
      const bool got = try_candidate(icand, ncand <= 8, in_hinted_window(c.freq), r);
      if (stop) return;
      if (got)
        report(c, r, true, [] {});
      else if (collect && c.sync > thresh3)
        append_fmask(c.freq, ncandth25 <= 6 ? 4 : ncandth25 <= 14 ? 8 : 13);
    }
  }

  void pass4to6() {
    if (ncand <= 0) return;
    int r0 = 0;
    if (budget_entry(kQsoPass, kQsoPassSwl, ntrials, lswl, r0)) st.nvec = r0;
    // ntrials 3 with njt65mult 2 gives 6600 * 4 = 26400 trials per candidate.
    st.nvec *= njt65mult * njt65mult;
    auto& ca = jt65_mod11.ca;
    // The search band is nfqso plus or minus 3 Hz in these passes, so candidates count as hinted
    // and report needs no window filter.
    for (int icand = 1; icand <= std::min(ncand, 2) && !stop; ++icand) {
      const jt65_candidate c = ca(icand);
      chain_result r;
      const bool got = try_candidate(icand, true, true, r);
      if (stop) return;
      if (got) report(c, r, false, [] {});
    }
  }

  void pass7on() {
    if (ncand <= 0) return;
    auto& ca = jt65_mod11.ca;
    if (ipass == 7) st.ndecodedk = st.ndecoded;
    int ncandk = 0;
    if (st.ndecodedk <= 6)
      for (int i = 1; i <= 10; ++i)
        if (ca(i).sync > 2.5f) ++ncandk;
    if (ntrials >= 1) {
      const int b = base_budget();
      // With b = 41500 and three candidates above 2.5, each gets 13833 trials. With none above
      // 2.5, the share is b / ncand after a productive pass 1 and 4150 otherwise.
      st.nvec = ncandk > 0 ? b / ncandk : ndecpass1 > 4 ? b / ncand : b / 10;
    }
    for (int icand = 1; icand <= ncand && !stop; ++icand) {
      const bool late = ndecpass1 <= 4 && icand > 10;
      const bool beyond = ncandk > 0 && icand > ncandk;
      // With hints on, the remaining candidates still go through the chain, with bypass_ftrsd set
      // anew for each; without hints the pass ends here.
      if (st.hint_on)
        io.bypass_ftrsd = late || beyond;
      else if (late || beyond)
        return;
      const jt65_candidate c = ca(icand);
      chain_result r;
      const bool got = try_candidate(icand, ncand <= 8, in_hinted_window(c.freq), r);
      if (stop) return;
      if (got) report(c, r, true, [] {});
    }
  }

  void decode() {
    auto& ms = jt65_mod11;
    st.ndecoded = 0;
    for (auto& d : st.dec) {
      d.freq = 0;
      d.msg.blank();
      d.hint = '*';
    }
    st.fmask.fill(-1.0f);
    for (auto& c : ms.ca) c = jt65_candidate{};
    for (auto& d : ms.dtchk) d = jt65_dt_check{};
    st.nstophint = lhintoff || ntxmode == 9;
    st.hint_on = lhint;

    ninterval = st.clock.next(nutc);
    // The history functions below read the interval from jt65_mod8, so it is stored before they
    // run.
    jt65_mod8.ninterval = ninterval;
    if (st.first) {
      history_init(nfqso);
      st.first = false;
    } else {
      history_rx_update(nfqso, nfmax65);
    }
    history_prune(nfqso);
    jt65_mod8.maxsync2 = 0.0f;
    jt65_mod8.maxsync2freq = 0.0f;

    pass_plan plan;
    // In 64 bits: the pass count must not wrap for any argument.
    for (ipass = 1; ipass <= njt65xpass + 5LL && !stop; ++ipass) {
      newfft = true;
      // ncandth25 is still the count of the last pass that ran sync65, 0 in pass 1, and the
      // previous plan is passed back in.
      plan = plan_pass(ipass, ncandth25, lhint, lkeephint, nfqso, plan, st.hint_on);
      if (plan.skip) continue;
      npass1 = ipass == 1;
      nfdistort = plan.nfdistort;

      int nfa = 0, nfb = 0;
      {
        // Both spectrograms go out of scope at the end of this block, before any candidate is
        // tried.
        spectrogram ss, ss22;
        symspec65(ss, ss22, plan.nfdistort);
        if (lfilter || lqsoonly) {
          nfa = std::max(0, nfqso - 200);
          nfb = std::min(nfmax65, nfqso + 200);
        } else {
          nfa = nf1;
          nfb = std::min(nf2, nfmax65);
        }
        // Replaces whichever band was chosen above, including the 200 Hz one.
        if (ipass >= 4 && ipass <= 6) {
          nfa = nfqso - 3;
          nfb = nfqso + 3;
        }
        sync65_args sa;
        sa.fmask = st.fmask.data();
        sa.nfa = nfa;
        sa.nfb = nfb;
        sa.npass1 = npass1;
        sa.nfqso = nfqso;
        sa.hint_on = st.hint_on;
        sa.nfhinted = nfhinted;
        sa.thresh0 = plan.thresh0;
        sa.ipass = ipass;
        sync65(ss, ss22, sa, ncand, ncandth25);
      }
      nfilt = ncand < 15 ? 1600 : 1580;
      if (ipass == 1 && ncand < 15) ncandipass1 = ncand;
      if (ntrials >= 2)
        ntrials1 = lswl ? std::min(ntrials + 2, 7) : ntrials - 1;
      else
        ntrials1 = 1;
      ntrials0 = (ntrials == 1 && lswl) ? 4 : 1;

      if (ipass == 1)
        pass1();
      else if (ipass == 2)
        pass2or3(true);
      else if (ipass == 3)
        pass2or3(false);
      else if (ipass <= 6)
        pass4to6();
      else
        pass7on();
    }

    // Must come before nint_prev moves on, or the two would be equal and nothing would age. A
    // repeated call in the same interval skips it.
    if (st.clock.nint_prev >= 0 && st.clock.nint_prev != ninterval) history_age();
    st.clock.nint_prev = ninterval;
  }
};

}  // namespace

void jt65_decoder::decode(jt65_callback cb, int nutc, int nf1, int nf2, int nfqso, int lqsoonly,
                          int ntrials, int njt65dtwin, bool lhint, const fstr<12>& mycall,
                          const fstr<12>& hiscall, const fstr<6>& hisgrid, int njt65xpass,
                          bool lswl, bool lfilter, bool lhintoff, int nlasttx, int njt65mult,
                          bool lkeephint, int ntxmode, int nfmax65, int njt65level,
                          bool lhintdiag) {
  callback = cb;
  const request q{nutc,    nf1,       nf2,      nfqso,      lqsoonly != 0, ntrials,
                  njt65dtwin, lhint,   mycall,   hiscall,    hisgrid,       njt65xpass,
                  lswl,    lfilter,   lhintoff, nlasttx,    njt65mult,     lkeephint,
                  ntxmode, nfmax65,   njt65level, lhintdiag};
  // The run and its counters end with this call, while driver_state carries the clock, budgets and
  // flags to the next.
  run r(*this, driver_state, q);
  r.decode();
}

}  // namespace zv
