/*
 * Prints the failing index with its inclusive bounds, then aborts without returning.
 */
#include "support/bounds.h"

#include <cstdio>
#include <cstdlib>

namespace zv {
void bounds_failure(const char* what, long index, long lo, long hi) {
  std::fprintf(stderr, "index %ld outside %s bounds %ld..%ld\n", index, what, lo, hi);
  std::abort();
}
}  // namespace zv
