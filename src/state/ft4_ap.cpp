/*
 * Defines the single FT4 a-priori table object, with first still true.
 */
#include "state/ft4_ap.h"

namespace zv {
ft4_ap_t ft4_ap;
}
