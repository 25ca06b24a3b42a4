// The hint stage of the JT65 extraction: which hint decoders a candidate
// that soft decoding could not decode is offered to, in which order, and
// the two loops that offer the decode history.
#include <cmath>

#include "jt65/jt65_hint_decoders.h"
#include "jt65/jt65_hints.h"
#include "state/jt65_mod2.h"
#include "state/jt65_mod8.h"

namespace zv::jt65 {
namespace {

// One hint decoder's answer, kept until a decoder accepts.
struct hint_answer {
  fstr<22> decoded;
  bool lhinted = false;
  bool from_partner = false;  // the partner's lists decided
};

// A CQ decoded two intervals ago near this frequency and time.
bool cq_history(const hint_request& r, hint_answer& a) {
  const jt65_mod8_t& h = jt65_mod8;
  for (int i = 1; i <= 150; ++i) {
    const dynhintcq_rec_t& e = h.dynhintcq(i);
    if (e.ninterval < 0 || h.ninterval <= 0 || h.ninterval - e.ninterval != 2) continue;
    if (!(std::fabs(e.freq - h.freq) < 3.0f) || std::fabs(e.dt - r.dtx) > 0.2f) continue;
    hintdyncq(r.mrsym, r.mr2sym, e.direction, e.callsign, e.grid, a.decoded, a.lhinted);
    if (a.lhinted) return true;
  }
  return false;
}

// Messages of the last two intervals near this frequency: the sender's
// next message (two intervals old, same time) or the addressee's answer
// (one interval old).  A call pair just tried is not tried again.
bool exchange_history(const hint_request& r, hint_answer& a) {
  const jt65_mod8_t& h = jt65_mod8;
  fstr<6> prev1, prev2;
  for (int i = 1; i <= 300; ++i) {
    const dynhint_rec_t& e = h.dynhint(i);
    if (e.ninterval < 0 || h.ninterval <= 0) continue;
    const int age = h.ninterval - e.ninterval;
    if ((age != 1 && age != 2) || !(std::fabs(e.freq - h.freq) < 3.0f)) continue;
    const bool lreply = age == 1;
    if (lreply ? !r.ldt1 : std::fabs(e.dt - r.dtx) > 0.2f) continue;
    const fstr<6>& call1 = lreply ? e.call2 : e.call1;
    const fstr<6>& call2 = lreply ? e.call1 : e.call2;
    if (call1 == prev1 && call2 == prev2) continue;
    prev1 = call1;
    prev2 = call2;
    hintdyn(r.mrsym, r.mr2sym, call1, call2, e.grid2, a.decoded, a.lhinted, lreply, e.nlastrx);
    if (a.lhinted) return true;
  }
  return false;
}

// Direction word of the partner's CQ heard at this time two intervals
// ago; "00" when there is none.
fstr<2> partner_direction(const hint_request& r) {
  const jt65_mod8_t& h = jt65_mod8;
  for (int i = 1; i <= 20; ++i) {
    const rxfreq_rec_t& e = h.rxfreq(i);
    if (e.ninterval >= 0 && h.ninterval - e.ninterval == 2 && e.callsign == r.hiscall && std::fabs(e.dt - r.dtx) <= 0.2f &&
        !(e.direction == "00"))
      return e.direction;
  }
  return "00";
}

// The partner was heard on the receive frequency 2, 4 or 6 intervals ago
// near this frequency and time.
bool partner_heard_here(const hint_request& r) {
  const jt65_mod8_t& h = jt65_mod8;
  for (int i = 1; i <= 20; ++i) {
    const rxfreq_rec_t& e = h.rxfreq(i);
    const int age = h.ninterval - e.ninterval;
    if (e.ninterval >= 0 && e.callsign == r.hiscall && (age == 2 || age == 4 || age == 6) &&
        std::fabs(e.freq - h.freq) <= 3.0f && std::fabs(e.dt - r.dtx) <= 0.2f)
      return true;
  }
  return false;
}

// Our last message has an expected answer: report, roger-report or
// sign-off.
bool answer_expected(const hint_request& r) { return r.nlasttx >= 1 && r.nlasttx <= 8 && r.nlasttx != 6; }

// One partner list's verdict, with the best ratio of the list and the
// tones of an accepted message (each list overwrites the shared tones).
struct partner_pick {
  bool lhinted = false;
  float best = hints::kNoRatio;
  fstr<22> decoded;
  farray<int, 1, 63> tones;
};

template <class Decoder>
partner_pick pick_of(Decoder decoder) {
  partner_pick p;
  p.best = decoder(p.decoded, p.lhinted);
  if (p.lhinted) p.tones = jt65_mod2.correct_hint;
  return p;
}

// The partner's lists compete as one: they share the frame-wide reference,
// so their ratios compare, and the list with the highest best ratio
// decides; its message is shown only when its own rule accepts it.  His
// earlier messages share his calls with his answer, so a weak answer can
// lift one of them over its rule, and taking the first list that accepts
// would show the wrong text.
partner_pick partner_lists(const hint_request& r) {
  const jt65_mod8_t& h = jt65_mod8;
  bool lrxcall = false;
  for (int i = 1; i <= 20; ++i) lrxcall = lrxcall || h.rxfreq(i).callsign == r.hiscall;
  const bool heard = partner_heard_here(r);
  partner_pick best;
  const auto compete = [&best](const partner_pick& p) {
    if (p.best > best.best) best = p;
  };
  if (heard && answer_expected(r))
    compete(pick_of([&r](fstr<22>& d, bool& l) {
      if (r.nlasttx == 1 || r.nlasttx == 3) return hintdxr(r.mrsym, r.mr2sym, r.mycall, r.hiscall, d, l);
      if (r.nlasttx == 2) return hintdxrr(r.mrsym, r.mr2sym, r.mycall, r.hiscall, d, l);
      return hintdx73(r.mrsym, r.mr2sym, r.mycall, r.hiscall, d, l);
    }));
  // His CQ at any time offset: unlike a listed station's CQ here, he is
  // the one station we expect, and his clock may sit outside the window.
  if (r.nlasttx != 2 && r.nlasttx != 3)
    compete(pick_of([&r](fstr<22>& d, bool& l) {
      return hintdxcq(r.mrsym, r.mr2sym, r.hiscall, r.hisgrid, d, partner_direction(r), l);
    }));
  if (heard && lrxcall && r.nlasttx == 2)
    compete(pick_of([&r](fstr<22>& d, bool& l) {
      return hintdxgrid(r.mrsym, r.mr2sym, r.mycall, r.hiscall, r.hisgrid, d, l);
    }));
  return best;
}

// Takes the pick into the answer; false when it was refused.
bool take(const partner_pick& p, hint_answer& a) {
  a.lhinted = p.lhinted;
  if (!p.lhinted) return false;
  a.decoded = p.decoded;
  jt65_mod2.correct_hint = p.tones;
  return true;
}

// In a contact where the partner's answer is expected here, a message an
// earlier hint decoder accepted (history or call lists) stands only when
// it fits the candidate better than every message of the partner's lists;
// otherwise the partner's lists decide.  False when it must go.
//
// When a partner list fits better but its own rule refuses it, nothing is
// shown, not even the earlier message: a better-fitting message of the
// contact says the earlier one is probably not what was sent, and showing
// it would risk a false decode at the receive frequency, where the
// operator acts on what he reads.  Losing a true decode there is the
// smaller harm: the partner repeats, and the next period decides.
bool outranks_partner(const hint_request& r, hint_answer& a) {
  if (!r.hintedrxfreq || r.nstophint || r.hiscall.sub(1, 2) == "  " || !answer_expected(r) ||
      !partner_heard_here(r))
    return true;
  const hints::candidate_view c = jt65_hint_candidate(r.mrsym, r.mr2sym);
  const float r0 = hints::hint_reference(c, hints::reference_form::frame_wide);
  const farray<int, 1, 63> kept = jt65_mod2.correct_hint;
  const float ratio = hints::hint_ratio(c, hints::reference_form::frame_wide, r0, kept.data());
  const partner_pick p = partner_lists(r);
  if (!(p.best > ratio)) {
    jt65_mod2.correct_hint = kept;
    return true;
  }
  take(p, a);
  return false;
}

// The CQ table and CQ DX lists over the whole band, unless a strong
// signal nearby or an implausible time makes a chance match likely.
bool wide_lists(const hint_request& r, hint_answer& a) {
  const jt65_mod8_t& h = jt65_mod8;
  if (r.lstrongdup || r.sync2 < 0.0021f || h.maxsync2 > 100.0f ||
      (h.maxsync2 > 2.0f && std::fabs(h.freq - h.maxsync2freq) < 2.0f) ||
      (h.maxsync2 > 3.0f && r.hintedrxfreq && r.sync2 < 0.003f) || !r.ldt05)
    return false;
  hintwidecq(r.mrsym, r.mr2sym, a.decoded, a.lhinted, r.npass1);
  if (a.lhinted) return true;
  hintwidedx(r.mrsym, r.mr2sym, a.decoded, a.lhinted, r.npass1);
  return a.lhinted;
}

// Stations at the receive frequency: a listed station answering me or
// calling CQ, then the partner.
bool rx_frequency(const hint_request& r, hint_answer& a) {
  const jt65_mod8_t& h = jt65_mod8;
  if (r.ldtwin) {
    if (!r.nstophint && r.nlasttx >= 4 && r.nlasttx <= 8) {
      hintrxgrid(r.mrsym, r.mr2sym, r.mycall, a.decoded, a.lhinted);
      if (a.lhinted) return true;
    }
    if (!(h.maxsync2 > 3.0f && (r.sync2 < 0.003f || h.maxsync2 > 10.0f))) {
      hintrxcq(r.mrsym, r.mr2sym, a.decoded, a.lhinted);
      if (a.lhinted) return true;
    }
  }
  if (r.hiscall.sub(1, 2) == "  ") return false;
  if (!r.nstophint) {
    a.from_partner = true;
    return take(partner_lists(r), a);
  }
  if (h.rxfchg.changed == 0) return false;
  hintdxcq(r.mrsym, r.mr2sym, r.hiscall, r.hisgrid, a.decoded, partner_direction(r), a.lhinted);
  return a.lhinted;
}

}  // namespace

bool hint_stage(const hint_request& r, fstr<22>& decoded) {
  if (r.lstrong || !r.hint_on) return false;
  hint_answer a;
  bool found = cq_history(r, a) || wide_lists(r, a) || exchange_history(r, a) ||
               (r.hintedrxfreq && rx_frequency(r, a));
  if (found && !a.from_partner && !outranks_partner(r, a)) found = a.lhinted;
  if (found) decoded = a.decoded;
  return found;
}

}  // namespace zv::jt65
