// The FT8 period driver: one sub-band of one 15-s period, all outer passes.
#include "ft8/ft8_decode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ft8/ft8_driver.h"
#include "ft8/ft8_dsp.h"
#include "ft8/section_audio.h"
#include "state/ft8_section_contact.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_report.h"
#include "ft8/ft8b.h"
#include "support/fmath.h"
#include "validate/validate.h"

namespace zv {

namespace ft8 {
ft8b_fn ft8b_override = nullptr;
}  // namespace ft8

namespace {

using namespace ft8;

// Barrier of the FT8 sections of one request.  The last of n arrivals
// runs `single` (the single region: work that one section does for all
// while the others wait), then releases the others.
class section_barrier {
 public:
  template <typename F>
  void arrive_and_wait(int n, F&& single) {
    std::unique_lock<std::mutex> lock(mu_);
    const unsigned long gen = generation_;
    if (++count_ >= n) {
      single();
      count_ = 0;
      ++generation_;
      cv_.notify_all();
      return;
    }
    cv_.wait(lock, [&] { return generation_ != gen; });
  }
  void arrive_and_wait(int n) {
    arrive_and_wait(n, [] {});
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
  unsigned long generation_ = 0;
};

// Work state of one section's call, kept in process-wide storage (one
// slot per section index) so that a call allocates nothing.
struct section_work {
  ft8_candidates candidate;
  farray<float, 1, 200> freqsub;
  farray<fstr<37>, 1, 180> msgsrcvd;
  call_lists lists;
  call_context ctx;
  // What the section decoded in the current pass (several sections): its
  // messages and its rejection-log records.
  section_hold held;
  std::vector<std::string> false_records;
};

struct driver_state {
  section_barrier barrier;
  farray<section_work, 1, kNsections> work;
  // Copy of dd8 from pass 4 to pass 7 when there are nine passes; written
  // in the single regions only.
  farray<float, 1, kNdd8> dd8save;
  bool dd8saved = false;
};

// Part k (1..n) of first..last split into n nearly equal runs, in order.
void slice(int first, int last, int k, int n, int& lo, int& hi) {
  const long len = static_cast<long>(last) - first + 1;
  lo = first + static_cast<int>(len * (k - 1) / n);
  hi = first + static_cast<int>(len * k / n) - 1;
}

driver_state& state() {
  static driver_state* s = new driver_state();  // large: never on a stack, never freed
  return *s;
}

constexpr float kSyncmin = 1.5f;
constexpr float kSyncminLow1 = 1.225f;  // first pass of each cycle of three, lowered thresholds
constexpr float kSyncminLow = 1.1f;
// Lag window limits of the candidate search (0.04-s steps).
constexpr int kLagMin = -299, kLagMax = 297;

// Mean of neighbouring samples i and i+1 (pass 4).
void shift_half_sample_later() {
  auto& dd8 = ft8_mod1.dd8;
  for (int i = 1; i <= kNdd8 - 1; ++i) dd8(i) = 0.5f * (dd8(i) + dd8(i + 1));
}

// Mean of samples i-1 and i of the pass-4 copy (pass 7).
void rebuild_half_sample_earlier(const farray<float, 1, kNdd8>& save) {
  auto& dd8 = ft8_mod1.dd8;
  dd8(1) = save(1);
  for (int i = 2; i <= kNdd8; ++i) dd8(i) = 0.5f * (save(i - 1) + save(i));
}

// msg begins with a + " " + b.
bool begins_with_pair(std::string_view msg, std::string_view a, std::string_view b) {
  return msg.size() >= a.size() + 1 + b.size() && msg.substr(0, a.size()) == a &&
         msg[a.size()] == ' ' && msg.substr(a.size() + 1, b.size()) == b;
}

// msg holds " " + w + " " starting after its first character.
bool has_word_after_first(std::string_view msg, std::string_view w) {
  for (std::size_t p = 1; p + w.size() + 1 < msg.size(); ++p)
    if (msg[p] == ' ' && msg.substr(p + 1, w.size()) == w && msg[p + 1 + w.size()] == ' ')
      return true;
  return false;
}

// Noise baseline power at f [Hz] from sbase [dB per 3.125-Hz bin]; a
// frequency outside the search grid takes the nearest bin.
float baseline_power(float f) {
  int i = nint(f / 3.125f);
  i = std::clamp(i, 1, 1920);
  return std::pow(10.0f, 0.1f * (ft8_mod1.sbase(i) - 40.0f));
}

}  // namespace

namespace ft8 {

// Start steps 2 and 6: drop a partner message that is not from the
// current partner, and in the section that holds nfqso look for the
// partner's last message to me.
void check_partner_message(bool search, bool leven, bool lodd) {
  auto& m = ft8_mod1;
  std::lock_guard<std::mutex> lock(m.locks.lastrxmsg);
  if (m.hiscall.is_blank()) {
    m.lastrxmsg.flag = 0;
    return;
  }
  if (m.lastrxmsg.flag != 0) {
    const bool same_partner =
        m.lasthcall == m.hiscall || m.lastrxmsg.msg.index(m.hiscall.trimmed()) > 0;
    if (!same_partner) m.lastrxmsg.flag = 0;
  }
  if (!search || m.lastrxmsg.flag != 0) return;

  const std::string_view my = m.mycall.trimmed(), his = m.hiscall.trimmed();
  for (int k = 1; k <= 30; ++k) {
    const auto& rec = m.incall(k);
    if (rec.msg(1) == ' ') break;
    if (begins_with_pair(rec.msg.view(), my, his)) {
      m.lastrxmsg.dt = rec.dt;
      m.lastrxmsg.flag = 1;
      m.lastrxmsg.msg = rec.msg;
      return;
    }
  }
  if (!leven && !lodd) return;
  const auto& copy = leven ? m.evencopy : m.oddcopy;
  for (int k = 1; k <= kNmsgHistory; ++k) {
    const auto& rec = copy(k);
    if (rec.flag == 0) continue;
    if (has_word_after_first(rec.msg.view(), his)) {
      m.lastrxmsg.dt = rec.dt;
      m.lastrxmsg.flag = 1;
      m.lastrxmsg.msg = rec.msg;
      return;
    }
  }
}

void pass_settings(int ipass, int npass, bool lswl, bool llowsync, float& syncmin,
                   int& lsubtract) {
  syncmin = (llowsync || lswl) ? ((ipass % 3 == 1) ? kSyncminLow1 : kSyncminLow) : kSyncmin;
  // On the last pass nothing follows that could gain from a subtraction,
  // except in listening mode.
  lsubtract = (ipass == npass && !lswl) ? 0 : 1;
}

// Lag window around the average time offset of recent decodes.
void dt_window(bool lswl, float avexdt, int& jzb, int& jzt) {
  if (!std::isfinite(avexdt)) avexdt = 0.0f;
  const int half = lswl ? 86 : 62;
  // The clamp keeps a wild average inside the window the search can
  // scan (and inside int range before truncation).
  const float centre = std::clamp(25.0f * avexdt, -1000.0f, 1000.0f);
  jzb = std::clamp(static_cast<int>(centre - static_cast<float>(half)), kLagMin, kLagMax);
  jzt = std::clamp(static_cast<int>(centre + static_cast<float>(half)), kLagMin, kLagMax);
}

}  // namespace ft8

void ft8_decoder::decode(ft8_callback cb, int nqsoprogress, int nfqso, int ndepth, int nftx,
                         int nfa, int nfb, int ncandpct, int nsync8pct, int nsec, int nqsotol,
                         bool lswl, bool lfilter, bool lhintoff, int nthr, int numthreads,
                         bool lqsoonly, bool llowsync, bool lft8sens, bool ldupsnr,
                         bool lhidehash) {
  // Every section stores the same routine; the store is atomic so that
  // the sections do not race on it.
  std::atomic_ref<ft8_callback>(callback).store(cb, std::memory_order_relaxed);
  if (nthr < 1 || nthr > kNsections) return;  // no slot of its own to work in
  ft8::this_section = nthr;

  auto& m = ft8_mod1;
  driver_state& st = state();
  section_work& w = st.work(nthr);

  call_context ctx;
  ctx.self = this;
  ctx.callback = cb;
  ctx.nfa = nfa;
  ctx.nfb = nfb;
  ctx.nfqso = nfqso;
  ctx.nsec = nsec;
  ctx.nthr = nthr;
  ctx.numthreads = numthreads;
  ctx.ldupsnr = ldupsnr;
  ctx.leven = nsec == 0 || nsec == 30;
  ctx.lodd = nsec == 15 || nsec == 45;

  bool lqsothread = nfa <= nfqso && nfqso <= nfb;
  check_partner_message(lqsothread && !lhintoff, ctx.leven, ctx.lodd);
  m.nincallthr(nthr) = 0;

  bool lhiscallshort = m.hiscall.len_trim() <= 2;
  bool lmycallshort = m.mycall.len_trim() <= 2;
  bool lnohisgrid = m.hisgrid4.len_trim() != 4;
  bool lcarrier = true;      // one carrier removal from dd8 allowed in this call
  bool ldd8changed = false;  // dd8 changed since the downsampler's spectrum
  bool lqsodone = false;
  bool lhisbusy = false;
  int nmsgsrcvd = 0;
  bool leven = ctx.leven, lodd = ctx.lodd;

  int jzb = 0, jzt = 0;
  dt_window(lswl, m.avexdt, jzb, jzt);

  call_lists& lists = w.lists;
  lists.reset();
  w.freqsub.fill(0.0f);

  int npass = lswl ? m.nft8swlpasses : m.nft8passes;
  const ft8b_fn decoder = ft8b_override != nullptr ? ft8b_override : &ft8b;

  // The sections meet at fixed points of every pass, so that what each
  // reads never depends on how far the others have got: (1) all have
  // finished the previous pass, and each applies the audio changes of all
  // sections to its slice of dd8, in section order; (2) one section
  // releases the held messages of all in section order, makes the half-
  // sample shifts, and sets up the shared search; (3) each has built its
  // slice of the spectrogram; (4) each has built its slice of the sync
  // map.  Then each selects and decodes its own candidates.  The contact
  // state (partner message, contact flags, nonstandard calls, maritime-
  // mobile base call, the partner's grid row) follows the same rule as
  // the audio: its changes are merged at meeting (2), in section order,
  // before the held messages (with the section's lists and messages to
  // the own call) and rejection-log records are released.  With one
  // section the meetings are passed at once and changes go straight into
  // dd8, ft8_mod1 and the log.
  const int n = numthreads;
  const bool separate = n > 1;
  section_audio_begin(nthr, separate, nfa, nfb);
  section_contact_begin(nthr, separate);
  w.ctx = ctx;
  w.held.clear();
  w.false_records.clear();
  ctx.held = separate ? &w.held : nullptr;
  hold_reports_here(ctx.held);
  false_log_hold(separate ? &w.false_records : nullptr);
  auto meet_and_merge = [&](auto&& single) {
    st.barrier.arrive_and_wait(n);
    if (separate) {
      int lo = 0, hi = -1;
      slice(0, kNdd8 - 1, nthr, n, lo, hi);
      section_audio_merge(n, lo, hi);
    }
    st.barrier.arrive_and_wait(n, [&] {
      if (separate) {
        section_contact_merge(n);
        section_audio_run_deferred(n);
        for (int k = 1; k <= n; ++k) {
          section_work& wk = st.work(k);
          release_held_reports(wk.ctx, wk.held, wk.lists);
          false_log_release(wk.false_records);
        }
      }
      single();
    });
    section_audio_settle();
  };

  for (int ipass = 1; ipass <= npass; ++ipass) {
    int newdat = 1;
    int nfreqsub = 0;
    float syncmin = kSyncmin;
    int lsubtract = 1;
    pass_settings(ipass, npass, lswl, llowsync, syncmin, lsubtract);

    meet_and_merge([&] {
      std::unique_lock<std::shared_mutex> lock(m.dd8_guard);
      if (ipass == 4) {
        if (npass == 9) {
          st.dd8save = m.dd8;
          st.dd8saved = true;
        }
        shift_half_sample_later();
      } else if (ipass == 7 && st.dd8saved) {
        rebuild_half_sample_earlier(st.dd8save);
        st.dd8saved = false;
      }
      sync8_shared_begin(jzb, jzt);
      downsample_new_pass();
    });
    {
      int m1 = 1, m2 = 0;
      slice(1, 372, nthr, n, m1, m2);
      sync8_shared_steps(m.dd8.data(), m1, m2, ipass % 3, lswl, llowsync);
    }
    st.barrier.arrive_and_wait(n);
    {
      const sync8_maps& maps = sync8_shared_maps();
      int j1 = 0, j2 = -1;
      slice(maps.jzb, maps.jzt, nthr, n, j1, j2);
      sync8_shared_lags(j1, j2, ipass);
    }
    st.barrier.arrive_and_wait(n);

    int ncand = 0;
    sync8_select(sync8_shared_maps(), nfa, nfb, syncmin, nfqso, w.candidate, ncand, lswl,
                 lqsothread, ncandpct, lfilter, nsync8pct, ipass % 3);
    ncand = std::clamp(ncand, 0, 460);

    for (int k = 1; k <= ncand; ++k) {
      float f1 = w.candidate(1, k);
      float xdt = w.candidate(2, k);
      const float sync = w.candidate(3, k);
      float xbase = baseline_power(f1);
      bool lcandq = w.candidate(4, k) > 1.0f;
      bool llowcand = sync < 1.9f || ((ipass == 2 || ipass == 4 || ipass == 6) && sync < 3.15f);

      fstr<37> msg37, msg37_2;
      int i3 = 16, n3 = 16, iaptype = 0, nfreetext = 0, nsecond = 0, nspecial = 0;
      bool lft8s = false, lsd = false, lbraces = false;
      int nbadcrc = 1;
      float xsnr = 0.0f;
      decoder(newdat, nqsoprogress, nfqso, nftx, nqsotol, lsubtract, nfreqsub, w.freqsub,
              lists.cqdecs, lists.mycdecs, lqsoonly, iaptype, f1, xdt, nbadcrc, lqsodone, msg37,
              msg37_2, xsnr, lswl, lhintoff, nthr, nfreetext, ipass, lft8sens, nsecond, lcandq,
              lists.ncqsig, lists.nmycsig, npass, nspecial, lhidehash, lft8s, leven, lodd, lsd,
              i3, n3, ndepth, nmsgsrcvd, w.msgsrcvd, lhisbusy, lbraces, lqsothread, llowsync,
              llowcand, ldd8changed, lists.tmpcqsig, lists.tmpmycsig, lists.tmpqsosig,
              lhiscallshort, lmycallshort, lnohisgrid, lists.nfsp, lists.nisp, lists.n10sp,
              lcarrier, xbase);
      if (nbadcrc != 0) continue;

      decode_result d;
      d.msg37 = msg37;
      d.msg37_2 = msg37_2;
      d.nsplit = nsecond;
      d.f1 = f1;
      d.xdt = xdt - 0.5f;
      d.nsnr = nint(xsnr);
      d.i3 = i3;
      d.n3 = n3;
      d.iaptype = iaptype;
      d.lfreetext = nfreetext != 0;
      d.ldxpedition = nspecial == 1;
      d.lknownqso = lft8s;
      d.lknownsd = lsd;
      d.lbraces = lbraces;
      report_decode(ctx, d, lists);
    }
    lists.ntotcand += ncand;
  }

  // The last meeting: the audio changes and messages of the last pass,
  // then the end-of-call steps of every section in section order.
  w.ctx = ctx;
  meet_and_merge([&] {
    if (!separate) end_of_call(ctx, lists, npass);
    for (int k = 1; separate && k <= n; ++k) end_of_call(st.work(k).ctx, st.work(k).lists, npass);
    st.dd8saved = false;
  });
  section_audio_end();
  section_contact_end();
  hold_reports_here(nullptr);
  false_log_hold(nullptr);
}

}  // namespace zv
