// Soft-decision extraction of one JT65 candidate: birdie removal,
// demodulation, soft Reed-Solomon decoding under an acceptance rule,
// unpacking, the plausibility filters, the hint stage and, last, a retry
// at twice and three times the tone spacing.
//
// Spectra: jt65_mod2.s3 holds the 63 data-symbol spectra at the basic
// spacing on entry (s3(t + 1, j), tone t, symbol j, transmission order);
// s3b and s3c the same at twice and three times the spacing.
// On a decode jt65_mod2.correct holds the 63 channel tones sent.
//
// Thread rules: the JT65 decoding thread only (jt65_mod2, jt65_mod8).
#pragma once

#include "jt65/jt65_hints.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::jt65 {

using symbol_spectra = farray2<float, 1, 64, 1, 63>;

struct extract_args {
  const symbol_spectra* s3b = nullptr;  // twice the tone spacing
  const symbol_spectra* s3c = nullptr;  // three times the tone spacing
  int nvec = 0;                // soft-decoder trial budget
  bool bypass_ftrsd = false;   // skip soft decoding unless ipass is 4..6
  float sync2 = 0;             // sync strength of the candidate
  float syncpwr = 0;           // summed sync-tone power of the candidate
  int ipass = 1;               // the driver's pass (also the trial seed)
  int njt65level = 0;          // 0: no wide-spacing retry; 2, >=3: retry rules
  bool lhintdiag = false;      // print a line for wide-spacing decodes
  fstr<12> mycall12;           // own call (filters use its first six characters)
  hint_request hints;          // everything the hint stage needs (mrsym set here)
};

struct extract_result {
  fstr<22> decoded;           // blank: nothing decoded
  int nft = 0;                // 0 none, 1 soft decoder, 2 hint decoder
  char hint = ' ';            // '*' hint decode
  char isfalse = ' ';         // '?' doubtful decode that stands
  bool freemsg = false;       // free text
  bool jt65bc[2] = {false, false};  // found at 2x / 3x the spacing
};

void extract(const extract_args& a, extract_result& out);

// The demodulator's output for the 63 data symbols: strongest and second
// tones (0..63) and their shares of the symbol's power (0..255).
struct demod_out {
  int mrsym[63], mrprob[63], mr2sym[63], mr2prob[63];
};

// ftrsd2 on d0 (channel order; put into decoder order here) with the trial
// budget ntrials and the seed of its erasure patterns; rsinfo(1..6) its
// results.  True when the codeword left in jt65_mod2.correct passes the
// acceptance rule.
bool soft_decode(const demod_out& d0, int ntrials, int seed, int* rsinfo);

// Histogram of mrsym(1..63) over 0..63: nhmax the largest count, ihpk the
// row (value + 1) with it, the lowest on ties.
void chkhist(const int* mrsym, int& nhmax, int& ihpk);

// The acceptance rule of a soft decode on ftrsd2's results rsinfo(1..6),
// in integers so that 870 thousandths is not lost to rounding.
bool soft_decode_acceptable(const int* rsinfo);

}  // namespace zv::jt65
