// Encoding of one JT65 hint message exactly as the transmitter sends it,
// for the hint decoders' lists.
//
// Thread rules: the single JT65 thread (the Reed-Solomon encoder keeps
// process-wide tables built on its first call).
#pragma once

#include <string_view>

#include "support/fstr.h"

namespace zv::jt65 {

// Joins parts without trimming (a short call brings its trailing blanks
// along) and pads or cuts the result to 22 characters.
fstr<22> join_hint_text(std::initializer_list<std::string_view> parts);

// Normalises text in place (upper case, doubled blanks closed up) and
// writes its 63 channel tone numbers (0..63, transmission order, the form
// of the demodulator's strongest tones) to tones(1..63).  Returns false,
// with tones untouched, when the text cannot be packed (a control
// character in the affix of a compound call): such a message must not be
// scored.
template <class Sym>
bool encode_hint65(fstr<22>& text, Sym* tones);

}  // namespace zv::jt65
