// Four floats in one vector register, for the polar decoder's inner loops
// (GCC/Clang vector extensions; no instruction set beyond the baseline).
// Loads and stores go through memcpy, so any float pointer will do.
#pragma once

#include <cstring>

namespace zv::simd4 {

typedef float v4 __attribute__((vector_size(16)));
typedef int i4 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline v4 load(const float* p) {
  v4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

[[gnu::always_inline]] inline void store(float* p, v4 v) { std::memcpy(p, &v, sizeof v); }

// The four values reordered: lane i of the result is lane Li of a.
template <int L0, int L1, int L2, int L3>
[[gnu::always_inline]] inline v4 shuffle(v4 a) {
#if defined(__clang__)
  return __builtin_shufflevector(a, a, L0, L1, L2, L3);
#else
  return __builtin_shuffle(a, i4{L0, L1, L2, L3});
#endif
}

}  // namespace zv::simd4
