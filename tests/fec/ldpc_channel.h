// Shared helpers of the LDPC tests: random payloads sent as BPSK through
// Gaussian noise, LLRs positive meaning 1.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "fec/fec.h"
#include "ft8/ft8_mod1.h"

namespace zv::test {

inline void fill_ft8_generators() {
  ldpc174_fill_gen(ft8_mod1.gen);
  ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
}

struct bpsk_channel {
  std::mt19937 rng;
  float sigma;

  // ebno_db: energy per information bit over noise density.
  bpsk_channel(unsigned seed, float ebno_db)
      : rng(seed),
        sigma(std::sqrt(1.0f / (2.0f * (91.0f / 174.0f) * std::pow(10.0f, ebno_db / 10.0f)))) {}

  void random_payload(std::int8_t* m77) {
    for (int i = 0; i < 77; ++i) m77[i] = static_cast<std::int8_t>(rng() & 1u);
  }

  void send(const std::int8_t* cw, float* llr) {
    std::normal_distribution<float> noise(0.0f, sigma);
    for (int i = 0; i < 174; ++i) {
      const float y = (cw[i] ? 1.0f : -1.0f) + noise(rng);
      llr[i] = 2.0f * y / (sigma * sigma);
    }
  }
};

inline bool same_bits(const std::int8_t* a, const std::int8_t* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace zv::test
