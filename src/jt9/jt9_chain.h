// The JT9 and JT10 candidate chains: one candidate frequency of the
// interval's audio -> time offset, refined frequency and drift, symbol
// powers and the 206 soft bits of the Fano decoder, and the subtraction of
// a decoded signal.
//
// Units: frequencies in Hz, times in s, SNR in dB.  Soft bits are signed
// bytes -127..127, POSITIVE MEANING 1, in code-bit order.  s3(i, m) is the
// normalised power of data tone i (1..8, tone index t = i - 1 the Gray
// code of the value) in data symbol m (1..69); ibest/i2nd(m) the indices t
// of the strongest and second-strongest data tone.
//
// Thread rules: the routines on dd9 (downsam9, softsym, subtract9) run in
// the JT9 section of mode 74 beside the JT65 decoder; everything on dd
// runs on the main thread.  The two JT9 chains share fchisq's kept frame
// and never run at once; each downsampler keeps its own state, and the
// subtractions share one read-only window spectrum, made once.
#pragma once

#include <cstdint>

#include "support/cfloat.h"
#include "support/farray.h"

namespace zv::jt9 {

using frame_t = farray<cfloat, 0, 1359>;      // 85 symbols x 16 baseband samples
using baseband_t = farray<cfloat, 0, 1511>;   // the interval at 27.78 Hz
using wide_t = farray<cfloat, 0, 24191>;      // the interval at 444.44 Hz (JT10)
using s3_t = farray2<float, 1, 8, 1, 69>;
using isoft_t = farray<std::int8_t, 0, 205>;
using sym69_t = farray<int, 1, 69>;

// Results of one pass through a chain.
struct chain_out {
  float syncpk = 0, snrest = 0, dtsig = 0, fsig = 0, fdrift = 0, dtfine = 0, synchk = 0;
  float syncratio = 0, toneratio = 0;  // JT10 only
  isoft_t isoft{};
  sym69_t ibest{}, i2nd{};
  s3_t s3{};
};

// ---- downsampling: whole-interval transform kept until newdat9 is set ----

// c2 = the 1512 bins around fcand as a baseband signal at 27.78 Hz with
// the noise floor at unit power.  newdat9 is cleared once the transform of
// the first 8 x nsamp8 samples (at most the buffer) has been made.
// Frequencies outside 0..6000 Hz read no bin beyond the spectrum.
void downsam9(int nsamp8, bool& newdat9, float fcand, baseband_t& c2, int nmode);
void downsam9s(int nsamp8, bool& newdat9, float fcand, baseband_t& c2);
void downsam10(int nsamp8, bool& newdat9, float fcand, baseband_t& c2, wide_t& c2w);

// ---- time-offset search --------------------------------------------------

// Lag of the strongest sync (or the lag of dtgiven) and the frame c3 cut
// there; jt10 counts both kinds of sync symbol.
void peakdt9(const baseband_t& c2, frame_t& c3, float& dtsig, bool ldtgiven, float dtgiven);
void peakdt10(const baseband_t& c2, frame_t& c3, float& dtsig, bool ldtgiven, float dtgiven);

// ---- frequency, drift and shift refinement --------------------------------

// The search over (a1 [Hz], a2 [Hz], a3 [samples]) maximising the coherent
// sync power; c3 is returned shifted by the final a3.  The iterations are
// bounded, so flat or constant input ends too.
void afc9(frame_t& c3, float fsdown, float* acorr, float& syncpk);
void afc10(frame_t& c3, float fsdown, float* acorr, float& syncpk);
// work = c3 shifted by nint(a3) samples (towards the start for a3 > 0,
// zeros at the end; circular for a3 < 0); a3done = a3.
void shft(const frame_t& c3, float a3, float& a3done, frame_t& work);
inline void shft10(const frame_t& c3, float a3, float& a3done, frame_t& work) {
  shft(c3, a3, a3done, work);
}
// Minus the sync power of the frame corrected by acorr, / 10000 (JT9) or
// / 2500 (JT10).  The corrected copy is kept and reused while acorr does
// not change; fchisq_forget drops it.
float fchisq(const frame_t& work, float fsdown, const float* acorr);
float fchisq10(const frame_t& work, float fsdown, const float* acorr);
void fchisq_forget();
void fchisq10_forget();

// ---- symbol spectra, SNR and soft bits ------------------------------------

using stone9_t = farray2<float, 1, 9, 1, 85>;
using stone10_t = farray2<float, 1, 10, 1, 85>;
using scrambled_t = farray<std::int8_t, 1, 207>;

void symspec2(frame_t& c5, float fsdown, float& snrest, float& synchk, scrambled_t& scrambled,
              sym69_t& ibest, sym69_t& i2nd, s3_t& s3);
void chkss2(const stone9_t& stone, float& synchk);
void symspec10(wide_t& c5w, float dtsig, float& snrest, float& synchk, scrambled_t& scrambled,
               float& syncratio, float& toneratio, sym69_t& ibest, sym69_t& i2nd, s3_t& s3);
void chkss10(const stone10_t& stone, float& synchk, float& syncratio, float& toneratio);
// ibest, i2nd, normalisation of s3 by the mean non-peak power and the soft
// bits of data symbols 1..69; returns Smax, the sum of the peak powers.
float data_tones(s3_t& s3, sym69_t& ibest, sym69_t& i2nd, scrambled_t& scrambled);

// ---- the chains -----------------------------------------------------------

// Dual mode (dd9), JT9 alone (dd), JT10 (dd).
void softsym(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven, int nmode,
             chain_out& o);
void softsym9s(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven,
               chain_out& o);
void softsym10(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven,
               chain_out& o);

// ---- subtraction of a decoded signal ---------------------------------------

// Removes the signal of msgwords(1..12) (or, with lgray, of the Gray-coded
// data symbols isymgray(1..69)) at fsig [Hz, tone 0], drift fdrift [Hz]
// and time offset dtsig [s] from dd9 (subtract9), dd (subtract9s) or dd
// as JT10 (subtract10).
void subtract9(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
               bool lgray);
void subtract9s(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
                bool lgray);
void subtract10(const int* msgwords, float fsig, float fdrift, float dtsig, const int* isymgray,
                bool lgray);

}  // namespace zv::jt9
