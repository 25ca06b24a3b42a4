/*
 * Lays three sync blocks into the 79-tone frame, then fills the gaps with data tones.
 */
#include "dsp/ft8_tones.h"

#include "state/ft8_mod1.h"

namespace zv {

void ft8_tones_from_codeword(const std::int8_t* cw, int* itone) {
  for (int i = 0; i <= 6; ++i) {
    itone[i] = ft8::icos7[i];
    itone[36 + i] = ft8::icos7[i];
    itone[72 + i] = ft8::icos7[i];
  }
  for (int d = 1; d <= 58; ++d) {
    const int v = 4 * cw[3 * d - 3] + 2 * cw[3 * d - 2] + cw[3 * d - 1];
    // d = 30 gives itone[43], just past the middle sync block.
    itone[(d <= 29 ? 7 + d : 14 + d) - 1] = ft8::graymap[v];
  }
}

}  // namespace zv
