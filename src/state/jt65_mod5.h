// JT65 reference spectrum `jt65_mod5`: the noise power per 1.46484375-Hz
// bin (i = 1..3413) of the latest pass's spectrogram, scaled by 4.  Always
// a power level, whatever spectrum variant the pass searches, so that
// whitening by its square root cancels the audio level; divided by a
// constant per variant that puts it on the scale of the variant's own
// reference at the calibration level (noise rms 100).  Written by
// symspec65 at every pass; read by filbig to whiten the whole-period
// transform (which also writes 0.0001 into bins at or below zero).
//
// Thread rules: the JT65 decoding thread only, no lock.
#pragma once

#include "support/farray.h"

namespace zv {

struct jt65_mod5_t {
  farray<float, 1, 3413> ref;
};

extern jt65_mod5_t jt65_mod5;

}  // namespace zv
