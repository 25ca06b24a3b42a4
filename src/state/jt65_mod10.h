// JT65 CQ hint table `jt65_mod10`: one message "CQ call grid" per entry
// of CALL3.TXT, with its channel tones, loaded once per process.
//
//   first            true until the table has been loaded
//   nused            entries 1..nused form the table (0..35,000)
//   msg0(k)          normalised text of entry k
//   sym2(j, k)       channel tone (0..63) of symbol j of entry k, in the
//                    form of the demodulator's strongest tones; 8 bits
//                    each because the table is large
//
// Position nused + 1 is a scratch slot that the check of a soft-decision
// decode overwrites; one slot beyond a full table is kept for it.
//
// Thread rules: loaded and read only by the single thread that decodes
// JT65, without a lock.
#pragma once

#include <cstdint>

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

struct jt65_mod10_t {
  static constexpr int maxentries = 35000;

  bool first = true;
  int nused = 0;
  farray<fstr<22>, 1, maxentries + 1> msg0;
  farray2<std::int8_t, 1, 63, 1, maxentries + 1> sym2;
};

extern jt65_mod10_t jt65_mod10;

}  // namespace zv
