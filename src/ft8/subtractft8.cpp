#include "ft8/ft8_dsp.h"

namespace zv {

// Still to come: nothing is subtracted.
void subtractft8(const farray<int, 1, 79>&, float, float, float, bool) {}

}  // namespace zv
