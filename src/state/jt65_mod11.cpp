/*
 * Defines the one candidate store; each dtchk entry starts unused, with flag 0 and dt -10 s.
 */
#include "state/jt65_mod11.h"

namespace zv {
jt65_mod11_t jt65_mod11;
}
