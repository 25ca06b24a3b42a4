/*
 * Defines the FT4 shared state in static storage, alive until exit.
 */
#include "state/ft4_mod1.h"

namespace zv {
ft4_mod1_t ft4_mod1;
}
