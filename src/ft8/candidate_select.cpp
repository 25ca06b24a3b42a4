#include "ft8/ft8_dsp.h"

namespace zv {

// Still to come: no candidates.
void sync8_select(const sync8_maps&, int, int, float, int, ft8_candidates&, int& ncand, bool, bool,
                  int, bool, int, int) {
  ncand = 0;
}

}  // namespace zv
