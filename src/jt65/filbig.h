// The JT65 whole-period filter: a filtered complex baseband of dd around
// a candidate frequency, from one transform of the whole period.
//
// Thread rules: the JT65 section (or the main thread) only; its FFTW
// planner and destroy calls run inside the critical section "fftw".
#pragma once

#include "support/cfloat.h"

namespace zv {

// fcenter [Hz]: candidate frequency.  A negative fcenter only destroys the
// five transform plans (the exit call; the other arguments are not read
// and may be null).  lnewaudio: dd changed since the last whole-period
// transform.  Out: c4a(1..77175) at 1378.125 samples/s and its count
// nc4a, sqref, cslow(1..9646) at 172.265625 samples/s and its count ncslow.
void filbig(float fcenter, bool lnewaudio, cfloat* c4a, int& nc4a, float& sqref, cfloat* cslow,
            int& ncslow);

}  // namespace zv
