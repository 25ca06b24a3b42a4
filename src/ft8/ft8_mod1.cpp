#include "ft8/ft8_mod1.h"

namespace zv {

ft8_mod1_t::ft8_mod1_t() {
  // Slice limits of msgincall per section: 0, 30, 45, 55, ..., 85, then
  // steps of 5 up to 175.
  static constexpr int head[7] = {0, 30, 45, 55, 65, 75, 85};
  for (int k = 0; k <= 6; ++k) maskincallthr(k) = head[k];
  for (int k = 7; k <= ft8::kNsections; ++k) maskincallthr(k) = 90 + 5 * (k - 7);
  nfspecial.fill(-4);
  n10special.fill(-4);
  nispecial.fill(-4);
}

ft8_mod1_t ft8_mod1;

}  // namespace zv
