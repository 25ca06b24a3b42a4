// The Fano-and-hint step of the JT9 and JT10 decoders, and the bookkeeping
// the three drivers share.
#include <algorithm>
#include <cmath>

#include "fec/fec.h"
#include "jt9/jt9_driver.h"
#include "jt9/jt9_hints.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

void fano_and_hints(const chain_out& c, int limit, const hint_settings& h, bool lhintok,
                    bool lfano, bool hints_allowed, bool ldtgiven, bool jt10, decode9_out& r) {
  r.lhinted = false;
  r.chint = ' ';
  r.msg.blank();
  if (lfano) jt9fano(c.isoft.data(), limit, r.msg, r.lfree, r.idat);
  // Hints are kept for signals too weak for Fano: at snrest -22 they are skipped, unless a
  // remembered time offset was given, which lifts the limit to 28.
  const bool try_hints = !h.lhintoff && h.lhint && hints_allowed && r.msg.is_blank() &&
                         c.snrest < (ldtgiven ? 28.0f : -24.0f) && lhintok;
  if (!try_hints) return;
  fstr<22> hinted;
  run_hint_chain(h, jt10, c.ibest, c.i2nd, c.s3, hinted, r.lhinted, r.ihintsym);
  if (r.lhinted) {
    r.chint = '*';
    r.lfree = false;
    r.msg = hinted;
  } else {
    r.msg.blank();
  }
}

}  // namespace

void decode9(const chain_out& c, int limit, const hint_settings& h, bool lhintok, bool lfano,
             int nmodetx, bool ldtgiven, decode9_out& r) {
  fano_and_hints(c, limit, h, lhintok, lfano, nmodetx == 9, ldtgiven, false, r);
}

void decode10(const chain_out& c, int limit, const hint_settings& h, bool lhintok, bool lfano,
              bool ldtgiven, decode9_out& r) {
  fano_and_hints(c, limit, h, lhintok, lfano, true, ldtgiven, true, r);
}

// Pass 1 aims at nfqso itself; pass 2 may take the frequency and time that remember_report stored,
// provided the stored text names hiscall as its second word.
hint_target hint_step_target(int ipass, int nfqso, const rxfdec_t& rxf, const fstr<12>& hiscall) {
  hint_target t;
  t.fcand = static_cast<float>(nfqso);
  if (ipass != 2) return t;
  if (!(std::abs(static_cast<float>(nfqso) - rxf.freq) < 2.0f) || hiscall.len_trim() <= 2)
    return t;
  // The word after the first blank of the remembered text: the caller.
  const int i1 = rxf.msg.index(" ");
  // For a text "K1ABC W9XYZ EN37" the blank is at i1 = 6, rest starts at W9XYZ and i2 = 5 cuts
  // that word out.
  if (i1 < 1 || i1 > 7) return t;
  const std::string_view rest = rxf.msg.from(i1 + 1);
  const std::size_t i2 = rest.find(' ');
  if (i2 == std::string_view::npos || i2 + 1 > 14) return t;
  const fstr<6> word(rest.substr(0, i2));
  // Both sides are cut to six characters, so longer calls are compared by their first six.
  if (word == fstr<6>(hiscall.sub(1, 6)) && rxf.dt > -2.5f && rxf.dt < 5.0f) {
    t.fcand = rxf.freq;
    t.ldtgiven = true;
    t.dtgiven = rxf.dt;
  }
  return t;
}

void remember_report(rxfdec_t& rxf, const decode9_out& r, float fsig, float dtsig, int nfqso,
                     const fstr<12>& mycall) {
  // The negated comparison also turns away a NaN frequency, which would otherwise be stored.
  if (r.lfree || !(std::abs(fsig - static_cast<float>(nfqso)) < 2.0f)) return;
  if (r.msg.sub(1, 4) != mycall.sub(1, 4)) return;
  rxf.freq = fsig;
  rxf.dt = dtsig;
  rxf.msg = r.msg;
}

char quality_mark(const decode9_out& r, float fcand, int nfqso) {
  if (r.lhinted) return '*';
  if (r.lfree) return std::abs(fcand - static_cast<float>(nfqso)) < 3.0f ? ',' : '.';
  return ' ';
}

bool hint_in_reach(const chain_out& o, int nfqso) {
  return std::abs(o.fsig - static_cast<float>(nfqso)) < 2.0f && o.dtsig > -0.5f && o.dtsig < 1.5f;
}

// Returning true records nothing in the book: the caller must call remember, or the same message
// passes again.
bool decode9_candidate(const chain_out& o, candidate_kind k, int limit, const hint_settings& hs,
                       int nfqso, int nmodetx, bool ldtgiven, int bin, int nqsobin,
                       const call_book& book, decode9_out& r) {
  bool lfano = true;
  // The sync test amounts to syncpk >= 3 here and, for near_qso below, syncpk >= 1; a near_qso
  // candidate that falls short loses Fano but may still be hinted.
  if (k == candidate_kind::general && !((o.syncpk + 1.0f) / 4.0f >= 1.0f && o.synchk >= 1.5f))
    return false;
  if (k == candidate_kind::near_qso && ((o.syncpk + 1.0f) / 4.0f < 0.5f || o.synchk < 1.0f))
    lfano = false;
  if (k == candidate_kind::hint) lfano = false;
  decode9(o, limit, hs, hint_in_reach(o, nfqso), lfano, nmodetx, ldtgiven, r);
  if (r.msg.is_blank()) return false;
  // A hinted message is matched on ten characters around the QSO bin, others on all 22 around
  // their own bin.
  return r.lhinted ? !book.duplicate(r.msg, 10, nqsobin, 103) : !book.duplicate(r.msg, 22, bin, 23);
}

// Callers may pass a range that runs off either end of the band, so it is clamped to 1..nbins_.
void call_book::mark_done(int lo, int hi) {
  for (int i = std::max(lo, 1); i <= std::min(hi, nbins_); ++i) done_[static_cast<std::size_t>(i)] = 1;
}

bool call_book::duplicate(const fstr<22>& msg, int nchar, int bin, int within) const {
  for (const entry& e : dec_)
    if (e.msg.sub(1, nchar) == msg.sub(1, nchar) && std::abs(e.bin - bin) <= within) return true;
  return false;
}

void call_book::remember(int bin, const fstr<22>& msg) {
  // Past 200 entries new messages are dropped, and duplicate cannot recognise them later.
  if (dec_.size() < 200) dec_.push_back(entry{bin, msg});
}

// Infinities and NaN become -99 before the conversion to int.
int snr_db(float snrest) { return nint(std::isfinite(snrest) ? std::clamp(snrest, -99.0f, 99.0f) : -99.0f); }

}  // namespace zv::jt9
