/*
 * Defines the one store that carries symbol powers from demodulation to codeword scoring.
 */
#include "state/jt65_mod2.h"

namespace zv {
jt65_mod2_t jt65_mod2;
}
