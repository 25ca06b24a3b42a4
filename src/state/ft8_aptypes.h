// A-priori pass types of the FT8 candidate decoder: the one process-wide
// instance `ft8_aptypes`.
//
// Each table is indexed (QSO progress 0..5, pass - 4): passes 5..31 use
// columns 1..27; column 28 holds 0 and is never read.  Type 0 means the
// pass runs no a-priori decoding.  The four tables:
//   naptypes       own and partner's call both standard
//   ndxnsaptypes   own call standard, partner's call not (also the table
//                  when neither call is standard)
//   nmycnsaptypes  own call not standard
//   nhaptypes      Hound mode
//
// Thread rules: built by the constructor before main runs, never written
// afterwards; any thread may read it at any time.
#pragma once

#include "support/farray.h"

namespace zv {

struct ft8_aptypes_t {
  using table = farray2<int, 0, 5, 1, 28>;
  table naptypes, ndxnsaptypes, nmycnsaptypes, nhaptypes;

  ft8_aptypes_t();
};

extern const ft8_aptypes_t ft8_aptypes;

}  // namespace zv
