// The hint stage of the JT65 extraction: which hint decoders a candidate
// that soft decoding could not decode is offered to, in which order, and
// the two loops that offer the decode history.
#include <cmath>

#include "jt65/jt65_hint_decoders.h"
#include "jt65/jt65_hints.h"
#include "state/jt65_mod8.h"

namespace zv::jt65 {
namespace {

// One hint decoder's answer, kept until a decoder accepts.
struct hint_answer {
  fstr<22> decoded;
  bool lhinted = false;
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

// The partner's messages, for each time he was heard on the receive
// frequency 2, 4 or 6 intervals ago near this frequency and time.
bool partner_stage(const hint_request& r, hint_answer& a) {
  const jt65_mod8_t& h = jt65_mod8;
  bool lrxcall = false;
  for (int i = 1; i <= 20; ++i) lrxcall = lrxcall || h.rxfreq(i).callsign == r.hiscall;
  const auto matches = [&](const rxfreq_rec_t& e) {
    const int age = h.ninterval - e.ninterval;
    return e.ninterval >= 0 && e.callsign == r.hiscall && (age == 2 || age == 4 || age == 6) &&
           std::fabs(e.freq - h.freq) <= 3.0f && std::fabs(e.dt - r.dtx) <= 0.2f;
  };
  if (r.nlasttx != 2 && r.nlasttx != 3) {
    hintdxcq(r.mrsym, r.mr2sym, r.hiscall, r.hisgrid, a.decoded, partner_direction(r), a.lhinted);
    if (a.lhinted) return true;
  }
  if (lrxcall && r.nlasttx == 2) {
    for (int i = 1; i <= 20; ++i) {
      if (!matches(h.rxfreq(i))) continue;
      hintdxgrid(r.mrsym, r.mr2sym, r.mycall, r.hiscall, r.hisgrid, a.decoded, a.lhinted);
      if (a.lhinted) return true;
    }
  }
  if (r.nlasttx < 1 || r.nlasttx > 8 || r.nlasttx == 6) return false;
  for (int i = 1; i <= 20; ++i) {
    if (!matches(h.rxfreq(i))) continue;
    if (r.nlasttx == 1 || r.nlasttx == 3)
      hintdxr(r.mrsym, r.mr2sym, r.mycall, r.hiscall, a.decoded, a.lhinted);
    else if (r.nlasttx == 2)
      hintdxrr(r.mrsym, r.mr2sym, r.mycall, r.hiscall, a.decoded, a.lhinted);
    else
      hintdx73(r.mrsym, r.mr2sym, r.mycall, r.hiscall, a.decoded, a.lhinted);
    if (a.lhinted) return true;
  }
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
  if (!r.nstophint) return partner_stage(r, a);
  if (h.rxfchg.changed == 0) return false;
  hintdxcq(r.mrsym, r.mr2sym, r.hiscall, r.hisgrid, a.decoded, partner_direction(r), a.lhinted);
  return a.lhinted;
}

}  // namespace

bool hint_stage(const hint_request& r, fstr<22>& decoded) {
  if (r.lstrong || !r.hint_on) return false;
  hint_answer a;
  const bool found = cq_history(r, a) || wide_lists(r, a) || exchange_history(r, a) ||
                     (r.hintedrxfreq && rx_frequency(r, a));
  if (found) decoded = a.decoded;
  return found;
}

}  // namespace zv::jt65
