// Checks a request's parameter record where it enters the engine.
//
// The decoders index buffers and tables, size loops and split the band
// with record fields; a field outside the range they work in is clamped
// into it here.  Each change writes one line on standard error naming the
// field and its value.  Records inside the ranges are left untouched.
// A mode other than 4, 8, 9, 10, 65 and 74 is named on standard error but
// not refused: it takes the ranges of the one-minute modes and goes
// through the request as usual, decoding nothing.
//
// Main thread only.
#pragma once

#include "host/params.h"

namespace zv {

// Closed range of a field.
struct field_range {
  int lo, hi;
};

// The range of each checked field for the record's mode.  nfb reaches
// 6000 Hz, the top of the band measurements' bins; its lower end depends
// on nfa: the band must hold three 23.4-Hz bins of the noise measurement.
// nfqso is not checked here.
field_range nfa_range();
field_range nfb_range(int nfa);
field_range nsnrblock_range(int nmode);
field_range nhalfsym_range(int nmode);
field_range nsamp8_range(int nmode);

// True for the modes the engine decodes: 4, 8, 9, 10, 65 and 74.
bool decoded_mode(int nmode);

// Clamps the checked fields of p into their ranges.
void check_request(params_t& p);

}  // namespace zv
