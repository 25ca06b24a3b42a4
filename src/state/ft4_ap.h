// FT4 a-priori tables: the one process-wide instance `ft4_ap`.
//
// Built by the FT4 decoder on its first call (mcq, naptypes, nappasses);
// apbits is rebuilt whenever the own or the partner's call changes, for
// the calls saved in mycall0 and hiscall0.
// Values: mcq and apbits hold code bits as -1/+1; apbits(1) = 99 when no
// codeword of the own call exists, apbits(30) = 99 when the partner's
// call is not available; both are set by the first-call set-up, so a
// process that never had an own call has no own-call bits.
// Thread rules: main thread only (the FT4 decoder), no lock.
#pragma once

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

struct ft4_ap_t {
  bool first = true;                  // tables not yet built
  farray<int, 1, 29> mcq{};           // scrambled CQ call field
  farray2<int, 0, 5, 1, 4> naptypes{};  // a-priori type of pass k for QSO progress q
  farray<int, 0, 5> nappasses{};      // a-priori passes for QSO progress q
  farray<int, 1, 174> apbits{};       // codeword of "MYCALL HISCALL RR73"
  fstr<12> mycall0, hiscall0;         // calls apbits was built for
};

extern ft4_ap_t ft4_ap;

}  // namespace zv
