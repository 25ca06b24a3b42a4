/*
 * Defines the one noise reference; symspec65 must fill it before filbig whitens with it.
 */
#include "state/jt65_mod5.h"

namespace zv {
jt65_mod5_t jt65_mod5;
}
