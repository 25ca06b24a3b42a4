#include "ft8/ft8.h"

namespace zv {

// Baseline still to come: a flat spectrum.
void get_spectrum_baseline(int, int, farray<float, 1, 1920>& sbase) { sbase.fill(0.0f); }

}  // namespace zv
