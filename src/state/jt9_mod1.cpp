/*
 * Defines the JT9 audio buffer, 5376 samples shorter than dd in jt65_mod6, so copies must stop at
 * 618624.
 */
#include "state/jt9_mod1.h"

namespace zv {
jt9_mod1_t jt9_mod1;
}
