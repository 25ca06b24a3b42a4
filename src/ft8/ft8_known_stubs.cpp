#include "ft8/ft8_known.h"

namespace zv {

// The known-message decoders are still to come: every one of them misses.
void ft8s(const ft8_spectra&, float, farray<int, 1, 79>&, fstr<37>&, bool& lft8s, int, bool) {
  lft8s = false;
}
void tonesd(const fstr<37>&, bool) {}
void ft8sd1(const ft8_spectra&, farray<int, 1, 79>&, const fstr<37>&, fstr<37>&, bool&, bool) {}
void ft8sd(const ft8_spectra&, float, farray<int, 1, 79>&, const fstr<37>&, fstr<37>&, bool&,
           bool) {}
void ft8mf1(const ft8_spectra&, farray<int, 1, 79>&, const fstr<37>&, fstr<37>&, bool&) {}
void ft8mfcq(const ft8_spectra&, farray<int, 1, 79>&, const fstr<37>&, fstr<37>&, bool&) {}

}  // namespace zv
