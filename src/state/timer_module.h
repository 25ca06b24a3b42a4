// The process-wide timing hook that long-running decoder steps call with
// a label (at least 8 characters) and a code.  It points to null_timer
// for the whole run: timing reports are not part of the engine's output.
//
// Thread rules: read from any thread; never changed.
#pragma once

namespace zv {

using timer_fn = void (*)(const char* label, int k);

// Does nothing.
void null_timer(const char* label, int k);

struct timer_module_t {
  timer_fn timer = null_timer;
};
extern timer_module_t timer_module;

}  // namespace zv
