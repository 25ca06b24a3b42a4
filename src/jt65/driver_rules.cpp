/*
 * Decides how a decoding pass is set up and what becomes of each decode. plan_pass switches
 * hinting through hint_on, whose value carries over into passes that do not set it. The predicates
 * after it pick out repeats and out-of-window decodes, and tell which decodes to subtract or
 * record.
 */
#include "jt65/driver_rules.h"

#include <cmath>

#include "jt65/history.h"

namespace zv::jt65 {

pass_plan plan_pass(int ipass, int ncandth25, bool lhint, bool lkeephint, int nfqso,
                    const pass_plan& previous, bool& hint_on) {
  pass_plan p = previous;
  p.skip = false;
  // A busy band (18 or more strong candidates) makes the retries of
  // passes 2 and 3 costly and hints there risky.
  const auto busy = [&] {
    if (ncandth25 < 18) return;
    hint_on = false;
    p.skip = !lkeephint;
  };
  switch (ipass) {
    case 1: p.thresh0 = 2.3f; p.nfdistort = 2; break;
    case 2: p.thresh0 = 1.5f; p.nfdistort = 1; busy(); break;
    case 3:
      p.thresh0 = 1.5f; p.nfdistort = 3;
      if (lhint) hint_on = true;
      // Must follow the hint switch above, or a busy band would get its hints back. With 20 strong
      // candidates and lkeephint false, hint_on ends false and the pass is skipped.
      busy();
      break;
    case 4:
      p.thresh0 = 1.2f; p.nfdistort = 1;
      p.skip = nfqso <= 3;
      if (!p.skip) hint_on = false;
      break;
    case 5: p.thresh0 = 1.2f; p.nfdistort = 3; p.skip = nfqso <= 3; break;
    case 6: p.thresh0 = 1.2f; p.nfdistort = 2; p.skip = nfqso <= 3; break;
    case 7: p.thresh0 = 1.5f; p.nfdistort = 1; if (lhint) hint_on = true; break;
    case 8: p.thresh0 = 1.5f; p.nfdistort = 3; break;
    case 9: p.thresh0 = 1.3f; p.nfdistort = 2; break;
    default: break;
  }
  return p;
}

bool repeats_a_decode(const fstr<22>& decoded, bool hinted, float freqa1,
                      const farray<dec_record, 1, 200>& dec, int ndecoded) {
  if (ndecoded <= 0) return false;
  const bool cq = decoded.sub(1, 3) == "CQ ";
  // The fillers differ, so two calls not yet filled in cannot match.
  fstr<6> callcq = "AAAAAA", callncq = "BBBBBB";
  if (cq && hinted) splitdupecq(decoded, callcq);
  for (int i = 1; i <= ndecoded; ++i) {
    const dec_record& d = dec(i);
    if (decoded == d.msg) return true;
    if (cq && hinted && !d.freemsg) {
      splitmsgdupe(d.msg, callncq);
      if (callncq == callcq) return true;
    }
    // K1ABC W9XYZ -12 and K1ABC W9XYZ RRR share ten characters, so 8 Hz apart the later hinted one
    // is a repeat.
    if (hinted && decoded.sub(1, 10) == d.msg.sub(1, 10) && std::abs(freqa1 - d.freq) <= 10.0f)
      return true;
  }
  return false;
}

bool outside_rx_window(int nfreq, int nfqso, bool lfilter, bool lqsoonly) {
  // The edges are kept: around 1500, lfilter still passes 1550 and lqsoonly 1525.
  if (lfilter && (nfreq < nfqso - 50 || nfreq > nfqso + 50)) return true;
  return lqsoonly && (nfreq < nfqso - 25 || nfreq > nfqso + 25);
}

bool subtracts_decode(char isfalse, bool hinted, bool repeat) {
  return !(isfalse == '?' || (hinted && repeat));
}

bool enters_history(bool freemsg, bool new_interval, char isfalse) {
  return !freemsg && new_interval && isfalse != '?';
}

}  // namespace zv::jt65
