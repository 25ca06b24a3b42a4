#include "ft8/ft8_dsp.h"

namespace zv {

// Still to come: an empty baseband.
void ft8_downsample(int& newdat, float, int, ft8_baseband& cd0, ft8_baseband&, ft8_baseband&, bool,
                    bool&, int& nsub, const farray<float, 1, 200>&, int, bool&, bool, float, float) {
  cd0.fill(cfloat(0.0f, 0.0f));
  newdat = 0;
  nsub = 0;
}

void ft8_remove_tone(cfloat*, int, float, float, int, bool&, bool, float) {}
void ft8_remove_tonetd(float, float) {}

}  // namespace zv
