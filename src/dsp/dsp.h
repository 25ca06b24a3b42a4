// Signal toolkit: cached FFTs, small numeric routines, audio conditioning
// and band measurements shared by every decoder.
//
// Units and conventions
//  - Samples are 32-bit reals at 12000 samples/s; sample 1 is the first
//    sample of the period.  Frequencies in Hz, times in s, levels in dB.
//  - Array arguments are passed as a pointer to their FIRST element; the
//    routines index them from 1 as documented ("arr(1..n)" is arr[0..n-1]).
//    Pass `a.ptr(k)` of a support array to hand over a tail starting at k.
//  - Complex values are zv::cfloat (a pair of 32-bit reals).
//  - Fourier transforms are unnormalised, exponent sign -1 forward (isign
//    -1) and +1 backward (isign +1): forward then backward multiplies by
//    nfft.
//
// Thread rules
//  - four2a: callable from any thread at once, including the FT8 sections.
//    Threads must pass distinct buffers.  A cached plan is found and run
//    without any lock; a new plan is made under the locks
//    "four2a_setup" and then "fftw".
//  - Every FFTW planner and plan-destroy call in the whole engine must run
//    inside with_fftw_lock() below, which holds the process-wide planner
//    lock `fftw` (a plain mutex, so that the race checker sees it).
//    Execution of plans needs no lock.
//  - The numeric helpers keep no state and take no lock: call them from any
//    thread on the caller's own arrays.
//  - Audio conditioning (partint*, rms_augap, baddata, process_dd, agcc*),
//    getsnr and suggest_freq run on the main thread only, outside parallel
//    regions: they work on the process-wide buffers dd, dd4, dd8, dd9 and
//    keep state of their own.
//  - The uniform generator `ran_uniform` is main-thread state.
#pragma once

#include <cstdint>
#include <mutex>

#include "support/cfloat.h"
#include "support/farray.h"

namespace zv {

// ---------------------------------------------------------------- FFT ----

// In-place one-dimensional transform of `a` (see the header comment for the
// sign convention).  `ndim` is always 1 and has no effect.
//   isign -1, iform  1: complex forward, nfft complex values
//   isign +1, iform  1: complex backward
//   isign -1, iform  0: real to complex: nfft reals in, nfft/2+1 complex
//                       values out in the same memory
//   isign +1, iform -1: complex to real, the reverse
// The real kinds need room for 2*(nfft/2+1) reals.  Plans are cached for
// the process by length, direction, kind and the FFTW alignment class of
// the buffer (not its address), so work buffers on the stack or per call
// are fine.  An unsupported isign/iform pair stops the process with
// "Unsupported request in four2a"; the 2100th distinct plan with
// "Too many FFTW plans requested.".
// nfft < 0 destroys every cached plan (the exit sequence); `a` is unused.
void four2a(cfloat* a, int nfft, int ndim, int isign, int iform);
void four2a(float* a, int nfft, int ndim, int isign, int iform);

// Destroys every cached plan; the same as four2a with a negative length.
// Call only when no other thread uses four2a.
void four2a_destroy_all();

// Number of cache entries in use (for tests and diagnostics).
int four2a_nplan();

// FFTW planner flags for the planning effort of `patience` (1 estimate-
// patient, 2 measure, 3 patient, 4 exhaustive, else estimate), for the
// callers that plan their own transforms.
unsigned planner_flags();

// The process-wide FFTW planner lock `fftw`.  Not recursive: f must not
// call with_fftw_lock or four2a's planning again.
std::mutex& fftw_mutex();

// Runs f() holding the planner lock.  For every FFTW planner and destroy
// call, in four2a and outside it.
template <typename F>
void with_fftw_lock(F&& f) {
  std::lock_guard lock(fftw_mutex());
  f();
}

// ------------------------------------------------ uniform random numbers --

// The one process-wide uniform generator on [0, 1), drawn by the late-start
// noise fill and the random frequency suggestion and reseeded by the
// SuperFox decoder.  Main thread only.
struct ran_uniform_t {
  std::uint64_t state = 0x5a17c0de2bd1e995ULL;
  void seed(std::uint64_t s);
  float next();  // 0 <= u < 1
  // u[0..n-1] = the next n values, as n calls of next() would give them.
  void fill(float* u, std::size_t n);
};
extern ran_uniform_t ran_uniform;

// ------------------------------------------------------ numeric helpers --

// indx(1..n) such that arr(indx(1)) <= arr(indx(2)) <= ...; indx holds
// 1-based positions.  Equal keys come out in the order the partitioning
// leaves them.  More than 50 pending partitions stop the process with
// "NSTACK too small in indexx".
void indexx(const float* arr, int n, int* indx);

// a(1..n) sorted ascending in place (Shell sort, increments ..., 13, 4, 1).
void shell(int n, float* a);

// xpct = the npct-th percentile (0..100) of x(1..npts); x is not changed.
// npts < 0 or npct outside 0..100 give 1.0; npts = 0 gives 1.0 as well.
void pctile(const float* x, int npts, int npct, float& xpct);

// Weighted least-squares fit y = a(1) + a(2) x + ... + a(nterms) x^(nterms-1)
// of npts points; mode < 0 weights 1/|y|, 0 unit weights, > 0 1/sigmay^2.
// nterms 1..10.  A singular system gives a = 0 and chisqr = 0.
void polyfit(const double* x, const double* y, const double* sigmay, int npts,
             int nterms, int mode, double* a, double& chisqr);

// Determinant of the leading norder x norder part of `array` by Gaussian
// elimination with column exchanges; `array` is left reduced.
using determ_matrix = farray2<double, 1, 10, 1, 10>;
double determ(determ_matrix& array, int norder);

// 10 log10(x) [dB], or -99 when x <= 1.259e-10 or x is not a number.
float db(float x);

// 1-2-1 smoothing of x(1..nz) in place; the end points stay.
void smo121(float* x, int nz);

// bmet(1..n) divided by its root mean square (the squares summed in index
// order in 32-bit arithmetic); nothing for n <= 0.  An all-zero vector is
// not guarded and becomes NaN, as its callers expect to see.
void normalizebmet(float* bmet, int n);

// dx = offset in bins of the vertex of the parabola through (-1, ym),
// (0, y0), (+1, yp); 0 when the three points lie on a line.
void peakup(float ym, float y0, float yp, float& dx);

// y(1..n) = x(1..n); nothing for n <= 0; the arrays must not overlap.
void move(const float* x, float* y, int n);

// Gaussian frequency pulse of a GFSK symbol: t in symbols from the pulse
// centre, bt the bandwidth-time product.
float gfsk_pulse(float bt, float t);

// c4(1..npts) = c3 shifted by a(1) Hz with drift a(2) and curvature a(3)
// (Hz at the block ends), fsample in samples/s.  c4(1) already carries one
// phase step.
void twkfreq(const cfloat* c3, cfloat* c4, int npts, float fsample,
             const float* a);

// cb(k) = ca(k) shifted by f0 [Hz] for positions k = 0..npts; ca and cb
// point at position j1 and hold positions j1..j2.  Position 0 already
// carries one phase step.  Positions outside j1..j2 are skipped (their
// phase still advances); nothing for npts < 0.  Needs ft8_mod1.twopi set.
void twkfreq1(const cfloat* ca, int j1, int npts, int j2, float fsample,
              float f0, cfloat* cb);

// -------------------------------------------------- buffer preparation --

// Late-start fill: moves the captured audio n = 1200*ndelay samples later,
// fills samples 1..n with uniform noise in [-5, 5) and writes the
// "partial loss of data" line.  partint works on jt65_mod6.dd (no cap;
// n is limited to the buffer), partintft4 on ft4_mod1.dd4 (ndelay capped
// at 50 through the reference), partintft8 on ft8_mod1.dd8 (capped at 120).
// ndelay <= 0 moves and fills nothing (the line is still written).
void partint(int ndelay, int nutc);
void partintft4(int& ndelay, int nutc);
void partintft8(int& ndelay, int nutc);

// Level and gap check of jt65_mod6.dd: lowrms = 1 (caller zeroes it first)
// and the "input signal low rms" line when the audio is too weak; the
// "audio gap detected" line and a patch of the silent blocks when baddata()
// finds a silent stretch.
void rms_augap(int nutc, int& lowrms);
bool baddata();

// Moves dd 26,000 samples later (modes other than 9 and 10), applies agcc
// when lagcc is set, and fills jt9_mod1.dd9 with the unmoved audio.
void process_dd(bool lagcc, int nmode, int ntxmode, int nhalfsym);

// ---------------------------------------------- receiver-gain compensation

// JT buffer dd: scales down the stretch before the largest level drop and
// the tail after a rise.  nmode the decode mode, ntxmode 9 or 65.
void agcc(int nmode, int ntxmode);
// FT4 buffer dd4: head and tail divided by their median spectral level.
void agccft4();
// FT8 buffer dd8 over the band nfa..nfb [Hz].  With lforcedt only sets
// forcedt [s] in (-7.5, 7.5] from the quietest 1024-sample block; otherwise
// compensates head and tail and sets ft8_mod1.lagccbail.  A band of fewer
// than three 11.72-Hz bins is not compensated (lagccbail = true).
// Needs ft8_mod1.twopi set.
void agccft8(int nfa, int nfb, bool lforcedt, float& forcedt);

// ------------------------------------------------ noise and signal level

// snoise [dB] band noise level and ssnr [dB] in-band power over noise of
// the mode's buffer (nmode 8 dd8, 4 dd4, else dd) over nfa..nfb [Hz];
// nsnrblock the record's block number (window ends at 3456*nsnrblock).
// nsnrblock is limited to 1..52 (FT8), 1..21 (FT4), 1..180 (others); the
// band to bins that exist, at least three bins wide.  Needs ft8_mod1.twopi
// set on the first call.
void getsnr(int nmode, int nfa, int nfb, int nsnrblock, int nutc,
            float& snoise, float& ssnr);

// ------------------------------------------------- quiet-frequency hint

// Writes "<SuggestFrequency>" with a suggested transmit frequency [Hz] for
// FT8 (nmode 8) or FT4 (nmode 4); nstart the lowest frequency to suggest,
// nfb the band's high edge, ndelay the late-start delay in 0.1 s.
void suggest_freq(bool lcommonft8b, int nmode, int nstart, int nfb, int ndelay);

}  // namespace zv
