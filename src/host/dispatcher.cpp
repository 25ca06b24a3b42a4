/*
 * Carries one decode request from its parameter record to the finished line. multimode_decoder
 * copies the record into shared module state, prepares the audio, prints the starting line and
 * hands over to the FT4, FT8 or JT branch. The branches read that state, so the copying has to
 * come first. A branch may return early, and finish_request still ends the request.
 * multimode_state holds what a later request or a decode-again needs.
 */
#include "host/dispatcher.h"

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codec/packjt77.h"
#include "dsp/dsp.h"
#include "state/ft4_mod1.h"
#include "ft8/ft8.h"
#include "state/ft8_mod1.h"
#include "host/decoded_lines.h"
#include "host/ft8_schedule.h"
#include "state/prog_args.h"
#include "host/section_runner.h"
#include "state/jt65_mod6.h"
#include "platform/platform.h"
#include "superfox/sfrx_sub.h"
#include "validate/validate.h"

namespace zv {

multimode_state_t multimode_state;

namespace {

using ft8::kMaxDecodes;

// Ends up in decoded_lines_state.nshift, from which jt65_decoded corrects its time offsets; at
// 12000 samples a second it is about 2.17 s.
constexpr int kJtShift = 26000;  // samples the JT65 audio is moved later

template <int N>
fstr<N> text_of(const char (&field)[N]) {
  // Takes all N characters by length, so the field needs no terminating null.
  return fstr<N>(std::string_view(field, N));
}

void quiet_frequency_suggestion(const params_t& p, multimode_state_t& st) {
  if (p.lsuperfox)
    st.nstart = 200;
  else if (p.lhound && !p.lcommonft8b)
    st.nstart = 1000;
  else
    st.nstart = p.nfa;
  suggest_freq(p.lcommonft8b != 0, p.nmode, st.nstart, p.nfb, st.ndelay);
}

void ft4_branch(const params_t& p, multimode_state_t& st) {
  if (p.lsuggest) quiet_frequency_suggestion(p, st);
  if (p.lagcc) agccft4();
  st.nfa = p.nfa;
  st.nfb = p.nfb;
  st.nfqso = p.nfqso;
  ft4_mod1.lfilter = p.lfilter != 0;
  if (p.lfilter) {
    // nfqso comes as sent: the window is formed in 64 bits, and each end,
    // nfa, nfb or within 95 Hz of nfqso, fits 32 bits again.
    ft4_mod1.nfafilt = static_cast<int>(std::max(st.nfqso - 95LL, 1LL * st.nfa));
    ft4_mod1.nfbfilt = static_cast<int>(std::min(st.nfqso + 95LL, 1LL * st.nfb));
    if (st.nfqso < ft4_mod1.nfafilt || st.nfqso > ft4_mod1.nfbfilt) {
      put_line(out_of_band_line(st.nutc));
      return;
    }
  }
  ft4_mod1.nft4decd = 0;
  // Cleared before the decode and read back after it as the sum of the time offsets, so both steps
  // must stay around the decode call.
  ft8_mod1.sumxdtt(1) = 0.0f;
  st.nsec = st.nutc % 100;
  fillhash(1, false, 4, st.nsec);
  my_ft4.decode(ft4_decoded, p.nqsoprogress, decoder_nfqso(st.nfqso), st.nfa, st.nfb, p.nft4depth,
                p.lhintoff != 0, p.lswl != 0, st.nsec);
  // Only a request without a late start may move the average.
  if (p.ndelay == 0) {
    st.sumxdt = ft8_mod1.sumxdtt(1);
    ft8_mod1.avexdt = avexdt_ft4(ft8_mod1.avexdt, ft4_mod1.nft4decd, st.sumxdt);
  }
  fillhash(1, true, 4, st.nsec);
}

// Refreshes the known-message tone tables when the identity changed.
void refresh_tone_tables(multimode_state_t& st) {
  auto& s = ft8_mod1;
  // Without a partner call there is nothing to build, and the remembered calls stay as they are. A
  // change of either call or of the hound mode triggers a rebuild.
  if (!s.hiscall.is_blank() &&
      (s.hiscall != s.hiscall12_0 || (s.mycall != s.mycall12_0 && !s.mycall.is_blank()) ||
       s.lhound != st.lhoundprev)) {
    tone8();
    s.hiscall12_0 = s.hiscall;
    s.mycall12_0 = s.mycall;
  }
  st.lhoundprev = s.lhound;
  // This table depends on the own call alone, so it has its own remembered copy and is refreshed
  // even while the partner call is blank.
  if (s.lmycallstd && !s.mycall.is_blank() && s.mycall != s.mycall12_00) {
    tone8myc();
    s.mycall12_00 = s.mycall;
  }
}

void run_ft8_sections(const params_t& p, multimode_state_t& st) {
  auto decode_subband = [&](int nthr, int numthreads, int lo, int hi) {
    my_ft8.decode(ft8_decoded, p.nqsoprogress, decoder_nfqso(st.nfqso), p.nft8depth, p.nftx, lo, hi,
                  p.ncandpct, p.nsync8pct, st.nsec, p.nqsotol, p.lswl != 0, p.lfilter != 0,
                  p.lhintoff != 0, nthr, numthreads, p.lqsoonly != 0, p.llowsync != 0,
                  p.lft8sens != 0, p.ldupsnr != 0, p.lhidehash != 0);
  };
  // Starts with the planned number of sections. If the runtime grants fewer, say 6 of 8, the band
  // is split into 6 parts and tried again; at 1 the whole band is decoded by a plain call.
  // st.numthreads ends as the number really used, which the merging and summing afterwards rely
  // on.
  int n = st.numthreads;
  for (;;) {
    if (n <= 1) {
      decode_subband(1, 1, st.nfa, st.nfb);
      st.numthreads = 1;
      return;
    }
    const std::vector<subband> bands = ft8_subbands(st.nfa, st.nfb, n);
    const std::vector<int> order = ft8_section_order(n);
    const int got = run_concurrent_sections(n, [&](int t) {
      // order holds sub-band numbers counted from 1, hence the k - 1 below. The decoder receives
      // the sub-band number k, not the section index t.
      const int k = order[static_cast<std::size_t>(t)];
      const subband& b = bands[static_cast<std::size_t>(k - 1)];
      decode_subband(k, n, b.lo, b.hi);
    });
    if (got == n) {
      st.numthreads = n;
      return;
    }
    n = got;  // fewer threads than sections: split the band again
  }
}

void ft8_branch(const params_t& p, multimode_state_t& st) {
  auto& s = ft8_mod1;
  if (p.lsuggest) quiet_frequency_suggestion(p, st);
  st.nsec = st.nutc % 100;
  for (int i = 1; i <= 5; ++i) s.edgemsg(i).blank();

  // In the periods starting at second 0 or 30 this path replaces the normal decode altogether,
  // even when nhalfsym is too small for sfrx_sub to run. Other periods continue below.
  if (p.lsuperfox && (st.nsec == 0 || st.nsec == 30)) {
    if (p.nhalfsym > 45) {
      fillhash(1, false, 8, st.nsec);
      sfrx_sub(p.nyymmdd, p.nutc, decoder_nfqso(p.nfqso), p.nftol);
    }
    return;
  }

  // Replaces the true that multimode_decoder sets for every request, so only the other modes keep
  // that value.
  packjt77.lcommonft8b = p.lcommonft8b != 0;
  s.lhound = p.lhound != 0;
  // One more than the length of the call, so that the blank after it in msgroot is counted too.
  s.mycalllen1 = s.mycall.len_trim() + 1;
  s.msgroot = cat({s.mycall.trimmed(), " ", s.hiscall.trimmed(), " "});
  s.msgrootlen = s.msgroot.len_trim();
  s.nft8passes = p.nft8passes;
  // Stays zero unless agccft8 below is called, so an offset from an earlier request cannot carry
  // over.
  st.forcedt = 0.0f;
  s.nft8swlpasses = p.nft8swlpasses;
  if (p.lagcc || p.lforcedt) agccft8(p.nfa, p.nfb, p.lforcedt != 0, st.forcedt);

  // Must come after lhound is set, since both the change test and tone8 read it.
  refresh_tone_tables(st);

  s.ndecodes = 0;
  for (int i = 1; i <= kMaxDecodes; ++i) {
    s.allmessages(i).blank();
    s.allsnrs(i) = 0;
    s.allfreq(i) = 0.0f;
  }

  int n = ft8_section_count(p.nft8threads, omp_get_num_procs());
  // Keeps the runtime from shrinking the team on its own; jt_branch turns the adjustment on again
  // for its pair.
  omp_set_dynamic(0);
  omp_set_max_active_levels(omp_get_supported_active_levels());

  st.nfa = p.nfa;
  st.nfb = p.nfb;
  st.nfqso = p.nfqso;
  // The full band is saved, and the baseline taken from it, before the filters below narrow nfa
  // and nfb.
  s.nfawide = st.nfa;
  s.nfbwide = st.nfb;
  get_spectrum_baseline(st.nfa, st.nfb, s.sbase);

  if (p.lfilter) {
    if (st.nfqso < st.nfa || st.nfqso > st.nfb) {
      put_line(out_of_band_line(st.nutc));
      return;
    }
    // With nfqso = 1500 the band becomes 1440 to 1560, or 1210 to 1790 for a hound, never wider
    // than the requested band. The narrower band is split into at most 8 sections.
    const int half = s.lhound ? 290 : 60;
    st.nfa = std::max(st.nfa, st.nfqso - half);
    st.nfb = std::min(st.nfb, st.nfqso + half);
    n = std::min(n, 8);
  }
  if (p.lqsoonly) {
    if (st.nfqso < st.nfa || st.nfqso > st.nfb) {
      put_line(out_of_band_line(st.nutc));
      return;
    }
    // Narrows further, to 1475 to 1525 for nfqso = 1500, and allows at most 4 sections. If lfilter
    // is set too, its band already contains nfqso.
    st.nfa = std::max(st.nfqso - 25, st.nfa);
    st.nfb = std::min(st.nfqso + 25, st.nfb);
    n = std::min(n, 4);
  }
  // Every section needs its own thread; plan for what the runtime grants.
  st.numthreads = std::min(n, section_threads_available(n));
  s.nmsg = 0;

  // Has to run before the sections, because it saves the tables of the earlier period and clears
  // the flags of the current one.
  ft8_rotate_periods(s, st.nsec, st.firstsd);

  s.lapmyc = p.lapmyc != 0;
  st.nft8decd = 0;
  st.sumxdt = 0.0f;

  fillhash(st.numthreads, false, 8, st.nsec);
  ft8apset(st.numthreads, st.nsec);

  run_ft8_sections(p, st);

  // Safe to read the per-thread slices only now that all sections have ended.
  ft8_merge_incall(s, st.numthreads);

  // The clamp keeps the loops inside the table whatever count the sections left; the entries after
  // the kept ones are marked unused.
  const int nkept = std::clamp(s.nmsg, 0, ft8::kNmsgHistory);
  if (st.nsec == 0 || st.nsec == 30)
    for (int i = nkept + 1; i <= ft8::kNmsgHistory; ++i) s.even(i).flag = 0;
  if (st.nsec == 15 || st.nsec == 45)
    for (int i = nkept + 1; i <= ft8::kNmsgHistory; ++i) s.odd(i).flag = 0;

  // The offsets and their count were gathered by ft8_decoded. With a late start nft8decd stays 0,
  // which finish_request treats as no decodes.
  if (p.ndelay == 0)
    st.nft8decd = update_avexdt_ft8(s.avexdt, st.ft8avg, my_ft8.xdtt.data(), my_ft8.ndecoded,
                                    p.lforcedt != 0, st.forcedt, st.ntimedelta, p.ntoffset);

  fillhash(st.numthreads, true, 8, st.nsec);

  st.ncandall = 0;
  for (int t = 1; t <= st.numthreads; ++t) st.ncandall += s.ncandallthr(t);
}

void jt_branch(const params_t& p, multimode_state_t& st) {
  decoded_lines_state.nshift = kJtShift;
  st.lowrms = 0;
  rms_augap(p.nutc, st.lowrms);
  // When rms_augap sets lowrms, no JT decoder runs and the request goes straight to its finish
  // line.
  if (st.lowrms != 0) return;

  st.newdat9 = p.lnewdat;
  // A full decode-again is treated as new data, whatever the record says.
  if (p.lagain && !p.lqsoonly) st.newdat9 = 1;
  process_dd(p.lagcc != 0, p.nmode, p.ntxmode, p.nhalfsym);
  const jt_again_flags again = jt_decode_again(p.nmode, p.ntxmode, p.lagain != 0, p.lqsoonly != 0);
  st.nagainjt9 = again.nagainjt9;
  st.nagainjt9s = again.nagainjt9s;
  st.nagainjt10 = again.nagainjt10;

  const auto& s = ft8_mod1;
  if (p.nmode == 10) {
    my_jt10.decode(jt10_decoded, st.nutc, decoder_nfqso(p.nfqso), st.newdat9, p.nsamp8, p.nfa, p.nfb, p.nftol,
                   p.nhalfsym, st.nagainjt10, p.lqsoonly != 0, p.njt10depth, p.njt10effort,
                   p.lfilter != 0, p.lswl != 0, p.lagcc != 0, p.lhint != 0, p.lhintoff != 0,
                   p.nlasttx, s.mycall, s.hiscall, st.hisgrid);
    return;
  }
  if (p.nmode == 9) {
    my_jt9s.decode(jt9s_decoded, st.nutc, decoder_nfqso(p.nfqso), st.newdat9, p.nsamp8, p.nfa, p.nfb,
                   p.nhalfsym, p.lfilter != 0, p.lswl != 0, st.nagainjt9s, p.lqsoonly != 0,
                   p.njt9depth, p.lhint != 0, p.lhintoff != 0, p.nlasttx, s.mycall, s.hiscall,
                   st.hisgrid);
    return;
  }

  auto run_jt65 = [&]() {
    const int nf1 = p.nfa, nf2 = p.nfb;
    my_jt65.decode(jt65_decoded, st.nutc, nf1, nf2, decoder_nfqso(p.nfqso), p.lqsoonly != 0 ? 1 : 0,
                   st.ntrials, p.njt65dtwin, p.lhint != 0, s.mycall, s.hiscall, st.hisgrid,
                   p.njt65xpass, p.lswl != 0, p.lfilter != 0, p.lhintoff != 0, p.nlasttx,
                   p.njt65mult, p.lkeephint != 0, p.ntxmode, p.nfmax65, p.njt65level,
                   p.lhintdiag != 0);
  };
  auto run_jt9 = [&]() {
    int nfqso = decoder_nfqso(p.nfqso);  // the decoder may replace its own copy
    my_jt9.decode(jt9_decoded, st.nutc, nfqso, st.newdat9, p.nsamp8, p.nfa, p.nfqsojt9, p.nfb,
                  p.nftol, p.nhalfsym, st.nagainjt9, p.lqsoonly != 0, p.njt9depth, p.nmode,
                  p.lhint != 0, p.lhintoff != 0, p.nlasttx, s.mycall, s.hiscall, st.hisgrid,
                  p.ntxmode);
  };
  const jt_section_pair sections = jt_sections(p.nmode, p.ntxmode, p.lagain != 0, st.nagainjt9);
  // For jt_decoder::none neither test matches, so that section ends at once.
  auto run = [&](jt_decoder d) {
    if (d == jt_decoder::jt65) run_jt65();
    if (d == jt_decoder::jt9) run_jt9();
  };
  omp_set_dynamic(1);
  run_section_pair([&] { run(sections.first); }, [&] { run(sections.second); });
}

}  // namespace

// A value of 2000000000 is passed on as 1000000, while smaller ones such as 1500 are unchanged.
int decoder_nfqso(int nfqso) { return std::clamp(nfqso, -kFarQsoHz, kFarQsoHz); }

jt_section_pair jt_sections(int nmode, int ntxmode, bool lagain, int nagainjt9) {
  using enum jt_decoder;
  if (nmode == 65) return {jt65, none};
  if (nmode != 74) return {none, none};
  // With transmit mode 65, a decode-again drops JT9 on lagain alone. With transmit mode 9, JT65 is
  // dropped only if nagainjt9 is set, so a decode-again limited to the QSO frequency still runs
  // both.
  if (ntxmode == 65) return {jt65, lagain ? none : jt9};
  if (ntxmode == 9) return {jt9, nagainjt9 != 0 ? none : jt65};
  return {none, jt9};
}

jt_again_flags jt_decode_again(int nmode, int ntxmode, bool lagain, bool lqsoonly) {
  jt_again_flags f;
  if (lqsoonly || !lagain) return f;
  // Set without looking at the mode, because only the mode 10 path passes it on.
  f.nagainjt10 = 1;
  if (ntxmode == 9) f.nagainjt9 = 1;
  if (nmode == 9) f.nagainjt9s = 1;
  return f;
}

namespace {
// Gives the front end up to about a second to re-create ".lock".
void wait_for_lock() {
  const std::string lock = std::string(trim(prog_args.temp_dir)) + "/.lock";
  for (int i = 0; i < 1000; ++i) {
    // Tested before sleeping, so a file already present costs no delay. If it never appears, the
    // loop simply ends and the request counts as finished.
    if (file_exists(lock)) return;
    sleep_msec(1);
  }
}
}  // namespace

void finish_request(const params_t& params) {
  auto& st = multimode_state;
  // Printed before the reset below, so the front end still sees the offset that was used.
  put_line(finished_line(ft8_mod1.avexdt, st.ncandall));
  if (params.lforcedt && st.nft8decd == 0) ft8_mod1.avexdt = 0.0f;
  wait_for_lock();
}

// The order of the steps matters: text fields and counters first, then the corrections to the
// audio, then the measurement and the starting line, and last the branch for the mode.
void multimode_decoder(const params_t& params) {
  const params_t& p = params;
  auto& st = multimode_state;
  auto& s = ft8_mod1;

  false_log_new_request();
  s.datetime = text_of(p.datetime);
  s.mycall = text_of(p.mycall);
  s.mybcall = text_of(p.mybcall);
  s.hiscall = text_of(p.hiscall);
  s.hisbcall = text_of(p.hisbcall);
  s.actcall = text_of(p.actcall);
  st.hisgrid = text_of(p.hisgrid);
  s.hisgrid4 = st.hisgrid.sub(1, 4);
  s.lmycallstd = p.lmycallstd != 0;
  s.lhiscallstd = p.lhiscallstd != 0;

  // The decoder objects outlive the request, so counts and offsets must be cleared before any
  // callback can add to them.
  my_ft8.ndecoded = 0;
  my_ft8.xdtt.fill(0.0f);
  my_ft4.ndecoded = 0;
  my_jt65.ndecoded = 0;
  my_jt9.ndecoded = 0;
  my_jt9s.ndecoded = 0;
  my_jt10.ndecoded = 0;
  st.nagainjt9 = 0;
  st.nagainjt9s = 0;
  st.nagainjt10 = 0;
  st.ncandall = 0;
  s.ncandallthr.fill(0);

  // Taken before the FT8 update overwrites ntoffsetold with the new value.
  st.ntimedelta = std::abs(1LL * p.ntoffset - st.ft8avg.ntoffsetold);  // no overflow
  s.kin = p.kin;
  s.live = !p.ldiskdata && !p.lagain && !p.lqsoonly;

  if (p.lresetdt) {
    s.avexdt = 0.0f;
    // An unforced update in this request with a small ntimedelta lowers it to 1, so more than ten
    // decodes then set the average by their plain mean.
    if (p.nmode == 8) st.ft8avg.nintcount = 2;
  }
  if (p.lclearhash && (p.nmode == 4 || p.nmode == 8)) clearhash();
  // A decode-again keeps the late start of the request it repeats; the period time further down is
  // kept in the same way.
  if (!p.lagain) st.ndelay = p.ndelay;
  s.lqsomsgdcd = false;
  if (st.ndelay > 0) {
    if (p.nmode == 8) {
      partintft8(st.ndelay, p.nutc);
      s.lqsomsgdcd = true;
    } else if (p.nmode == 4) {
      partintft4(st.ndelay, p.nutc);
    } else {
      partint(st.ndelay, p.nutc);
    }
  }
  st.ntrials = p.ntrials;

  if (p.nzerosec > 0) {
    const int n = p.nzerosec;
    if (p.nmode == 8) {
      // Silences the first n seconds at 12000 samples each. From 15 on the whole buffer is
      // cleared, so the index cannot run past its end; FT4 does the same beyond 6, as 7 * 12000 =
      // 84000 would exceed 73728.
      const int last = n <= 14 ? n * 12000 : ft8::kNdd8;
      for (int i = 1; i <= last; ++i) s.dd8(i) = 0.0f;
    } else if (p.nmode == 4) {
      const int last = n <= 6 ? n * 12000 : 73728;
      for (int i = 1; i <= last; ++i) ft4_mod1.dd4(i) = 0.0f;
    }
  }

  if (!p.lagain) st.nutc = p.nutc;
  // The FT8 and FT4 callbacks receive no time, so this must be set before any of them runs.
  decoded_lines_state.nutc = st.nutc;

  if (st.first) {
    cwfilter();
    st.first = false;
  }
  s.lenabledxcsearch = p.lenabledxcsearch != 0;
  s.lwidedxcsearch = p.lwidedxcsearch != 0;

  // After a late start the level is not measured, and the starting line repeats the last values.
  if (st.ndelay <= 0) getsnr(p.nmode, p.nfa, p.nfb, p.nsnrblock, st.nutc, st.snoise, st.ssnr);
  put_line(starting_line(st.snoise, st.ssnr));

  ft4_mod1.lhidetest = p.lhidetest != 0;
  s.lmultinst = p.lmultinst != 0;
  s.lskiptx1 = p.lskiptx1 != 0;
  ft4_mod1.lhidetelemetry = p.lhidetelemetry != 0;
  packjt77.lcommonft8b = true;
  s.ltxtimer = p.ltxtimer != 0;
  s.ltxing = p.ltxing != 0;
  s.ldiskdata = p.ldiskdata != 0;
  s.lagcc = p.lagcc != 0;
  if (p.nmode == 4) s.sumxdtt.fill(0.0f);
  s.nlasttx = p.nlasttx;

  // Every mode other than 4 and 8 lands in jt_branch; one that jt_sections does not know gets two
  // empty sections.
  if (p.nmode == 4)
    ft4_branch(p, st);
  else if (p.nmode == 8)
    ft8_branch(p, st);
  else
    jt_branch(p, st);

  finish_request(p);
}

}  // namespace zv
