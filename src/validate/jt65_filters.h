// JT65 decode filters shared with the other modes: the free-text filter
// `filtersfree` and the tone-contrast measure `datacor`.
//
// Texts are blank-padded 22-character fields; positions count from 1.
// Flags only ever become true here: the caller clears them first.
//
// Thread rules: no state.  datacor reads the JT65 candidate symbol store
// jt65_mod2 (s3, correct) without a lock, so only the thread that decodes
// JT65 may ask for it.  filtersfree with free_text_signal::none touches no
// shared data and may be called from any number of threads (the FT8 and
// FT4 false-decode rules do so).
#pragma once

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

// Where the signal behind a free text can be measured.
enum class free_text_signal {
  jt65_candidate,  // the current JT65 candidate in jt65_mod2: datacor decides too
  none,            // FT8/FT4 text: the store holds nothing of it, the words alone decide
};

// Sets lbad to true when the free text in positions 1..13 of decoded (blanks
// after) is implausible.  Texts holding common QSO words, report shapes or
// web-address fragments pass at once; otherwise punctuation counts and
// character neighbourhoods decide, then (jt65_candidate only) the tone
// contrast: corratio < 1.55 is implausible.
void filtersfree(const fstr<22>& decoded, bool& lbad,
                 free_text_signal signal = free_text_signal::jt65_candidate);

// Tone contrast of the decoded data symbols: sigsum is the summed power of
// the decoded tone in each of the 63 data symbols of s3; corratio is
// 4 * sigsum over the power of the four neighbours in time and tone (NaN
// when that is 0).  correct holds the channel tones 0..63.
void datacor(const farray2<float, 1, 64, 1, 63>& s3, const farray<int, 1, 63>& correct,
             float& sigsum, float& corratio);

// datacor of the current JT65 candidate (jt65_mod2.s3, jt65_mod2.correct).
void datacor(float& sigsum, float& corratio);

}  // namespace zv
