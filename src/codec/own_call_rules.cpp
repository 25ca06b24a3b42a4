// Own-call display rules of the unpacker: where a hash is the own call's
// (or the partner's) the unpacker shows that call in angle brackets, even
// before the hash tables know it.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "state/ft8_mod1.h"

namespace zv::c77 {

// Replaces a hashed call by the own call or the partner's when the received hash equals one stored
// in packjt77. Each rule changes its call argument only on a match and otherwise leaves what the
// caller put there. The two rules for hashed calls ask for more than an equal 12-bit hash, because
// different calls can share one; they also look at the other call, the report or the transmit
// state.
void own_rule_first_call(int n28, fstr<13>& call_1, bool& decoded) {
  const packjt77_t& t = packjt77;
  if (t.mycall13_set == 1 && n28 - NTOKENS == t.hashmy22) {
    call_1 = bracketed(t.mycall13.view());
    decoded = true;
  }
}

void own_rule_dxped(int n10, int nrx, fstr<13>& call_3) {
  const packjt77_t& t = packjt77;
  if (nrx == 1) {
    // While a partner is set, only that call can match; the previous partner is considered only
    // when none is set.
    if (t.dxcall13_set == 1) {
      if (n10 == t.hashdx10) call_3 = bracketed(t.dxcall13.view());
    } else if (n10 == t.hashdx10 && !t.dxcall13_0.is_blank()) {
      // The partner of the contact just ended.
      call_3 = bracketed(t.dxcall13_0.view());
    }
  } else if (nrx == 0) {
    if (t.mycall13_set == 1 && n10 == t.hashmy10) call_3 = bracketed(t.mycall13.view());
  }
}

void own_rule_euvhf(int n12, int n22, int nrx, fstr<13>& call_1, fstr<13>& call_2) {
  const packjt77_t& t = packjt77;
  if (n12 == t.hashmy12) call_1 = bracketed(t.mycall13.view());
  if (nrx == 0) {
    if (n22 == t.hashmy22) call_2 = bracketed(t.mycall13.view());
  } else if (call_2 == "<...>" && n22 == t.hashmy22) {
    // For a nonzero nrx the own call only fills in a hash that is still unresolved, so a call
    // already found is kept.
    call_2 = bracketed(t.mycall13.view());
  }
}

void own_rule_hashed_first(int n12, int nrpt, fstr<13>& call_1, const fstr<13>& call_2) {
  const packjt77_t& t = packjt77;
  if (t.mycall13_set != 1 || n12 != t.hashmy12) return;
  const fstr<13> own = bracketed(t.mycall13.view());
  // With a report present, the other call must be one of the five that parse_actcall delivers.
  if (nrpt > 0) {
    farray<fstr<13>, 1, 5> act;
    parse_actcall(act);
    for (int k = 1; k <= 5; ++k)
      if (call_2 == act(k)) {
        call_1 = own;
        break;
      }
  } else if (ft8_mod1.ltxtimer) {
    if (t.dxcall13_set == 1 && call_2 == t.dxcall13) {
      call_1 = own;
    } else if (call_1.index("<...>") > 0 && (!ft8_mod1.lmycallstd || ft8_mod1.nlasttx > 3)) {
      call_1 = own;
    }
  }
  // This runs after either branch, but replaces only the placeholder, never a call already
  // resolved.
  if (ft8_mod1.ldiskdata && call_1.index("<...>") > 0) call_1 = own;
}

void own_rule_hashed_second(int n12, int nrx, int nrpt, const fstr<13>& call_1,
                            fstr<13>& call_2) {
  const packjt77_t& t = packjt77;
  if (t.mycall13_set != 1) return;
  if (nrx == 0) {
    if (n12 == t.hashmy12) call_2 = bracketed(t.mycall13.view());
  } else if (nrx == 1) {
    if (!(call_1 == t.mycall13) || ft8_mod1.lmycallstd || nrpt <= 0) return;
    farray<fstr<13>, 1, 5> act;
    parse_actcall(act);
    for (int k = 1; k <= 5; ++k) {
      // An entry shorter than three characters ends the list, so later entries are not tried.
      if (act(k).len_trim() < 3) break;
      if (ihashcall(act(k).view(), 12) == n12) {
        call_2 = bracketed(act(k).view());
        break;
      }
    }
  }
}

}  // namespace zv::c77
