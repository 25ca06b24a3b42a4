// Power metric of a candidate JT65 codeword against the saved spectra.
//
// cword(1..63): codeword symbols 0..63 in the Reed-Solomon codec's order
// (the reverse of the channel order), not changed.  ppsum receives the sum
// over the 63 data symbols of jt65_mod2.s3a(tone + 1, j), the tone being
// what the interleaved, Gray-coded codeword sends in symbol j: the larger,
// the more of the received power lies on the codeword's tones.
//
// Thread rules: reads jt65_mod2.s3a; the JT65 thread only.
#pragma once

namespace zv {

void getpp(const int* cword, float& ppsum);

}  // namespace zv
