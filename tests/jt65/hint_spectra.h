// A JT65 candidate built for the hint decoder tests: the spectra
// jt65_mod2.s3 hold exponential noise of mean 1 in every tone and, when
// tones are given, the signal power added on the sent tone of each
// symbol; mrsym and mr2sym are the demodulator's strongest and
// second-strongest tones, as the hint decoders receive them.
#pragma once

#include <cstdio>
#include <random>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "state/jt65_mod2.h"
#include "support/fstr.h"

namespace zv::test {

struct hint_candidate {
  int mrsym[63];
  int mr2sym[63];
};

// Channel tones of a message as the transmitter sends them.
inline void sent_tones(const char* message, int* tones) {
  int dgen[12];
  int itype = 0;
  packmsg(fstr<22>(message), dgen, itype);
  rs_encode(dgen, tones);
  interleave63(tones, 1);
  graycode(tones, 63, 1, tones);
}

// tones: 63 channel tones, or null for noise alone.
inline hint_candidate make_candidate(const int* tones, float signal, unsigned seed) {
  std::mt19937 rng(seed);
  std::exponential_distribution<float> noise(1.0f);
  for (int j = 1; j <= 63; ++j)
    for (int t = 1; t <= 64; ++t) jt65_mod2.s3(t, j) = noise(rng);
  if (tones != nullptr)
    for (int j = 1; j <= 63; ++j) jt65_mod2.s3(tones[j - 1] + 1, j) += signal;
  hint_candidate c;
  int prob[63], prob2[63];
  demod64a(c.mrsym, prob, c.mr2sym, prob2);
  return c;
}

inline hint_candidate make_candidate(const char* message, float signal, unsigned seed) {
  int tones[63];
  sent_tones(message, tones);
  return make_candidate(tones, signal, seed);
}

}  // namespace zv::test
