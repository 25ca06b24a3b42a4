// Integer conversions and modular arithmetic with the semantics the
// decoders are written in.
//
// nint(x)       nearest integer, halves away from zero, computed in the
//               precision of x (float stays float).
// modulo(a, p)  result with the sign of p (floor division); a % p in C++
//               keeps the sign of a instead.
// Thread rules: pure functions.
#pragma once

#include <cmath>

namespace zv {

inline int nint(float x) { return static_cast<int>(std::lroundf(x)); }
inline int nint(double x) { return static_cast<int>(std::lround(x)); }
inline long long nint8(double x) { return std::llround(x); }

inline int modulo(int a, int p) {
  int r = a % p;
  return (r != 0 && ((r < 0) != (p < 0))) ? r + p : r;
}
inline long long modulo(long long a, long long p) {
  long long r = a % p;
  return (r != 0 && ((r < 0) != (p < 0))) ? r + p : r;
}
inline float modulo(float a, float p) {
  float r = std::fmod(a, p);
  return (r != 0.0f && ((r < 0.0f) != (p < 0.0f))) ? r + p : r;
}

}  // namespace zv
