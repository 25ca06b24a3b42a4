// Decoding passes of one metric round: four plain passes and 27 a-priori
// passes, each belief propagation then ordered statistics, the result
// tests, and what follows a failed pass (the known-message fallbacks and
// the stored signals for averaging in later periods).
#include <algorithm>
#include <cmath>

#include "codec/packjt77.h"
#include "fec/fec.h"
#include "ft8/ft8_waveform.h"
#include "ft8/ft8b_detail.h"
#include "state/ft8_aptypes.h"
#include "state/ft8_section_contact.h"
#include "validate/validate.h"

namespace zv::ft8 {

namespace {

// Runs the decoding passes of one metric round and turns the first acceptable codeword into a
// message. decoding_passes picks the a-priori table from the call forms, then for each pass of
// that table asks ap_pass_runs whether the type is worth trying and lets ap_setup choose the LLR
// set and fix the known bits. Belief propagation comes first, ordered statistics when it fails,
// and a codeword that misses the error limits goes to after_failed_pass, which may still find a
// known message or store the signal. Results are left in a and in members such as itone and c77,
// valid when the step is decoded.
enum ap_table { kStd, kDxNonstd, kMyNonstd, kBothNonstd, kHound };

// kDxNonstd and kBothNonstd read the same table; what sets them apart is the filtering in
// ap_pass_runs.
const ft8_aptypes_t::table& table_of(int table) {
  switch (table) {
    case kStd: return ft8_aptypes.naptypes;
    case kMyNonstd: return ft8_aptypes.nmycnsaptypes;
    case kHound: return ft8_aptypes.nhaptypes;
    default: return ft8_aptypes.ndxnsaptypes;
  }
}

// In ap_setup these types fix a CQ (31), a 73 (35) or an RR73 (36) of the partner, and they share
// the hint and frequency conditions of ap_pass_runs.
bool is_dx_search(int t) { return t == 31 || t == 35 || t == 36; }

}  // namespace

// Whether an a-priori pass of type t (of the chosen table) runs in round
// isd; false skips it.
bool ft8b_call::ap_pass_runs(int isd, int t, int table) const {
  auto& m = ft8_mod1;
  const bool qsomsg = section_lqsomsgdcd() != 0;
  const bool partner = !a.lhiscallshort;
  const float f1 = a.f1;
  const float tol = static_cast<float>(a.nqsotol);
  // Both distances must exceed the tolerance, so a candidate near either the receive or the
  // transmit frequency still counts as on the contact.
  const bool offqso = std::fabs(f1 - static_cast<float>(a.nfqso)) > tol &&
                      std::fabs(f1 - static_cast<float>(a.nftx)) > tol;
  const bool wide_ok = m.lwidedxcsearch || !offqso;
  // Rounds 9 and up average with the stored signal of the running contact, so passes for a CQ, for
  // own call alone or for the partner search have no place there.
  const bool late_his = isd > 8 && lhislist;

  switch (table) {
    case kStd: {
      if (qsomsg) {
        if (t >= 3 && t <= 6) return false;
        if (is_dx_search(t) && !(a.lhintoff && !a.lqsodone && partner)) return false;
      } else if (a.lhintoff) {
        if (t >= 3 && t <= 6) return false;
        if (is_dx_search(t) && !(!a.lqsodone && partner)) return false;
      } else {
        if (is_dx_search(t)) return false;
        // Once the contact is done, just the CQ and own-call types remain.
        if (a.lqsodone && t != 1 && t != 2) return false;
        if (t >= 3 && t <= 6) {
          if (!partner || offqso) return false;
          // The order of the array has to follow types 3 to 6: type 4 needs lrrrseen, and type 6
          // needs lrr73seen.
          const bool seen[4] = {lqsoseen, lrrrseen, l73seen, lrr73seen};
          if (!seen[t - 3]) return false;
        }
      }
      // From progress 1 on, at least two of the nine own-call tones must have matched; at progress
      // 0 no match is asked for.
      if (t == 2 && !(m.lapmyc && !lcandrescue && (a.nqsoprogress == 0 || nmyctone > 1)))
        return false;
      if (is_dx_search(t)) {
        if (!(m.lenabledxcsearch && wide_ok)) return false;
        if (t == 31 && !lcqhisseen) return false;
        if (t != 31 && !(!lcandrescue && (t == 35 ? l73seen : lrr73seen))) return false;
      }
      if (late_his && (t == 1 || t == 2 || is_dx_search(t))) return false;
      // Rounds 6 to 8 belong to the own-call list, so with no contact round planned they run type
      // 2 alone.
      if (!lhislist && lmycand && isd >= 6 && isd <= 8 && t != 2) return false;
      return true;
    }
    case kDxNonstd: {
      if (t == 2 && !(!lcandrescue && !qsomsg && m.lapmyc)) return false;
      if (is_dx_search(t)) {
        if (!(a.lhintoff && m.lenabledxcsearch && wide_ok && !lcandrescue)) return false;
        if (!(t == 31 ? lcqnsseen : t == 35 ? l73seen : lrr73seen)) return false;
      }
      if (t >= 11 && t <= 14) {
        if (qsomsg || !m.lapmyc || offqso) return false;
        if (t == 12 && !lrrrseen) return false;
        if (t == 13 && !l73seen) return false;
        if (t == 14 && !lrr73seen) return false;
      }
      if (late_his && (t == 1 || t == 2 || is_dx_search(t))) return false;
      return true;
    }
    case kMyNonstd: {
      if (isd > 5) return false;
      if (t >= 40 && t <= 44) {
        if (!m.lapmyc || a.lmycallshort) return false;
        // Types 41 to 44 are dropped when the partner's call is too short; type 40, which fixes
        // bits 1 to 29 and the message type, can still run.
        if (!partner && t != 40) return false;
        if (t == 40 && lcandrescue) return false;
        if (t >= 41 && qsomsg) return false;
        if (t == 42 && !lrrrseen) return false;
        if (t == 43 && !l73seen) return false;
        if (t == 44 && !lrr73seen) return false;
        return true;
      }
      // A CQ pass without a CQ-shaped candidate would fix no bit: it
      // would repeat a plain pass, so it is not run.
      if (t == 1) return lcqcand;
      if (!partner) return false;
      if (is_dx_search(t)) {
        if (!(a.lhintoff && wide_ok)) return false;
        if (t == 31) return lcqhisseen;
        return lhisseen && !lcandrescue;
      }
      return true;
    }
    case kBothNonstd: {
      if (t >= 2 && t <= 30) return false;
      if (is_dx_search(t)) {
        if (!(a.lhintoff && !lcandrescue)) return false;
        return t == 31 ? lcqnsseen : lhisseen;
      }
      return true;
    }
    default: {  // Hound
      const bool his_std = m.lhiscallstd;
      // A usable own call loses types up to 24 once a contact message was decoded. With a short
      // own call, types 2 to 30 are gone from the start, and type 1 goes too after such a message.
      if (!a.lmycallshort) {
        if (qsomsg && t <= 24) return false;
      } else {
        if (t >= 2 && t <= 30) return false;
        if (t == 1 && qsomsg) return false;
      }
      if ((t == 31 || t == 36) && !a.lhintoff) return false;
      if (t == 31 && his_std && !lcqcand) return false;
      if (a.nqsoprogress == 1) {
        // lfoxspec decides which report form is tried: type 22 when it is set, type 21 when it is
        // not. The dx search is dropped when more than three tones already match the form in
        // question.
        if (lfoxspec) {
          if (t == 21) return false;
          if ((t == 31 || t == 36) && nspectone > 3) return false;
        } else {
          if (t == 22) return false;
          if ((t == 31 || t == 36) && nmyctone > 3) return false;
        }
      } else if (a.nqsoprogress == 3) {
        if (t == (lfoxspec ? 21 : 22)) return false;
        if (t == (lfoxrr73 ? 24 : 23)) return false;
      }
      if (!m.lapmyc && (t == 23 || t == 24)) return false;
      const float d = std::fabs(f1 - static_cast<float>(a.nfqso));
      // Slots lie 60 Hz apart, counted from nfqso: a distance of 122 leaves 2 and passes, 130
      // leaves 10 and fails.
      const bool on_slot = d <= 245.0f && std::fmod(d, 60.0f) <= 3.0f;
      if (t >= 21 && t <= 24 && !on_slot) return false;
      if ((t == 31 || t == 36) && !m.lwidedxcsearch && !on_slot) return false;
      if (t == 111 && lcandrescue) return false;
      if (t == 31 && !his_std && lcandrescue) return false;
      if (t == 36 && m.lwidedxcsearch && lcandrescue) return false;
      return true;
    }
  }
}

namespace {

// Tone-power ratio of the first nine data symbols against the expected
// tones e(j) of symbols j = 8..16.
template <typename E>
float quick_ratio(const ft8_spectra& s8, E&& expected) {
  float sig = 0.0f, tot = 0.0f;
  for (int j = 8; j <= 16; ++j) {
    sig += s8(expected(j - 7), j);
    for (int t = 0; t <= 7; ++t) tot += s8(t, j);
  }
  // The noise is the mean of the seven other tones, so a flat spectrum gives a ratio of 1. With no
  // noise at all the result is 2.0, which passes each threshold in ap_setup.
  const float noise = (tot - sig) / 7.0f;
  return noise > 0.0f ? sig / noise : 2.0f;
}

// Writes straight into the caller's LLRs and mask through references. Each fixed bit gets both a
// strong LLR and a mask entry, so the two arrays must stay in step.
struct ap_writer {
  llr174& llrz;
  farray<std::int8_t, 1, 174>& apmask;
  float apmag;
  // Bits first..last from pattern elements p(from..).
  template <typename P>
  void put(int first, int last, const P& p, int from) {
    // The index into p runs along with k: put(59, 77, m.mrr73, 1) reads elements 1 to 19, while
    // put(30, 58, m.apsym, 30) reads 30 to 58.
    for (int k = first; k <= last; ++k) {
      llrz(k) = apmag * static_cast<float>(p(from + k - first));
      apmask(k) = 1;
    }
  }
  void tail1() {  // i3 = 1
    // A -1 stands for a zero bit, so bits 75 to 77 read 001, which decoding_passes turns into i3 =
    // 1.
    const int v[3] = {-1, -1, 1};
    for (int k = 0; k < 3; ++k) {
      llrz(75 + k) = apmag * static_cast<float>(v[k]);
      apmask(75 + k) = 1;
    }
  }
  void fox_tail() {  // n3 = 1, i3 = 0
    // Bits 72 to 74 read 001 and bits 75 to 77 read 000, the pair that sets nspecial after a
    // decode.
    const int v[6] = {-1, -1, 1, -1, -1, -1};
    for (int k = 0; k < 6; ++k) {
      llrz(72 + k) = apmag * static_cast<float>(v[k]);
      apmask(72 + k) = 1;
    }
  }
};

}  // namespace

// Fixes the a-priori bits of pass jpass (type t); false skips the pass
// (a quick test failed, or the call forms leave this type nothing to fix).
bool ft8b_call::ap_setup(int jpass, int t, int table, float apmag, const llr174& llra,
                         const llr174& llrb, const llr174& llrc, llr174& llrz,
                         farray<std::int8_t, 1, 174>& apmask, float& myc_ratio,
                         float& cq_ratio) const {
  auto& m = ft8_mod1;
  apmask.fill(0);
  // Passes come in threes: jpass 5, 6 and 7 give 0, 1 and 2 and so take llrc, llrb and llra. Types
  // 4 to 6 of the standard table use llrb for the last two.
  const int g = (jpass - 5) % 3;
  if (table == kStd && t >= 4 && t <= 6)
    llrz = g == 0 ? llrc : llrb;
  else
    llrz = g == 0 ? llrc : g == 1 ? llrb : llra;

  // The ratios live in decoding_passes and carry over between passes: pass 5 measures and pass 6
  // tests the same value against a higher limit, as do 17 with 18 and 20 with 21. If the measuring
  // pass did not run, the later one sees whatever value was left, at first 2.0, which passes.
  if (table == kStd || table == kDxNonstd || table == kBothNonstd) {
    const bool sens = a.llowsync || a.lft8sens;
    auto myc = [&](int j) { return m.idtonemyc(j); };
    auto cq = [&](int j) { return m.idtone25(2, j); };
    if (t == 3 && jpass == 5) {
      myc_ratio = quick_ratio(w.s8, myc);
      if (myc_ratio < 1.0f) return false;
    } else if (t == 3 && jpass == 6) {
      if (myc_ratio < 1.2f) return false;
    } else if (t == 2 && jpass == 17 && !a.lswl) {
      myc_ratio = quick_ratio(w.s8, myc);
      if (myc_ratio < 1.0f && !lmycand) return false;
    } else if (t == 2 && jpass == 18 && !a.lswl && sens) {
      if (myc_ratio < 1.2f && !lmycand) return false;
    } else if (t == 1 && jpass == 20 && !a.lswl) {
      cq_ratio = quick_ratio(w.s8, cq);
      if (cq_ratio < 1.0f && !lcqcand) return false;
    } else if (t == 1 && jpass == 21 && !a.lswl) {
      if (cq_ratio < (sens ? 1.2f : 1.3f) && !lcqcand) return false;
    }
  }

  ap_writer ap{llrz, apmask, apmag};
  const bool his_std = m.lhiscallstd, my_std = m.lmycallstd;
  auto cq31 = [&]() {
    // Without the partner's grid, bits 59 to 74 stay free and must come from the received signal.
    if (a.lnohisgrid) {
      ap.put(1, 58, m.apcqsym, 1);
      ap.tail1();
    } else {
      ap.put(1, 77, m.apcqsym, 1);
    }
  };
  if (table == kHound) {
    const bool compound = m.hiscall.index("/") > 1;
    switch (t) {
      case 1: ap.put(1, 29, m.mcq, 1); ap.tail1(); return true;
      case 21:
        if (his_std) {
          if (!my_std) return false;
          ap.put(1, 58, m.apsym, 1);
        } else if (!compound) {
          if (!(section_lmshv() && my_std)) return false;
          ap.put(1, 58, m.apsymdxns1, 1);
        } else {
          if (!my_std) return false;
          if (section_lpelmix())
            ap.put(1, 58, m.apsym, 1);
          else if (section_lmshv())
            ap.put(1, 58, m.apsymdxns1, 1);
          else
            return true;  // runs with no fixed bit
        }
        ap.tail1();
        return true;
      // Bits 1 to 28 stay free here, as they belong to another station's call; type 24 fixes them
      // instead and leaves 29 to 56 open.
      case 22: ap.put(29, 66, m.apsymsp, 29); ap.fox_tail(); return true;
      case 23:
        if (his_std ? my_std : (compound ? my_std && section_lpelmix() : false)) {
          ap.put(1, 58, m.apsym, 1);
          ap.put(59, 77, m.mrr73, 1);
        } else if ((!his_std && my_std && section_lmshv())) {
          ap.put(1, 77, m.apsymdxnsr73, 1);
        } else {
          return false;
        }
        return true;
      case 24:
        ap.put(1, 28, m.apsymsp, 1);
        ap.put(57, 66, m.apsymsp, 57);
        ap.fox_tail();
        return true;
      case 31:
        if (his_std) cq31(); else ap.put(1, 77, m.apcqsym, 1);
        return true;
      case 36:
        if (his_std || (compound && section_lpelmix())) {
          ap.put(30, 58, m.apsym, 30);
          ap.put(59, 77, m.mrr73, 1);
        } else if (section_lmshv()) {
          ap.put(13, 77, m.apsymdxnsrr73, 13);
        } else {
          return false;
        }
        return true;
      // Fixes the message type alone, so it can find a fox message to any station.
      case 111: ap.fox_tail(); return true;
      default: return true;
    }
  }

  const bool dxns = table == kDxNonstd || table == kBothNonstd;
  switch (t) {
    case 1: ap.put(1, 29, m.mcq, 1); ap.tail1(); break;
    case 2: ap.put(1, 29, m.apsym, 1); ap.tail1(); break;
    case 3: ap.put(1, 58, m.apsym, 1); ap.tail1(); break;
    // Together the two ranges fix all 77 message bits, so what the signal has to confirm is the 97
    // check bits that follow.
    case 4: ap.put(1, 58, m.apsym, 1); ap.put(59, 77, m.mrrr, 1); break;
    case 5: ap.put(1, 58, m.apsym, 1); ap.put(59, 77, m.m73, 1); break;
    case 6: ap.put(1, 58, m.apsym, 1); ap.put(59, 77, m.mrr73, 1); break;
    case 11: ap.put(1, 58, m.apsymdxns1, 1); ap.tail1(); break;
    case 12: ap.put(1, 77, m.apsymdxnsrrr, 1); break;
    case 13: ap.put(1, 77, m.apsymdxns732, 1); break;
    case 14: ap.put(1, 77, m.apsymdxnsr73, 1); break;
    case 31:
      if (dxns) ap.put(1, 77, m.apcqsym, 1); else cq31();
      break;
    case 35:
    case 36: {
      const auto& tail = t == 35 ? m.m73 : m.mrr73;
      if (dxns) {
        // Bits 1 to 12 stay free, so the partner's message is found whoever it is addressed to.
        ap.put(13, 77, t == 35 ? m.apsymdxns73 : m.apsymdxnsrr73, 13);
      } else {
        if (table == kMyNonstd)
          ap.put(30, 58, m.apsymdxstd, 30);
        else
          ap.put(30, 58, m.apsym, 30);
        ap.put(59, 77, tail, 1);
      }
      break;
    }
    case 40: ap.put(1, 29, m.apsymmyns1, 1); ap.tail1(); break;
    case 41: ap.put(1, 58, m.apsymmyns2, 1); ap.tail1(); break;
    case 42: ap.put(1, 77, m.apsymmynsrrr, 1); break;
    case 43: ap.put(1, 77, m.apsymmyns73, 1); break;
    case 44: ap.put(1, 77, m.apsymmynsrr73, 1); break;
    default: break;
  }
  return true;
}

void ft8b_call::store_signal(int jpass, int t) {
  // Looks for an already decoded signal within 5 Hz and 0.05 in dt, so that such a signal is not
  // stored again; a frequency above 5001 ends the list.
  auto near_pair = [&](const auto& list, int n) {
    for (int i = 1; i <= n; ++i) {
      if (list(1, i) > 5001.0f) break;
      if (std::fabs(list(1, i) - a.f1) < 5.0f && std::fabs(list(2, i) - a.xdt) < 0.05f) return true;
    }
    return false;
  };
  auto fill = [&](stored_signal& s) {
    s.freq = a.f1;
    s.dt = a.xdt;
    s.csymb = w.cskeep;
  };
  // Storing is tied to fixed pass numbers, so a candidate enters each list at most once per call.
  // The conditions here also imply those under which metric_rounds has just filled w.cskeep.
  if (a.ipass == a.npass - 1) {
    if (jpass == 22 && lcqcand && a.ntmpcqsig < 20 && !near_pair(a.cqdecs, 40)) {
      // A negative count is taken as zero, so the first stored signal always lands in slot 1.
      a.ntmpcqsig = std::max(a.ntmpcqsig, 0) + 1;
      fill(a.tmpcqsig(a.ntmpcqsig));
    } else if (jpass == 19 && lmycand && a.ntmpmycsig < 5 && !near_pair(a.mycdecs, 25)) {
      a.ntmpmycsig = std::max(a.ntmpmycsig, 0) + 1;
      fill(a.tmpmycsig(a.ntmpmycsig));
    }
  } else if (a.ipass == a.npass && lhislist && (t == 3 || t == 6)) {
    // There is a single slot for the running contact, and a later failing pass or candidate
    // replaces what it holds.
    fill(a.tmpqsosig);
  }
}

step ft8b_call::after_failed_pass(int isd, int jpass, int t) {
  auto& m = ft8_mod1;
  if (isd == 1 && a.lqsoband && !partner_fallback_used &&
      (m.lhound ? (t == 21 || t == 23) : t >= 3)) {
    // The flag is set before the remaining conditions are tested, so the cascade gets one chance
    // even if they fail.
    partner_fallback_used = true;
    if (section_lqsomsgdcd() == 0 && (m.lmycallstd || m.lhiscallstd) && !a.lqsodone &&
        !a.lhintoff && std::fabs(static_cast<float>(a.nfqso) - a.f1) < 2.0f &&
        partner_cascade(false, true)) {
      partner_hit();
      return step::decoded;
    }
  }
  // Tied to plain pass 3 of round 1; the second spectra, w.s8eq, are tried when w.s8 gives no
  // match.
  if (isd == 1 && jpass == 3 && lprevmatch && ftsratio < 7.0f) {
    ft8sd(w.s8, ftsratio, itone, msgd, a.msg37, a.lsd, lcq);
    if (!a.lsd) ft8sd(w.s8eq, ftsratio, itone, msgd, a.msg37, a.lsd, lcq);
    if (a.lsd) {
      follow_up_hit();
      return step::decoded;
    }
  }
  // Reached when neither fallback found a message, and in the last base round, whose spectra are
  // the ones kept.
  if (isd == nbaserounds) store_signal(jpass, t);
  return step::failed;
}

step ft8b_call::decoding_passes(int isd, const llr174& llra, const llr174& llrb,
                                const llr174& llrc, const llr174& llrd) {
  auto& m = ft8_mod1;
  float apmag = 0.0f;
  for (float v : llra) apmag = std::max(apmag, std::fabs(v));
  // One percent above the largest received value in llra, so a fixed bit outweighs each bit of
  // that set.
  apmag *= 1.01f;
  float myc_ratio = 2.0f, cq_ratio = 2.0f;

  const bool partner = !a.lhiscallshort;
  int table;
  if (m.lhound)
    table = kHound;
  else if (m.lmycallstd)
    table = m.lhiscallstd || !partner ? kStd : kDxNonstd;
  else
    table = m.lhiscallstd || !partner ? kMyNonstd : kBothNonstd;
  // nqsoprogress is the row index of the a-priori tables; outside 0 to 5 the plain passes still
  // run, but no table is read.
  const bool row_ok = a.nqsoprogress >= 0 && a.nqsoprogress <= 5;

  const float tol = static_cast<float>(a.nqsotol);
  const bool near_rx = std::fabs(static_cast<float>(a.nfqso) - a.f1) < tol;
  const bool near_tx = std::fabs(static_cast<float>(a.nftx) - a.f1) < tol;

  llr174 llrz;
  farray<std::int8_t, 1, 174> apmask;
  farray<std::int8_t, 1, 77> message77;
  farray<std::int8_t, 1, 174> cw;
  for (int jpass = 1; jpass <= 31; ++jpass) {
    int t = 0;
    if (jpass <= 4) {
      if (isd > 2 || lsyncweak || lcandrescue) continue;
      if (jpass == 4 && !a.lswl) continue;
      if (lhislist && section_lqsomsgdcd() != 0) continue;
      apmask.fill(0);
      switch (jpass) {
        case 1:
          // Without lswl, the first decoding cycle uses llrd. In later cycles round 1 takes llra
          // and round 2 llrd, so the rounds do not repeat each other.
          llrz = !a.lswl && a.ipass == 1 ? llrd : isd == 1 || a.ipass <= 1 ? llra : llrd;
          break;
        case 2: llrz = isd == 1 ? llrb : llra; break;
        case 3: llrz = llrc; break;
        default: llrz = llrd; break;
      }
    } else {
      if (lhislist) {
        if (isd >= 3 && isd <= 8) continue;
        if (section_lqsomsgdcd() != 0) continue;
      } else if (lmycand && m.lmycallstd && isd >= 3 && isd <= 5) {
        continue;
      }
      if (!row_ok) continue;
      // Passes 5 to 31 map to columns 1 to 27, and a zero entry means that no pass is planned
      // there.
      t = table_of(table)(a.nqsoprogress, jpass - 4);
      a.iaptype = t;
      if (t == 0) continue;
      if (!ap_pass_runs(isd, t, table)) continue;
      if (!ap_setup(jpass, t, table, apmag, llra, llrb, llrc, llrz, apmask, myc_ratio, cq_ratio))
        continue;
    }
    a.iaptype = t;

    // Cleared so that a decoder that writes nothing is caught by the all-zero test further down.
    cw.fill(0);
    int iter = 0;
    bpdecode174_91(llrz.data(), apmask.data(), 30, message77.data(), cw.data(), nharderror, iter);
    // After belief propagation succeeds there is no distance from ordered statistics, and zero
    // leaves the limit of 60 to the hard errors alone.
    dmin = 0.0f;
    if (nharderror < 0) {
      // The order of these assignments sets their priority: a plain pass pulls the depth back to
      // 3, hound mode overrides the hint cases, and lqsoonly comes last and wins with 5.
      int ndeep = 3;
      if (!lqsocalls && !lmycand) {
        if (lhisseen && a.lhintoff && near_rx) ndeep = 4;
      } else {
        if (!a.lqsoonly && (near_rx || (near_tx && m.lapmyc))) ndeep = 4;
        if ((m.lapmyc && section_lqsomsgdcd() != 0) || t == 0) ndeep = 3;
        if (a.lhintoff) {
          if (lhisseen && near_rx) ndeep = 4;
        } else if (partner) {
          ndeep = 3;
        }
      }
      if (m.lhound) ndeep = 3;
      if (a.lqsoonly) ndeep = 5;
      osd174_91(llrz.data(), apmask.data(), ndeep, message77.data(), cw.data(), nharderror, dmin);
    }

    a.nbadcrc = 1;
    a.msg37.blank();
    // An all-zero word satisfies any linear code and carries no message; it also skips the
    // fallbacks and the storing of signals.
    if (std::all_of(cw.begin(), cw.end(), [](std::int8_t b) { return b == 0; })) continue;
    // For example, 38 hard errors with dmin 20.5 make 58.5 and pass. With 45 errors and dmin 0 a
    // word passes in passes 1 and 2 but fails from pass 3 on.
    if (!(nharderror >= 0 && static_cast<float>(nharderror) + dmin < 60.0f &&
          (jpass <= 2 || nharderror <= 39))) {
      const step r = after_failed_pass(isd, jpass, t);
      if (r != step::failed) return r;
      continue;
    }
    for (int k = 1; k <= 77; ++k) c77(k) = static_cast<char>('0' + (message77(k) & 1));
    const int n3 = 4 * message77(72) + 2 * message77(73) + message77(74);
    const int i3 = 4 * message77(75) + 2 * message77(76) + message77(77);
    ih1 = message77(71);
    // From here on a rejected word just moves on to the next pass, without the fallbacks of
    // after_failed_pass.
    if (i3 > 5 || (i3 == 0 && n3 > 5)) continue;
    bool success = false;
    unpack77(c77, 1, a.msg37, success, a.nthr, static_cast<int>(a.f1));
    if (!success) {
      a.msg37.blank();
      continue;
    }
    if (t == 1 && a.msg37.view().substr(0, 10) == "CQ DE AA00") {
      a.nbadcrc = 1;
      a.msg37.blank();
      continue;
    }
    lc77 = true;
    // Noted before delbraces is given the text. A bracket at position 1 sets this flag, and a
    // first bracket beyond position 4 sets lhash2.
    lhashlead = a.msg37(1) == '<';
    // Cleared after the last rejection, so a zero here means that the message passed all the tests
    // above.
    a.nbadcrc = 0;
    a.i3 = i3;
    a.n3 = n3;
    get_tones_from_77bits(message77, itone);
    a.nspecial = i3 == 0 && n3 == 1 ? 1 : 0;
    a.nfreetext = i3 == 0 && n3 == 0 ? 1 : 0;
    lhash2 = false;
    if (a.nspecial == 0) {
      const int lt = a.msg37.index("<");
      if (lt > 0) {
        a.lbraces = true;
        lhash2 = lt > 4;
        delbraces(a.msg37, i3);
      }
    }
    return step::decoded;
  }
  return step::failed;
}

}  // namespace zv::ft8
