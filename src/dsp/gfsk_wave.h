// Continuous-phase GFSK synthesis shared by the FT8 front end and the
// SuperFox FT8 removal pass: phase increments from a Gaussian frequency
// pulse, phase to complex samples through a 65536-step table, and the
// raised-cosine ramps at both ends of the frame.
//
// Units: tones are integers (tone k lies k tone spacings above f0); a
// frame is nsym symbols of nsps samples.  Arrays are passed as a pointer
// to their first element.
// Thread rules: no state; any thread on the caller's own arrays.
#pragma once

#include <cstdint>

#include "support/cfloat.h"

namespace zv {

// dphi[0 .. (nsym+2)*nsps-1] = the phase increment of every sample of the
// frame and of one dummy symbol at each end: each symbol's pulse
// pulse[0 .. 3*nsps-1] (spanning its slot and the two beside it) scaled
// by peak * tone, the first and last tone held over the dummy symbols,
// plus the carrier increment.  dphi is overwritten.
void gfsk_dphi(const float* pulse, const int* itone, int nsym, int nsps, float peak,
               float carrier, float* dphi);

// Accumulates the phase from 0 over dphi[0 .. n-1] + carrier (taken
// modulo twopi): out[k] = ctab(phase before step k), the table index being
// the phase times 65536/twopi, truncated (a negative index wraps once).
// A carrier of 0 uses dphi as it is; otherwise each step adds the sum
// dphi[k] + carrier, exactly as if gfsk_dphi had been given the carrier.
void gfsk_phase_to_cwave(const float* dphi, int n, const cfloat* ctab, float twopi, cfloat* out,
                         float carrier = 0.0f);

// The same with real samples sin(phase).
void gfsk_phase_to_wave(const float* dphi, int n, float twopi, float* out);

// Ramps of nint(nsps/8) samples: the first rises from 0, the last of the
// nsym*nsps-sample frame falls.  Only samples 1..nvalid (1-based) change.
void gfsk_ramps(cfloat* cwave, float* wave, int nsym, int nsps, float twopi, int nvalid);

}  // namespace zv
