#include "ft8/ft8_dsp.h"

namespace zv {

// Still to come: a zero score.
void sync8d(const ft8_baseband&, int, const farray<cfloat, 1, 32>&, int, float& syncd, int, bool,
            int, bool, bool, bool) {
  syncd = 0.0f;
}

}  // namespace zv
