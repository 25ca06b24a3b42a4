// Index checking for the support arrays and texts.
//
// Checks are compiled in with ZV_CHECK_BOUNDS (Debug builds, the
// sanitizer builds, or -DZV_BOUNDS=ON); a failed check prints the index
// and the bounds on standard error and aborts, so that a fault is caught
// where it happens instead of corrupting a neighbouring table.
#pragma once

namespace zv {
[[noreturn]] void bounds_failure(const char* what, long index, long lo, long hi);
}

#if defined(ZV_CHECK_BOUNDS)
#define ZV_CHECK_INDEX(what, i, lo, hi)                                      \
  do {                                                                       \
    if ((i) < (lo) || (i) > (hi)) ::zv::bounds_failure((what), (i), (lo), (hi)); \
  } while (0)
#else
#define ZV_CHECK_INDEX(what, i, lo, hi) ((void)0)
#endif
