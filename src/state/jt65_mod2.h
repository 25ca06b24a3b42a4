// JT65 candidate symbol store `jt65_mod2`: the symbol spectra and the
// codeword of the JT65 candidate being decoded.
//
//   s3(t, j)        power of tone t-1 (t = 1..64) in data symbol j (1..63),
//                   transmission order; read by demod64a.
//   s3a(t, j)       copy of s3 once birdie removal has converged; read by
//                   getpp to score candidate codewords.
//   correct(1..63)  codeword from ftrsd2 (codec order), later the channel
//                   tones of the decoded message.
//   correct_hint    channel tones (0..63, transmission order) of the
//                   message a hint decoder accepted.
//
// Thread rules: one process-wide set, used only by the thread that
// decodes JT65, one candidate at a time, without a lock.
#pragma once

#include "support/farray.h"

namespace zv {

struct jt65_mod2_t {
  farray2<float, 1, 64, 1, 63> s3;
  farray2<float, 1, 64, 1, 63> s3a;
  farray<int, 1, 63> correct;
  farray<int, 1, 63> correct_hint;
};

extern jt65_mod2_t jt65_mod2;

}  // namespace zv
