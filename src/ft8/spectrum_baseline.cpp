#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"

namespace zv {

namespace ft8 {
void confine_band(int&, int&) {}
void baseline(farray<float, 1, 1920>&, int, int, farray<float, 1, 1920>& sbase) { sbase.fill(0.0f); }
void nuttal_window(float*, int) {}
}  // namespace ft8

// Baseline still to come: a flat spectrum.
void get_spectrum_baseline(int, int, farray<float, 1, 1920>& sbase) { sbase.fill(0.0f); }

}  // namespace zv
