/*
 * Defines the one decode history; its records start with ninterval -1, so nothing is expected at
 * first.
 */
#include "state/jt65_mod8.h"

namespace zv {
jt65_mod8_t jt65_mod8;
}
