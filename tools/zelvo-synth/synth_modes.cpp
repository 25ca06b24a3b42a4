/*
 * Gathers the entries defined in the mode files into the one table that main searches by name and
 * lists in its usage text.
 */
#include "synth_modes.h"

namespace zv::synth {

// Defined in mode_<name>.cpp.
extern const mode mode_ft8;
extern const mode mode_jt65;
extern const mode mode_jt9;
extern const mode mode_jt10;
extern const mode mode_superfox;
extern const mode mode_ft4;
extern const mode mode_jt65jt9;

const std::vector<mode>& synth_modes() {
  static const std::vector<mode> modes = {
      mode_ft8,
      mode_jt65,
      mode_jt9,
      mode_jt10,
      mode_superfox,
      mode_ft4,
      mode_jt65jt9,
  };
  return modes;
}

}  // namespace zv::synth
