// Fixed-column number fields for the status and decoded lines.
//
// fmt_i(v, w)      integer right-aligned in w columns          (Iw)
// fmt_i(v, w, m)   the same with at least m digits, zero-filled (Iw.m)
// fmt_f(v, w, d)   real with d decimals right-aligned in w columns (Fw.d)
//
// A value that does not fit its field gives w asterisks.  Reals are
// rounded to nearest from their exact binary value; a negative value
// that rounds to zero keeps its sign ("-0.0").  When a real does not fit
// only because of the leading "0" before the point, that zero is left
// out (".50" in F3.2), as fixed-column output conventionally does.
#pragma once

#include <string>

namespace zv {
std::string fmt_i(long long v, int w);
std::string fmt_i(long long v, int w, int m);
std::string fmt_f(double v, int w, int d);
}  // namespace zv
