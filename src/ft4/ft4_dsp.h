// FT4 signal routines: candidate search, downsampling, sync metric, bit
// metrics, tones, waveform and subtraction.
//
// Units: audio frequencies in Hz; dd4 (ft4_mod1) holds 73,728 samples at
// 12000 samples/s, sample 1 at the start of the period.  The baseband is
// 666.67 samples/s with tone 0 at 0 Hz; its sample n lies 18n/12000 s after
// the start of dd4.  Soft bit metrics are positive for a 1.
//
// Thread rules: main thread only, one FT4 decode at a time.  The routines
// keep process-lifetime tables built on their first call, the downsampler
// keeps the spectrum of dd4, and the subtraction changes dd4 in place.
#pragma once

#include <cstdint>

#include "support/cfloat.h"
#include "support/farray.h"

namespace zv::ft4 {

inline constexpr int kMaxcand = 100;

// Candidate n: (1, n) frequency of tone 0 [Hz], (2, n) sync strength.
using candidates = farray2<float, 1, 2, 1, kMaxcand>;
using baseband = farray<cfloat, 0, 4095>;
using frame_samples = farray<cfloat, 0, 3295>;
// Row 2k-1 and 2k: the two bits of symbol k; columns: metrics from one,
// two and four symbols.
using bit_metrics = farray2<float, 1, 206, 1, 3>;
using tones = farray<int, 1, 103>;
using tweak = farray<cfloat, 1, 64>;
using message_bits = farray<std::int8_t, 1, 77>;

// Candidate frequencies in fa..fb [Hz] of the current dd4: peaks of the
// smoothed average spectrum over its fitted noise baseline that reach
// syncmin, those within 20 Hz of nfqso first, each group in increasing
// frequency.  maxcand <= kMaxcand.  When no baseline can be fitted over
// the band (a band ending below 201 Hz, or a baseline that is not
// positive, such as that of silence) the caller's list and count are left
// as they were.
void getcandidates4(float fa, float fb, float syncmin, int nfqso, int maxcand,
                    candidates& candidate, int& ncand);

// Noise baseline of the power spectrum s(1..1280) (bins of 4.6875 Hz) over
// bins max(ia, 43)..min(ib, 1280): s becomes dB there and sbase the fitted
// baseline in linear power, 0.65 dB above a fourth-degree fit to the
// lowest tenth of each of ten segments.  Other bins are not written.
void ft4_baseline(float* s, int ia, int ib, float* sbase);

// Baseband at f0 [Hz] of the current period (4096 samples).  newdata != 0
// first recomputes the kept spectrum of dd4 (after a subtraction).
void ft4_downsample(int newdata, float f0, baseband& cds);

// Sync metric (>= 0) of a frame whose symbol 1 starts at baseband sample
// i0 (any value; groups outside the baseband add nothing).  itwk == 1
// multiplies the references by ctwk, a frequency tweak per reference
// sample (every second baseband sample).
void sync4d(const baseband& cd0, int i0, const tweak& ctwk, int itwk, float& sync);

// The same metric with the four references already tweaked (column g:
// group g), as sync4d_refs makes them: for searches that try many starts
// at one frequency offset.
using sync_references = farray2<cfloat, 1, 64, 1, 4>;
void sync4d_refs(const tweak& ctwk, int itwk, sync_references& csync2);
void sync4d(const baseband& cd0, int i0, const sync_references& csync2, float& sync);
// sync(j) for the starts i0_first + j*step, j = 0..n-1: the same values as
// sync4d, several starts at a time.
void sync4d_scan(const baseband& cd0, int i0_first, int step, int n, const sync_references& csync2,
                 float* sync);

// Soft metrics of the 206 bits of the frame cd (103 symbols of 32
// samples).  badsync = 1 (metrics untouched) when 7 or fewer of the 16
// sync symbols show their tone; otherwise 0 and each column scaled to unit
// root mean square.
void get_ft4_bitmetrics(const frame_samples& cd, bit_metrics& bitmetrics, int& badsync);

// The 103 channel tones (0..3) of a 77-bit message.  msgbits is scrambled
// in place: callers that need the bits afterwards pass a copy.
void get_ft4_tones_from_77bits(message_bits& msgbits, tones& itone);

// Continuous-phase GFSK waveform of itone(1..nsym), tone 0 at f0 [Hz]:
// complex into cwave (wave zeroed) when icmplx == 1, real sine into wave
// otherwise.  Output sample 1 is one symbol before symbol 1, with smooth
// rising and falling ends of one symbol each.  wave may be null when
// icmplx == 1.  Writes nothing unless 3*nsps <= 6912 and
// (nsym + 2)*nsps <= nwave <= 250,000.  The pulse shape is fixed by the
// nsps and fsample of the first call.
void gen_ft4wave(const int* itone, int nsym, int nsps, float fsample, float f0, cfloat* cwave,
                 float* wave, int icmplx, int nwave);

// Removes the signal of itone at f0 [Hz] whose symbol 1 starts tstart [s]
// after the start of dd4, with its complex amplitude measured through a
// low-pass filter.  Samples outside dd4 are skipped.
void subtractft4(const tones& itone, float f0, float tstart);

}  // namespace zv::ft4
