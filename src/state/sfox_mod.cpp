/*
 * Defines the one SuperFox geometry, all zeros until sfox_init runs, so that must come before any
 * use.
 */
#include "state/sfox_mod.h"

namespace zv {
sfox_mod_t sfox_mod;
}
