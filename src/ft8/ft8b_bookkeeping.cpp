// After acceptance: the duplicate test, the contact state shared by the
// sections, the section's own lists, the late rejections, and the
// subtraction of the decoded signal from the period's audio.
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "codec/packjt77.h"
#include "dsp/dsp.h"
#include "ft8/ft8_waveform.h"
#include "ft8/ft8_report.h"
#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"
#include "validate/validate.h"

namespace zv::ft8 {

namespace {

// A prefix that ends in a blank matches a whole word only, so callers pass "CQ " or a call plus "
// ".
bool starts_with(const fstr<37>& s, std::string_view p) {
  return p.size() <= 37 && s.view().substr(0, p.size()) == p;
}

// First two words of msg, blank-padded.
fstr<37> first_pair(const fstr<37>& msg) {
  const std::string s = msg.str();
  const auto p1 = s.find(' ');
  if (p1 == std::string::npos) return msg;
  const auto p2 = s.find(' ', p1 + 1);
  return fstr<37>(s.substr(0, p2 == std::string::npos ? s.size() : p2));
}

}  // namespace

// The order matters: each rejection returns before subtract_signal, so a refused decode leaves the
// audio untouched, though contact notes made higher up stay. Blanking the text comes last because
// msg is a reference to a.msg37, which every step reads.
void ft8b_call::bookkeeping() {
  auto& m = ft8_mod1;
  fstr<37>& msg = a.msg37;
  const std::string myt(m.mycall.trimmed()), hist(m.hiscall.trimmed());
  const std::string root = std::string(m.msgroot.trimmed()) + " ";

  const bool ldupe = decoded_nearby(msg, a.f1);

  const bool at_rx = std::fabs(a.f1 - static_cast<float>(a.nfqso)) < 2.0f;
  const bool to_me_from_him = m.msgroot.len_trim() > 0 && starts_with(msg, root);
  if (!ldupe && at_rx && (a.i3 == 1 || a.lft8s)) {
    if (to_me_from_him) {
      section_note_partner_message(m.hiscall, msg, a.xdt - 0.5f);
      section_set_lqsomsgdcd();
    } else if (!a.lft8s && m.mycalllen1 > 2 && !starts_with(msg, myt + " ") &&
               !hist.empty() && msg.index(" " + hist + " ") > 0) {
      a.lhisbusy = true;
    }
  }
  // Unlike the block above, this also runs for duplicates and for signals away from nfqso.
  if (m.hiscall.len_trim() > 3 && section_lqsomsgdcd() == 0 && to_me_from_him)
    section_set_lqsomsgdcd();

  const int L = m.hiscall.len_trim();
  if (!a.lhintoff && !ldupe && at_rx && m.nlasttx >= 1 && m.nlasttx <= 5 &&
      starts_with(msg, "CQ ") && L > 2 && L + 7 <= 37) {
    // Covers the partner's call right after "CQ " or after a two-letter modifier: with W9XYZ, L is
    // 5, and columns 4-9 of "CQ W9XYZ EN37" or 7-12 of "CQ DX W9XYZ EN37" equal "W9XYZ ". The
    // trailing blank stops a match on a longer call.
    const std::string want = hist + " ";
    if (msg.sub(4, L + 4) == want || msg.sub(7, L + 7) == want) a.lhisbusy = true;
  }

  if (m.mycalllen1 > 2 && !ldupe && starts_with(msg, myt + " "))
    note_message_to_me(a.nthr, msg, a.xdt - 0.5f, a.f1);

  const fstr<37> pair = first_pair(msg);
  // A known-message hit (lsd) is dropped when its first two words were already stored by an
  // ordinary decode; the block below does that storing and stops at the list's 180 entries.
  if (a.nmsgsrcvd > 0 && a.lsd) {
    for (int i = 1; i <= std::min(a.nmsgsrcvd, 180); ++i) {
      if (a.msgsrcvd(i) == pair) {
        reject();
        return;
      }
    }
  }
  if (!ldupe && a.i3 == 1 && !a.lft8s && !a.lsd && !starts_with(msg, "CQ ") &&
      a.nmsgsrcvd >= 0 && a.nmsgsrcvd <= 179) {
    a.nmsgsrcvd += 1;
    a.msgsrcvd(a.nmsgsrcvd) = pair;
  }

  // Rover CQ with a grid.
  const std::string s = msg.str();
  const auto b1 = s.find(' '), b2 = b1 == std::string::npos ? b1 : s.find(' ', b1 + 1);
  if ((a.i3 == 1 && starts_with(msg, "CQ ")) || (a.i3 == 4 && a.n3 == 0)) {
    // p1 and p2 are one-based columns of the first two blanks, 0 if absent. "CQ WA1ABC/R FN42"
    // gives p1 = 3 and p2 = 12, so columns 10-11 are "/R", columns 4-9 the bare call, and w3
    // starts at zero-based offset 12.
    const int p1 = b1 == std::string::npos ? 0 : static_cast<int>(b1) + 1;
    const int p2 = b2 == std::string::npos ? 0 : static_cast<int>(b2) + 1;
    if (msg.index("/R ") > 9 && p2 > 11 && msg.sub(p2 - 2, p2 - 1) == "/R") {
      const auto b3 = s.find(' ', static_cast<std::size_t>(p2));
      const std::string w3 = s.substr(static_cast<std::size_t>(p2),
                                      (b3 == std::string::npos ? s.size() : b3) - static_cast<std::size_t>(p2));
      if (w3.size() == 4) {
        if (a.i3 == 4) {
          reject();
          return;
        }
        bool lchk = false, lgvalid = false, lwrong = false;
        chkgrid(fstr<12>(msg.sub(p1 + 1, p2 - 3)), fstr<12>(w3), lchk, lgvalid, lwrong, 1);
        if (lwrong || !lgvalid) {
          reject();
          return;
        }
      }
    }
  }

  // An unresolved hash in front of a two-letter word is rarely real.
  if (a.iaptype == 2) {
    const int k = msg.index("<...>");
    // The hash fills columns k to k+4 and a blank follows, so k+6 and k+7 are the next word's
    // first two characters; codes above 64 exclude digits, signs and blanks.
    if (k >= 5 && k <= 12 && k + 7 <= 37 && msg(k + 6) > 64 && msg(k + 7) > 64) {
      reject();
      return;
    }
  }

  if (a.i3 == 4) {
    const int mm = msg.index("/MM ");
    const int p1 = b1 == std::string::npos ? 0 : static_cast<int>(b1) + 1;
    if (mm > 3) {
      // ih1 == 1 puts the call first in the message, otherwise it is the second word: "CQ
      // W1ABC/MM" has mm = 9 and stores columns 4-8.
      section_store_mmbasecall(fstr<12>(ih1 == 1 ? msg.sub(1, mm - 1) : msg.sub(p1 + 1, mm - 1)));
    } else {
      const auto b3 = b2;
      fstr<12> call;
      if (ih1 == 1)
        call = s.substr(0, b1);
      else if (b1 != std::string::npos)
        call = s.substr(b1 + 1, (b3 == std::string::npos ? s.size() : b3) - b1 - 1);
      if (!call.is_blank()) section_store_nonstdc(call);
    }
  }

  // Message-form flags of a compound partner call (Hound mode).
  if (m.lhound && a.nsecond == 0 && !section_lmshv() && !section_lpelmix() && m.hiscall.len_trim() > 4 &&
      m.hiscall.index("/") > 1) {
    bool set_lmshv = false, set_pelmix = false;
    if (packjt77.lcommonft8b) {
      set_lmshv = true;
    } else if (a.i3 == 4 && lc77) {
      set_lmshv = msg.index(hist) > 4 && c77(74) == '0' && ih1 == 0 && c77(72) == '1' &&
                 c77(73) == '0';
    } else if (a.i3 == 1 && lc77 && msg.index(m.hisbcall.trimmed()) > 4) {
      long n = 0;
      // Reads 28 bits, highest first. Values below 2063592 set neither flag, the next 2^22 can set
      // lmshv, and those from 6257896 up can set lpelmix.
      for (int k = 30; k <= 57; ++k) n = 2 * n + (c77(k) == '1' ? 1 : 0);
      if (n >= 2063592) {
        n -= 2063592;
        if (n < (1L << 22))
          set_lmshv = msg.index(hist) > 4;
        else
          set_pelmix = msg.index(" " + std::string(m.hisbcall.trimmed()) + " ") > 4;
      }
    }
    if (set_lmshv) section_set_lmshv();
    if (set_pelmix) section_set_lpelmix();
  }

  if (a.lsubtract != 0) subtract_signal(ldupe);

  // The signal has already been subtracted here, so hiding the text does not keep it in the audio.
  if (a.lhidehash && msg.index("<...>") > 6) {
    a.msg37.blank();
    a.msg37_2.blank();
    a.nbadcrc = 1;
  }
}

void ft8b_call::subtract_signal(bool ldupe) {
  farray<cfloat, 1, 2528> csig0;
  gen_ft8cwave(std::as_const(itone).span(), 79, 32, 0.0f, csig0.span(), 2528);
  // With the lag of -1 to 1 the reads run from -799 - 1 = -800 up to 1472 + 2496 + 31 + 1 = 4000,
  // exactly the bounds of cd0.
  const int ib = std::clamp(ibest, kFirstStart, kLastStart);
  float P[3];
  for (int L = -1; L <= 1; ++L) {
    float p = 0.0f;
    for (int j = 1; j <= 79; ++j) {
      cfloat z(0.0f, 0.0f);
      for (int k = 1; k <= 32; ++k)
        z += std::conj(csig0(32 * (j - 1) + k)) * w.cd0(ib + 32 * (j - 1) + k - 1 + L);
      // Adding power per symbol ignores phase drift from one symbol to the next.
      p += std::norm(z);
    }
    P[L + 1] = std::pow(p, 0.4f);
  }
  // The second difference is zero when the three values lie on a line, which has no peak; dx then
  // stays 0.
  const float den = P[0] - 2.0f * P[1] + P[2];
  float dx = 0.0f;
  if (den != 0.0f) peakup(P[0], P[1], P[2], dx);
  if (!std::isfinite(dx)) dx = 0.0f;
  dx = std::clamp(dx, -4.0f, 4.0f);
  // One baseband sample lasts 5 ms, so the clamp limits the shift to 20 ms either way.
  const float dtsub = a.xdt + 0.005f * dx;
  subtractft8(itone, a.f1, dtsub, xsnr2, ldupe);
  a.ldd8changed = true;
  if (a.nfreqsub >= 0 && a.nfreqsub <= 199) {
    a.nfreqsub += 1;
    a.freqsub(a.nfreqsub) = a.f1;
  }
}

}  // namespace zv::ft8
