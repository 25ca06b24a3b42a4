/*
 * Defines the one hint table, which starts empty: first true, nused 0.
 */
#include "state/jt65_mod10.h"

namespace zv {
jt65_mod10_t jt65_mod10;
}
