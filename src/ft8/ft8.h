// FT8 front end: the routines the host calls around the FT8 sections.
//
// Thread rules: everything here except ft8_decoder::decode runs on the
// main thread, outside the parallel region of the sections.
#pragma once

#include "ft8/ft8_decode.h"
#include "state/ft8_mod1.h"
#include "support/farray.h"

namespace zv {

// One-time table initialiser: filter, window, waveform and template
// tables of ft8_mod1, twopi/pivalue, and the call-sign list
// "ALLCALL7.TXT" from the share directory.  Called once, on the first
// request of the process, whatever the mode.
void cwfilter();

// Baseline spectrum of dd8 in dB per 3.125 Hz bin over the band
// nfa..nfb [Hz], into sbase(1..1920).
void get_spectrum_baseline(int& nfa, int& nfb, farray<float, 1, 1920>& sbase);

// Rebuilds the a-priori bit patterns of ft8_mod1 when the partner's call,
// the own call or Hound mode changed since the last build; outside Hound
// mode it first merges the heard calls of the numthreads sections into the
// hash tables (nsec: second of the period start).  Main thread only.
void ft8apset(int numthreads, int nsec);

// Known-message tone tables for the current mycall, hiscall and Hound
// mode (tone8), and the own-call template tones (tone8myc).
void tone8();
void tone8myc();

}  // namespace zv
