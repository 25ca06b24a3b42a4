#include "ft8/ft8_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "state/ft4_mod1.h"
#include "support/fmath.h"

namespace zv {
namespace ft8 {

namespace {

constexpr float kEdgeHz = 2.0f;         // a decode this close to a sub-band edge may be the neighbour's too
constexpr float kEmptyFreq = 6000.0f;   // frequency of an empty stored-signal record or list pair

// Position (1-based) of the next blank after position `after`, or 38
// when the rest of the text has none.
int next_blank(const fstr<37>& m, int after) {
  for (int i = after + 1; i <= 37; ++i)
    if (m(i) == ' ') return i;
  return 38;
}

bool starts_with(const fstr<37>& m, std::string_view p) { return m.view().substr(0, p.size()) == p; }

// The text before the first blank.
std::string_view first_word(const fstr<37>& m) {
  const int p = next_blank(m, 0);
  return m.view().substr(0, static_cast<std::size_t>(p - 1));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void extract_call(const fstr<37>& msg37, fstr<12>& call2) {
  call2.blank();
  const int p1 = next_blank(msg37, 0);
  const int p2 = p1 <= 37 ? next_blank(msg37, p1) : 38;
  const int p3 = p2 <= 37 ? next_blank(msg37, p2) : 38;
  const fstr<12> word2 = p1 < 37 ? msg37.sub(p1 + 1, p2 - 1) : std::string_view();
  const fstr<12> word3 = p2 < 37 ? msg37.sub(p2 + 1, p3 - 1) : std::string_view();

  if (starts_with(msg37, "CQ ") || starts_with(msg37, "DE ") || starts_with(msg37, "QRZ ")) {
    const int L = word2.len_trim();
    if (L > 4) {
      call2 = word2;
    } else if (L == 4) {
      call2 = (is_digit(word2(2)) || is_digit(word2(3))) ? word2 : word3;
    } else if (L == 3) {
      call2 = (word2(1) >= 'A' && word2(1) <= 'Z' && is_digit(word2(2))) ? word2 : word3;
    } else if (L == 2) {
      call2 = word3;
    }
    return;
  }
  if (p1 >= 4 && p1 <= 12) call2 = word2;
}

void call_lists::reset() {
  for (int k = 1; k <= 40; ++k) {
    cqdecs(1, k) = kEmptyFreq;
    cqdecs(2, k) = 0.0f;
  }
  for (int k = 1; k <= 25; ++k) {
    mycdecs(1, k) = kEmptyFreq;
    mycdecs(2, k) = 0.0f;
  }
  ncqdecs = 0;
  nmycdecs = 0;
  for (int k = 1; k <= kNmsgHistory; ++k) {
    eventmp(k).flag = 0;
    oddtmp(k).flag = 0;
  }
  ntmp = 0;
  for (int k = 1; k <= 20; ++k) tmpcqsig(k).freq = kEmptyFreq;
  for (int k = 1; k <= 5; ++k) tmpmycsig(k).freq = kEmptyFreq;
  tmpqsosig.freq = kEmptyFreq;
  ncqsig = 0;
  nmycsig = 0;
  nfsp.fill(-4);
  n10sp.fill(-4);
  nisp.fill(-4);
  call2.blank();
  ntotcand = 0;
  ncqdecs_met = nmycdecs_met = ntmp_met = 0;
}

bool hide_message(const decode_result& d) {
  bool lhidemsg = false;
  if (ft4_mod1.lhidetelemetry && d.i3 == 0 && d.n3 == 5) lhidemsg = true;
  if (ft4_mod1.lhidetest) {
    const bool contest = d.i3 == 3 || d.i3 > 4 || (d.i3 == 0 && d.n3 >= 2 && d.n3 <= 4);
    if (contest) {
      const auto& mycall = ft8_mod1.mycall;
      const bool to_me = mycall.len_trim() >= 3 &&
                         starts_with(d.msg37, cat({mycall.trimmed(), " "}));
      if (!to_me) lhidemsg = true;
    }
    if (starts_with(d.msg37, "CQ RU ") || starts_with(d.msg37, "CQ FD ") ||
        starts_with(d.msg37, "CQ TEST "))
      lhidemsg = true;
  }
  return lhidemsg;
}

char quality_flag(const decode_result& d, int nfqso) {
  char servis8 = ' ';
  if (d.iaptype != 0) {
    servis8 = '*';
  } else if (!d.lfreetext || d.nsplit == 1) {
    servis8 = ' ';
  } else {
    const long long df = 1LL * nfqso - nint(d.f1);  // nfqso arrives as the front end sent it
    servis8 = (df >= -10 && df <= 10) ? ',' : '.';
  }
  if (d.lknownqso || d.lknownsd) servis8 = '^';
  if (d.ldxpedition) servis8 = '1';
  return servis8;
}

namespace {

// msg37 (at f1, nsnr) repeats the recorded message `other` under the
// duplicate rule.
bool repeats(const fstr<37>& msg37, float f1, int nsnr, bool ldupsnr, int numthreads,
             const fstr<37>& other, float other_freq, int other_snr) {
  if (!(other == msg37)) return false;
  const bool near = std::fabs(other_freq - f1) < kDupWindowHz;
  if (!ldupsnr) {
    if (nsnr <= other_snr) return near;
    return near && numthreads != 1;
  }
  return other_snr >= nsnr || near;
}

}  // namespace

bool is_duplicate(const fstr<37>& msg37, float f1, int nsnr, bool ldupsnr, int numthreads) {
  const auto& m = ft8_mod1;
  const int n = std::min(m.ndecodes, kMaxDecodes);
  for (int i = 1; i <= n; ++i)
    if (repeats(msg37, f1, nsnr, ldupsnr, numthreads, m.allmessages(i), m.allfreq(i), m.allsnrs(i)))
      return true;
  return false;
}

namespace {

// Enters a message that is no duplicate into the period's history (the
// caller holds update_arrays), and into the call-and-time record with
// `call2` when it names a sender.
void enter_history(const call_context& ctx, const decode_result& d, const fstr<37>& msg37,
                   bool lhidemsg, bool with_call, const fstr<12>& call2) {
  auto& m = ft8_mod1;
  // Beyond 200 messages in one period the message is still reported, but
  // no longer recorded.
  if (m.ndecodes < kMaxDecodes) {
    m.ndecodes = m.ndecodes + 1;
    m.allmessages(m.ndecodes) = msg37;
    m.allsnrs(m.ndecodes) = d.nsnr;
    m.allfreq(m.ndecodes) = d.f1;
  }
  if (!lhidemsg && with_call && (ctx.leven || ctx.lodd)) {
    auto& list = ctx.leven ? m.calldteven : m.calldtodd;
    for (int i = kNmsgHistory; i >= 2; --i) list(i) = list(i - 1);
    list(1).dt = d.xdt;
    list(1).call = call2;
  }
}

// Records the message in the period's history unless it repeats one
// already there; both under update_arrays, so that a message decoded by
// two sections at once is recorded (and reported) once.  Returns false
// for a duplicate.  A recorded message with a `sender` makes it the
// call's current sender `call2`, which the call-and-time record takes.
// A section that holds its messages tests them against the history and
// its own held ones, and holds the message instead of recording it.
bool record_message(const call_context& ctx, const decode_result& d, const fstr<37>& msg37,
                    bool lhidemsg, bool with_call, const fstr<12>* sender, fstr<12>& call2) {
  auto& m = ft8_mod1;
  std::lock_guard<std::mutex> lock(m.locks.update_arrays);
  if (is_duplicate(msg37, d.f1, d.nsnr, ctx.ldupsnr, ctx.numthreads)) return false;
  if (ctx.held != nullptr) {
    for (const held_report& h : ctx.held->reports)
      if (repeats(msg37, d.f1, d.nsnr, ctx.ldupsnr, ctx.numthreads, h.msg37, h.d.f1, h.d.nsnr))
        return false;
    held_report h;
    h.msg37 = msg37;
    h.d = d;
    h.lhidemsg = lhidemsg;
    h.with_call = with_call;
    h.names_sender = sender != nullptr;
    if (sender != nullptr) h.sender = *sender;
    ctx.held->reports.push_back(h);
    return true;
  }
  if (sender != nullptr) call2 = *sender;
  enter_history(ctx, d, msg37, lhidemsg, with_call, call2);
  return true;
}

// Reports through the callback; a message at a sub-band edge only when
// no section has reported it yet (look-up and insertion under one lock).
void report(const call_context& ctx, const decode_result& d, const fstr<37>& msg37, char servis8) {
  if (ctx.held != nullptr) {  // at the next meeting point
    ctx.held->reports.back().shown = true;
    ctx.held->reports.back().servis8 = servis8;
    return;
  }
  const fstr<26> msg26 = msg37.sub(1, 26);
  const bool at_edge = std::fabs(d.f1 - static_cast<float>(ctx.nfa)) < kEdgeHz ||
                       std::fabs(d.f1 - static_cast<float>(ctx.nfb)) < kEdgeHz;
  if (at_edge) {
    auto& m = ft8_mod1;
    std::lock_guard<std::mutex> lock(m.locks.update_edgemsg);
    for (int i = 1; i <= m.edgemsg.size(); ++i) {
      if (m.edgemsg(i).is_blank()) {
        m.edgemsg(i) = msg26;
        break;
      }
      if (m.edgemsg(i) == msg26) return;  // the neighbouring section reported it
    }
  }
  if (ctx.callback != nullptr) ctx.callback(*ctx.self, d.nsnr, d.xdt, d.f1, msg26, servis8);
}

void add_to_period_list(const call_context& ctx, const decode_result& d, const fstr<37>& msg37,
                        call_lists& lists) {
  if (lists.ntmp > kNmsgHistory - 1) return;
  const auto& mycall = ft8_mod1.mycall;
  const bool whole_period = ctx.nsec % 15 == 0;
  bool take = false;
  if (d.i3 == 4 && starts_with(msg37, "CQ ") && whole_period) {
    take = true;
  } else {
    const bool slash_ok = msg37.index("/") == 0 || starts_with(msg37, "CQ ");
    take = !d.lfreetext && !d.lbraces && whole_period && (d.i3 == 1 || d.lknownsd) &&
           !text_eq(first_word(msg37), mycall.view()) && msg37.index("<") == 0 && slash_ok;
  }
  if (!take) return;
  lists.ntmp = lists.ntmp + 1;
  if (!ctx.leven && !ctx.lodd) return;  // counted, but no period to file it in
  period_msg& rec = ctx.leven ? lists.eventmp(lists.ntmp) : lists.oddtmp(lists.ntmp);
  rec.freq = d.f1;
  rec.dt = d.xdt;
  rec.flag = 1;
  rec.msg = msg37;
}

// The CQ list, the my-call list and the period list of the call.
void enter_call_lists(const call_context& ctx, const decode_result& d, const fstr<37>& msg37,
                      call_lists& lists) {
  const auto& m = ft8_mod1;
  if (starts_with(msg37, "CQ ") && lists.ncqdecs <= 39) {
    lists.ncqdecs = lists.ncqdecs + 1;
    lists.cqdecs(1, lists.ncqdecs) = d.f1;
    lists.cqdecs(2, lists.ncqdecs) = d.xdt + 0.5f;
  }
  if (m.lapmyc && m.lmycallstd && text_eq(first_word(msg37), m.mycall.view()) &&
      lists.nmycdecs <= 24) {
    lists.nmycdecs = lists.nmycdecs + 1;
    lists.mycdecs(1, lists.nmycdecs) = d.f1;
    lists.mycdecs(2, lists.nmycdecs) = d.xdt + 0.5f;
  }
  add_to_period_list(ctx, d, msg37, lists);
}

// Drops the entries of the current pass from the lists: back to the
// counts of the last meeting.
void back_to_meeting(call_lists& lists) {
  for (int k = lists.ncqdecs_met + 1; k <= std::min(lists.ncqdecs, 40); ++k) {
    lists.cqdecs(1, k) = kEmptyFreq;
    lists.cqdecs(2, k) = 0.0f;
  }
  for (int k = lists.nmycdecs_met + 1; k <= std::min(lists.nmycdecs, 25); ++k) {
    lists.mycdecs(1, k) = kEmptyFreq;
    lists.mycdecs(2, k) = 0.0f;
  }
  for (int k = lists.ntmp_met + 1; k <= std::min(lists.ntmp, kNmsgHistory); ++k) {
    lists.eventmp(k).flag = 0;
    lists.oddtmp(k).flag = 0;
  }
  lists.ncqdecs = lists.ncqdecs_met;
  lists.nmycdecs = lists.nmycdecs_met;
  lists.ntmp = lists.ntmp_met;
}

// The message to the own call into section nthr's slice (the slice is
// the section's own; with several sections it is written at the
// meetings, while no section decodes).
void keep_message_to_me(int nthr, const fstr<37>& msg, float xdt) {
  auto& m = ft8_mod1;
  if (nthr < 1 || nthr > kNsections) return;
  m.nincallthr(nthr) += 1;
  const int n = m.maskincallthr(nthr - 1) + m.nincallthr(nthr);
  if (n < m.maskincallthr(nthr)) {
    m.msgincall(n) = msg;
    m.xdtincall(n) = xdt;
  }
}

// msg37 is in the history within 45 Hz of f1 (the caller holds
// update_arrays).
bool in_history_nearby(const fstr<37>& msg37, float f1) {
  const auto& m = ft8_mod1;
  const int n = std::clamp(m.ndecodes, 0, kMaxDecodes);
  for (int i = 1; i <= n; ++i)
    if (m.allmessages(i) == msg37 && std::fabs(m.allfreq(i) - f1) < kDupWindowHz) return true;
  return false;
}

}  // namespace

void report_decode(const call_context& ctx, const decode_result& d, call_lists& lists) {
  const bool lhidemsg = hide_message(d);
  // The sender is taken from the first message of the decode once it is
  // recorded; the second message of a split decode, or a first message
  // that repeats an earlier decode, leaves the sender as it was.  A
  // free-text decode names none and enters no call-and-time record.
  const bool with_call = !d.lfreetext;
  fstr<12> sender;
  if (with_call) extract_call(d.msg37, sender);

  for (int part = 1; part <= 2; ++part) {
    if (part == 2 && d.nsplit != 1) break;
    const fstr<37>& msg37 = part == 1 ? d.msg37 : d.msg37_2;
    if (fstr<6>(msg37.sub(1, 6)).is_blank()) {
      if (part == 2) break;
      continue;
    }
    const fstr<12>* fresh = (part == 1 && with_call) ? &sender : nullptr;
    if (!record_message(ctx, d, msg37, lhidemsg, with_call, fresh, lists.call2)) continue;

    if (!lhidemsg) report(ctx, d, msg37, quality_flag(d, ctx.nfqso));
    enter_call_lists(ctx, d, msg37, lists);
  }
}

namespace {
thread_local section_hold* held_here = nullptr;
}  // namespace

void hold_reports_here(section_hold* held) { held_here = held; }

bool decoded_nearby(const fstr<37>& msg37, float f1) {
  {
    std::lock_guard<std::mutex> lock(ft8_mod1.locks.update_arrays);
    if (in_history_nearby(msg37, f1)) return true;
  }
  if (held_here != nullptr)
    for (const held_report& h : held_here->reports)
      if (h.msg37 == msg37 && std::fabs(h.d.f1 - f1) < kDupWindowHz) return true;
  return false;
}

void note_message_to_me(int nthr, const fstr<37>& msg, float xdt, float f1) {
  if (held_here != nullptr) {
    held_here->to_me.push_back({msg, xdt, f1});
    return;
  }
  keep_message_to_me(nthr, msg, xdt);
}

void release_held_reports(const call_context& ctx, section_hold& held, call_lists& lists) {
  call_context now = ctx;
  now.held = nullptr;
  {
    // A section released before this one may have recorded the same
    // message nearby in this pass: with one section this one would then
    // have been a repeat, not a message to keep.
    std::lock_guard<std::mutex> lock(ft8_mod1.locks.update_arrays);
    for (const held_message_to_me& h : held.to_me)
      if (!in_history_nearby(h.msg, h.f1)) keep_message_to_me(ctx.nthr, h.msg, h.xdt);
  }
  back_to_meeting(lists);
  for (const held_report& h : held.reports) {
    {
      std::lock_guard<std::mutex> lock(ft8_mod1.locks.update_arrays);
      if (is_duplicate(h.msg37, h.d.f1, h.d.nsnr, ctx.ldupsnr, ctx.numthreads)) continue;
      if (h.names_sender) lists.call2 = h.sender;
      enter_history(now, h.d, h.msg37, h.lhidemsg, h.with_call, lists.call2);
    }
    if (h.shown) report(now, h.d, h.msg37, h.servis8);
    enter_call_lists(now, h.d, h.msg37, lists);
  }
  lists.ncqdecs_met = lists.ncqdecs;
  lists.nmycdecs_met = lists.nmycdecs;
  lists.ntmp_met = lists.ntmp;
  held.clear();
}

void end_of_call(const call_context& ctx, call_lists& lists, int npass) {
  auto& m = ft8_mod1;
  const int nthr = ctx.nthr;

  // Stored signals of this section for the next period of the same parity.
  if (ctx.leven || ctx.lodd) {
    auto& cq = ctx.leven ? m.evencq : m.oddcq;
    auto& myc = ctx.leven ? m.evenmyc : m.oddmyc;
    auto& qso = ctx.leven ? m.evenqso : m.oddqso;
    for (int k = 1; k <= std::min(lists.ncqsig, 20); ++k) cq(k, nthr) = lists.tmpcqsig(k);
    if (m.lapmyc) {
      for (int k = 1; k <= std::min(lists.nmycsig, 5); ++k) myc(k, nthr) = lists.tmpmycsig(k);
      if (m.lqsomsgdcd == 0 && lists.tmpqsosig.freq < 5001.0f) qso(1, nthr) = lists.tmpqsosig;
    }
  }

  // Average candidates per pass; a call without passes adds nothing.
  if (npass > 0)
    m.ncandallthr(nthr) += nint(static_cast<float>(lists.ntotcand) / static_cast<float>(npass));

  if (lists.ntmp > 0) {
    std::lock_guard<std::mutex> lock(m.locks.update_structures);
    if (m.nmsg <= kNmsgHistory - 1 && (ctx.leven || ctx.lodd)) {
      int ntmp = std::min(lists.ntmp, kNmsgHistory);
      if (m.nmsg + ntmp > kNmsgHistory) ntmp = kNmsgHistory - m.nmsg;
      auto& dst = ctx.leven ? m.even : m.odd;
      const auto& src = ctx.leven ? lists.eventmp : lists.oddtmp;
      for (int k = 1; k <= ntmp; ++k) dst(m.nmsg + k) = src(k);
      m.nmsg = m.nmsg + ntmp;
    }
  }

  if (lists.nfsp(1) >= -1) {
    std::lock_guard<std::mutex> lock(m.locks.fox_freq);
    auto held = [&](int f) {
      for (int j = 1; j <= 12; ++j)
        if (m.nfspecial(j) >= -1 && std::abs(f - m.nfspecial(j)) <= 1) return true;
      return false;
    };
    int k = 1;
    while (k <= 12 && lists.nfsp(k) >= 0) {
      if (!held(lists.nfsp(k))) {
        ++k;
        continue;
      }
      int last = k;
      while (last < 12 && lists.nfsp(last + 1) >= 0) ++last;
      for (int i = k; i < last; ++i) {
        lists.nfsp(i) = lists.nfsp(i + 1);
        lists.nisp(i) = lists.nisp(i + 1);
        lists.n10sp(i) = lists.n10sp(i + 1);
      }
      lists.nfsp(last) = -4;
      lists.nisp(last) = -4;
      lists.n10sp(last) = -4;
    }
    for (int kk = 1; kk <= 12 && lists.nfsp(kk) >= 0; ++kk) {
      for (int j = 1; j <= 12; ++j) {
        if (m.nfspecial(j) < 0) {
          m.nfspecial(j) = lists.nfsp(kk);
          m.nispecial(j) = lists.nisp(kk);
          m.n10special(j) = lists.n10sp(kk);
          break;
        }
      }
    }
  }
}

}  // namespace ft8
}  // namespace zv
