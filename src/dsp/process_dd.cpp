// Preparation of the JT buffers: dd moved 26,000 samples later for the
// JT65 modes, optional gain compensation, and the dual-mode JT9 copy dd9.
#include <algorithm>
#include <cstring>

#include "dsp/dsp.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"

namespace zv {
namespace {

constexpr int kShift = 26000;       // samples the JT65 audio moves later
constexpr int kNdd = 624000;
constexpr int kNdd9 = 618624;
constexpr int kMoved = kNdd - kShift;  // 598,000

void shift_dd() {
  float* dd = jt65_mod6.dd.data();
  std::memmove(dd + kShift, dd, sizeof(float) * kMoved);
  std::fill(dd, dd + kShift, 0.0f);
}

}  // namespace

void process_dd(bool lagcc, int nmode, int ntxmode, int nhalfsym) {
  auto& dd = jt65_mod6.dd;
  auto& dd9 = jt9_mod1.dd9;
  const bool jt9_alone = nmode == 9 || nmode == 10;
  if (!lagcc) {
    std::copy(dd.ptr(1), dd.ptr(1) + kNdd9, dd9.ptr(1));
    if (!jt9_alone) shift_dd();
    return;
  }
  if (jt9_alone) {
    agcc(nmode, ntxmode);
    return;
  }
  shift_dd();
  agcc(nmode, ntxmode);
  if (nmode == 74) {
    std::copy(dd.ptr(kShift + 1), dd.ptr(kShift + 1) + kMoved, dd9.ptr(1));
    // 173 blocks of 3456 end at sample 597,888: the rest of the copy was
    // never received.
    if (nhalfsym == 173) std::fill(dd9.ptr(597889), dd9.ptr(598000) + 1, 0.0f);
    std::fill(dd9.ptr(kMoved + 1), dd9.ptr(kNdd9) + 1, 0.0f);
  }
}

}  // namespace zv
