// The process-wide uniform generator (splitmix64: small state, good
// equidistribution, and any 64-bit seed is a valid starting point).
#include "dsp/dsp.h"

namespace zv {

ran_uniform_t ran_uniform;

void ran_uniform_t::seed(std::uint64_t s) { state = s; }

void ran_uniform_t::fill(float* u, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) u[i] = next();
}

float ran_uniform_t::next() {
  state += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  // The top 24 bits give every float multiple of 2^-24 in [0, 1).
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

}  // namespace zv
