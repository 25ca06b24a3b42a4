// Inner parts of the candidate decoder ft8b, shared by its source files:
// the state of one call (its arguments and locals) and the pure steps that
// tests drive directly.
//
// Thread rules: one ft8b_call lives on the thread of one FT8 section for
// one candidate; the pure functions touch only their arguments.
#pragma once

#include <cstdint>

#include "ft8/ft8_dsp.h"
#include "ft8/ft8_known.h"
#include "ft8/ft8b.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::ft8 {

using cspectra = farray2<cfloat, 0, 7, 1, 79>;

// Baseband indices where symbol 1 may start: every read of a frame (79
// symbols of 32 samples, one sample either side for the subtraction's
// lag search) stays inside cd0(-800:4000).
constexpr int kFirstStart = -799;
constexpr int kLastStart = 1472;
using llr174 = farray<float, 1, 174>;

// ---- Pure steps ------------------------------------------------------

// Costas check of a synchronised candidate: D the displayed DT [s], dfqso
// = |nfqso - f1| [Hz].  Returns true to go on; sets lsyncweak and
// lcandrescue for the decoding passes.
bool costas_check(const ft8_spectra& s8, float D, float dfqso, bool lhintoff, bool lcandq,
                  bool& lsyncweak, bool& lcandrescue);

// CQ shape score from the strongest tones of symbols 8..17, 27 and 33
// (0..10.5): how much the first data symbols look like "CQ" + a standard
// message.
float cq_tone_score(const ft8_spectra& s8);

// Strongest tone (0..7) of symbol k, the lowest on ties.
int hard_tone(const ft8_spectra& s8, int k);

// Raw SNR estimates over all 79 symbols of the decoded tones: xsnr [dB]
// before its corrections, and xsnr2 [dB] against the baseline power xbase.
void snr_estimates(const ft8_spectra& s8, const farray<int, 1, 79>& itone, float xbase,
                   float& xsnr, float& xsnr2);

// Corrections of the raw xsnr: expansion of strong signals, the low-end
// curve, the floor (-23 dB for a plain decode, -24 with a-priori bits) and
// the known-message rule (lknown: found by a known-message decoder).
float corrected_snr(float raw, int iaptype, bool lknown);

// Bit metrics of one metric round from the per-symbol complex spectra of
// the round: s2 of each symbol group is formed by `group` (nsym 1..3,
// first symbol ks), the metrics into bmeta..bmetd.
struct bit_metrics {
  llr174 bmeta, bmetb, bmetc, bmetd;
};
// The shaping applied to a group value x in round isd with the Costas
// ratio q.
float shape_metric(int isd, float q, float x);

// Divides v(1..174) by its root mean square; an all-zero vector stays
// zero (it has no scale).
void normalize174(llr174& v);

// ---- The state of one call -------------------------------------------

struct ft8b_args {
  int& newdat; int& nqsoprogress; int& nfqso; int& nftx; int& nqsotol; int& lsubtract;
  int& nfreqsub; farray<float, 1, 200>& freqsub; ft8_cqdecs& cqdecs; ft8_mycdecs& mycdecs;
  bool& lqsoonly; int& iaptype; float& f1; float& xdt; int& nbadcrc; bool& lqsodone;
  fstr<37>& msg37; fstr<37>& msg37_2; float& xsnr; bool& lswl; bool& lhintoff; int& nthr;
  int& nfreetext; int& ipass; bool& lft8sens; int& nsecond; bool& lcandq; int& ntmpcqsig;
  int& ntmpmycsig; int& npass; int& nspecial; bool& lhidehash; bool& lft8s; bool& leven;
  bool& lodd; bool& lsd; int& i3; int& n3; int& nft8depth; int& nmsgsrcvd;
  farray<fstr<37>, 1, 180>& msgsrcvd; bool& lhisbusy; bool& lbraces; bool& lqsoband;
  bool& llowsync; bool& llowcand; bool& ldd8changed; farray<stored_signal, 1, 20>& tmpcqsig;
  farray<stored_signal, 1, 5>& tmpmycsig; stored_signal& tmpqsosig; bool& lhiscallshort;
  bool& lmycallshort; bool& lnohisgrid; farray<int, 1, 12>& nfspec; farray<int, 1, 12>& nispec;
  farray<int, 1, 12>& n10spec; bool& lcarrier; float& xbase;
};

// Large work arrays of one call, kept per thread so that a candidate costs
// no allocation; every field is written before it is read in a call.
struct ft8b_work {
  ft8_baseband cd0, cdalt1, cdalt2, cd0save;
  ft8_spectra s8, s8eq, s8full, s8half;
  cspectra cs, cs2, cscs, csprev, cskeep;
};

// Outcome of a step of the attempt loop.
enum class step { go_on, decoded, rejected, failed };

struct ft8b_call {
  ft8b_args& a;
  ft8b_work& w;

  // Front end.
  bool lsens = false, lstdcalls = false;
  float dtguess = 0.0f;
  // Frequency [Hz] at which ft8_downsample made cd0, cdalt1 and cdalt2
  // (and so cd0save).
  float f1_baseband = 0.0f;
  int ndtsrc = 1, itry = 0;
  bool lqsocand = false, lqsocand2 = false, lspecial = false;
  fstr<37> msgd;
  bool lcq = false, lprevmatch = false;
  int imatch = 0;
  int ibest = 0;
  float sync = 0.0f, dfqso = 500.0f, ftsratio = 0.0f;
  bool lsyncweak = false, lcandrescue = false;

  // Candidate classification (metrics) and the pass flags.
  bool lcqcand = false, lmycand = false, lhislist = false;
  int nmyctone = 0, nhistone = 0;
  bool lhisseen = false, lcqnsseen = false, lcqhisseen = false;
  bool lqsocalls = false, lqsoseen = false, lrrrseen = false, l73seen = false,
       lrr73seen = false;
  bool lfoxspec = false, lfoxrr73 = false;
  int nspectone = 0;
  int nbaserounds = 1, nrounds = 1;
  bool lcsprev = false;  // csprev holds a matched stored signal
  bool partner_fallback_used = false;

  // Decode.
  farray<int, 1, 79> itone{};
  fstr<77> c77 = fstr<77>::zeros();
  bool lc77 = false;  // c77 holds the payload of this decode
  int nharderror = -1;
  float dmin = 0.0f;
  bool lhashlead = false, lhash2 = false;
  int ih1 = 0;
  float xsnr2 = 0.001f;

  ft8b_call(ft8b_args& args, ft8b_work& work) : a(args), w(work) {}

  void run();

  // Front end (attempt loop pieces).
  void dt_source();
  void previous_period_match();
  bool attempt_skipped() const;
  void follow_earlier_correction();
  void time_search();
  void frequency_search();
  void symbol_spectra();
  float partner_ratio() const;

  // Known-message places.
  step previous_period_shortcut();
  step partner_attempt();
  step follow_up_attempt();
  bool partner_cascade(bool roots, bool need_dt_match);
  void follow_up_hit();
  void partner_hit();

  // Metrics and passes.
  void classify();
  step metric_rounds();
  void round_metrics(int isd, llr174& llra, llr174& llrb, llr174& llrc, llr174& llrd);
  step decoding_passes(int isd, const llr174& llra, const llr174& llrb, const llr174& llrc,
                       const llr174& llrd);
  void reply_flags();
  void hound_flags();
  bool ap_pass_runs(int isd, int t, int table) const;
  bool ap_setup(int jpass, int t, int table, float apmag, const llr174& llra,
                const llr174& llrb, const llr174& llrc, llr174& llrz,
                farray<std::int8_t, 1, 174>& apmask, float& myc_ratio, float& cq_ratio) const;
  step after_failed_pass(int isd, int jpass, int t);
  void store_signal(int jpass, int t);

  // Acceptance, bookkeeping and subtraction.
  void accept();
  bool false_decode_rules();
  void bookkeeping();
  void subtract_signal(bool ldupe);
  void reject();
};

}  // namespace zv::ft8
