// The per-candidate chain of the JT65 decoder: whole-period filtering to
// baseband (filbig), the frequency-offset and drift search (afc65b with
// fchisq65 and ccf2), the symbol spectra and the hand-over to extract.
//
// Units: frequencies in Hz; a(1) the frequency offset, a(2) the total
// drift across the baseband span; dtx the raw time offset [s] from the
// start of the 172.27-Hz baseband, i.e. of jt65_mod6.dd.
//
// Thread rules: the JT65 decoding thread only; fchisq65 and decode65b keep
// state between calls, and the chain writes jt65_mod2 and jt65_mod11.dtchk.
#pragma once

#include "jt65/extract.h"
#include "support/cfloat.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::jt65 {

// ccf(L), L = -76..382: the +-1 sync pattern slid along ss(1..nss) in steps
// of 16 (one symbol = 16 positions).  ccfpk the largest positive value (0
// when none), lag its lag (first of equals), xlag the lag refined by a
// three-point parabola.
void ccf2(const float* ss, int nss, float& ccfpk, float& xlag, int& lag);

// Negated sync correlation of cbase(1..nsamp) at `rate` samples/s after
// removing offset a(1) and drift a(2); syncpk the sync contrast, dtpk the
// time of the best lag [s].  Keeps the frequency-corrected running sum of
// the last parameters it saw.
float fchisq65(const cfloat* cbase, int nsamp, float rate, const float* a, float& syncpk,
               float& dtpk);
// Forgets that running sum (a new baseband is about to be searched).
void fchisq65_reset();

// Parabolic coordinate search over a(1), a(2) (steps bounded, so flat or
// constant input ends it).  syncpk is scaled to the 1378.125-Hz rate.
void afc65b(const cfloat* cbase, int nsamp, float rate, float* a, float& syncpk, float& dtpk);

struct chain_args {
  bool newfft = true;      // dd changed: redo the whole-period transform
  float freq = 0;          // candidate frequency [Hz]
  int nvec = 0;            // soft-decoder trial budget
  int njt65dtwin = 0;      // DT window code
  bool hint_on = false;
  fstr<12> mycall, hiscall;
  fstr<6> hisgrid;
  bool ncand_lt9 = false;  // few strong candidates
  bool npass1 = false;     // first pass
  bool sync1_lt1 = false;  // candidate sync below 1
  int nfqso = 0;           // receive frequency [Hz]
  bool nstophint = false;
  int nlasttx = 0;
  int ipass = 1;
  int njt65mult = 1;
  int ncand = 0;           // candidates in this pass
  int njt65level = 0;
  bool lhintdiag = false;
};

// Values the driver and the chain share across candidates.
struct chain_io {
  bool hintedrxfreq = false;  // may be cleared
  int ncandcount = 0;         // candidates examined this interval
  bool bypass_ftrsd = false;  // may be set
};

struct chain_result {
  float sync2 = 0;            // sync strength
  float a[2] = {0, 0};        // frequency offset, drift [Hz]
  float dtx = 0;              // refined raw time offset [s]
  extract_result x;           // what extract found (decoded blank: nothing)
};

// The DT window of code njt65dtwin: dtmin <= dt <= dtmax, dt the offset
// from the nominal start [s].
void dt_window(int njt65dtwin, float& dtmin, float& dtmax);

// A weak candidate early in the period: sync figure syncfig (afc65b's
// syncpk) and raw time offset dtx [s].  Such candidates are mostly
// artefacts of the period's start.
bool weak_and_early(float syncfig, float dtx);

// One candidate, at most two tries.  Writes " input audio signal is
// distorted" and returns at once when more than 500 candidates have been
// examined in the interval.
void decode65a(const chain_args& a, chain_io& io, chain_result& r);

using sym_spectra = farray2<float, 0, 65, 1, 126>;

// Picks the data symbols out of the 126, fills jt65_mod2.s3 and runs
// extract; a candidate whose sync power equals the last first try's
// exactly is skipped.
void decode65b(const sym_spectra& s1x, const sym_spectra& s2x, const sym_spectra& s3x,
               bool lfirsttry, const extract_args& xa, extract_result& out);

}  // namespace zv::jt65
