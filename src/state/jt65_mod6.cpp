/*
 * Defines the one JT audio buffer; nnmode has no initialiser, but static storage starts it at 0.
 */
#include "state/jt65_mod6.h"

namespace zv {
jt65_mod6_t jt65_mod6;
}
