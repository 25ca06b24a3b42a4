// Shared helpers of the LDPC tests: random payloads sent as BPSK through
// Gaussian noise, LLRs positive meaning 1.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "fec/fec.h"
#include "state/ft8_mod1.h"

namespace zv::test {

inline void fill_ft8_generators() {
  ldpc174_fill_gen(ft8_mod1.gen);
  ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
}

// Strong channel values of a codeword: +-10 by its bits.
inline void strong_llr(const std::int8_t* cw, float* llr) {
  for (int i = 0; i < 174; ++i) llr[i] = cw[i] ? 10.0f : -10.0f;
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

  // A random payload m77, its codeword cw and the LLRs received for it.
  void frame(std::int8_t* m77, std::int8_t* cw, float* llr) {
    random_payload(m77);
    encode174_91(m77, cw);
    send(cw, llr);
  }

  // The same without noise: strong LLRs of +-10 by the codeword's bits.
  void clean_frame(std::int8_t* m77, std::int8_t* cw, float* llr) {
    random_payload(m77);
    encode174_91(m77, cw);
    strong_llr(cw, llr);
  }
};

inline bool same_bits(const std::int8_t* a, const std::int8_t* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The results of one ordered-statistics decode, FT8 or FT4 copy.
struct osd_result {
  std::int8_t m77[77];
  std::int8_t cw[174];
  int nhardmin = 0;
  float dmin = 0.0f;
};

inline osd_result run_osd(bool ft4, const float* llr, const std::int8_t* apmask, int ndeep) {
  osd_result r;
  if (ft4) {
    osd4_174_91(llr, apmask, ndeep, r.m77, r.cw, r.nhardmin, r.dmin);
  } else {
    osd174_91(llr, apmask, ndeep, r.m77, r.cw, r.nhardmin, r.dmin);
  }
  return r;
}

}  // namespace zv::test
