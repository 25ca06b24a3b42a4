// The 32-bit complex sample type of every decoder: real and imaginary
// parts as single-precision floats, in the units of the signal it holds.
#pragma once

#include <complex>

namespace zv {

using cfloat = std::complex<float>;

}  // namespace zv
