/*
 * Supplies the timing hook and its do-nothing default.
 */
#include "state/timer_module.h"

namespace zv {

void null_timer(const char*, int) {}

// gen_ft8wave_w calls this pointer without a check, so it must never be null.
timer_module_t timer_module;

}  // namespace zv
