// FT8 signal front end: candidate search, candidate selection, fine sync,
// downsampling with carrier removal, and subtraction of decoded signals.
//
// Units: frequencies in Hz, time offsets in seconds (measured from the
// first sample of dd8), SNR in dB.  dd8 is 12000 samples/s; the baseband
// cd0 is 200 samples/s (32 samples per FT8 symbol), indexed -800..4000,
// index k being the time k/200 s.  Search grid: bin i is i*3.125 Hz
// (i = 1..1920), lag j is j*0.04 s (step m = j+12+4n holds frame symbol n).
//
// Thread rules: every routine here may be called by up to 24 FT8 sections
// at once.  Reads of the whole period hold ft8_mod1.dd8_guard shared;
// every change of dd8 (subtraction, carrier removal) holds it exclusively,
// so each change is one indivisible update.  Sections of several keep
// their changes apart until they meet (section_audio.h) and read the
// audio as it stood at the start of the pass plus their own changes.
// Work buffers and the downsampler's saved spectrum are per thread
// (allocated on a thread's first call, then reused); while a section of
// several has not changed the audio in a pass it reads the spectrum the
// sections share.  The tables of cwfilter must exist first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "state/ft8_mod1.h"
#include "support/farray.h"

namespace zv {

// Candidate list: column k = (frequency [Hz], time offset [s], sync,
// CQ mark 2.0 or 0.0).  The QSO-frequency markers carry offsets +-5.0 s.
using ft8_candidates = farray2<float, 1, 4, 1, 460>;
// Baseband of one candidate, 200 Hz, tone 0 at 0 Hz.
using ft8_baseband = farray<cfloat, -800, 4000>;

// Sync map of one candidate search: sync2d(i, j) and lcq2d(i, j) for the
// band bins iaw..ibw and lags jzb..jzt (bins outside the band unset).
struct sync8_maps {
  int iaw = 1, ibw = 0;   // band bins
  int jzb = 0, jzt = -1;  // lag window
  std::vector<float> sync2d;
  std::vector<std::uint8_t> lcq2d;

  // Sizes the maps for the lag window (grows only) and clears lcq2d.
  void reset(int iaw_, int ibw_, int jzb_, int jzt_);
  float& s2d(int i, int j) { return sync2d[idx(i, j)]; }
  float s2d(int i, int j) const { return sync2d[idx(i, j)]; }
  std::uint8_t& cq(int i, int j) { return lcq2d[idx(i, j)]; }
  std::uint8_t cq(int i, int j) const { return lcq2d[idx(i, j)]; }

 private:
  std::size_t idx(int i, int j) const {
    return static_cast<std::size_t>(i - 1) + 1920u * static_cast<std::size_t>(j - jzb);
  }
};

// Candidate search of one section's sub-band nfa..nfb for outer pass ipass
// (imod3 = ipass mod 3).  Builds the spectrogram of all of dd8 and the
// sync map over the whole band nfawide..nfbwide, then selects, orders and
// trims the candidates of the sub-band into candidate(1..4, 1..ncand).
// Lags jzb..jzt must lie in -299..297 with jzb <= jzt.
void sync8(int nfa, int nfb, float syncmin, int nfqso, ft8_candidates& candidate, int& ncand,
           int jzb, int jzt, bool lswl, int ipass, bool lqsothread, int ncandpct, bool lfilter,
           int nsync8pct, bool llowsync, int imod3);

namespace ft8 {

// The candidate search of a period's sections in pieces: one spectrogram
// and one sync map per pass, shared by all sections, each section
// building a slice.  The driver calls, with every section waiting for the
// others between the steps: sync8_shared_begin once (the band and the lag
// window jzb..jzt, the same for all sections), sync8_shared_steps for
// every step range 1..372 (x[i - 1] = dd8(i), unchanged until the map is
// done), sync8_shared_lags for every lag range of the window, then each
// section selects from sync8_shared_maps with sync8_select.  Every value
// is the one sync8 computes alone.
void sync8_shared_begin(int jzb, int jzt);
void sync8_shared_steps(const float* x, int m1, int m2, int imod3, bool lswl, bool llowsync);
void sync8_shared_lags(int j1, int j2, int ipass);
const sync8_maps& sync8_shared_maps();

// A new pass begins (called while no section decodes): the spectrum the
// sections share is made again from dd8 when first needed.
void downsample_new_pass();

}  // namespace ft8

// Candidate selection from a sync map (the second half of sync8): best
// lag per bin, normalisation by the band's 40th percentile, selection in
// nfa..nfb, duplicate suppression, QSO-frequency ordering and markers,
// trimming by ncandpct.
void sync8_select(const sync8_maps& maps, int nfa, int nfb, float syncmin, int nfqso,
                  ft8_candidates& candidate, int& ncand, bool lswl, bool lqsothread,
                  int ncandpct, bool lfilter, int nsync8pct, int imod3);

// Fine sync score of the frame starting at cd0 index i0 (-800..1473).
// itwk == 1 applies ctwk to the references.  ipass selects how the
// correlations are measured; nmsgref 1 CQ, 2/3 the QSO pair (needs
// lqsoref), 4 the earlier decode (lsdcq: its 58-symbol CQ form).
void sync8d(const ft8_baseband& cd0, int i0, const farray<cfloat, 1, 32>& ctwk, int itwk,
            float& syncd, int ipass, bool lpower, int nmsgref, bool lsdcq, bool lqsoref,
            bool lcqcand);

// Cuts the band of the candidate at f0 [Hz] out of the (saved) spectrum
// of dd8 and returns its 200-Hz baseband in cd0; ndtsrc 2 also fills cd0p
// (half a sample later), 3 also cd0m (half a sample earlier).  The saved
// spectrum is per thread (or, while a section of several has not changed
// its audio in the pass, the one the sections share): it is rebuilt when
// newdat != 0 (newdat and nsub are then zeroed) or when lsubtracted is set and a freqsub(1..nsub) entry
// lies within 50 Hz of f0 (lsubtracted is then cleared).  Steady carriers
// in the band are notched, or once per call (lfirstds, cleared when used)
// removed from dd8 itself for a candidate within 3.51 Hz of nfqso in the
// section holding nfqso.  xbase is the noise baseline power at f0, xdt the
// time offset [s] used for the unreceived-tail scaling.
void ft8_downsample(int& newdat, float f0, int ndtsrc, ft8_baseband& cd0, ft8_baseband& cd0p,
                    ft8_baseband& cd0m, bool lweaksync, bool& lsubtracted, int& nsub,
                    const farray<float, 1, 200>& freqsub, int nfqso, bool& lfirstds,
                    bool lqsothread, float xbase, float xdt);

// Carrier search on the band spectrum c1(0..npts-1) (bin spacing df [Hz]):
// notches up to two narrow carriers, or removes one from dd8.
void ft8_remove_tone(cfloat* c1, int npts, float df, float f0, int nfqso, bool& lfirstds,
                     bool lqsothread, float xbase);

// Removes from dd8 the steady carrier near fc [Hz] of strength snr [dB]
// (one indivisible update of dd8).
void ft8_remove_tonetd(float fc, float snr);

// Subtracts from dd8 the FT8 signal with tones itone(1..79) at f0 [Hz],
// starting at xdt [s], amplitude tracked with a low-pass window chosen by
// snr [dB], lagcc and lrepeat (same message decoded within 45 Hz this
// period).  Samples of the signal outside dd8 are skipped.
void subtractft8(const farray<int, 1, 79>& itone, float f0, float xdt, float snr, bool lrepeat);

namespace ft8 {

// Confines a decode band to 100..4910 Hz, keeping widths below 100 Hz.
// get_spectrum_baseline (ft8.h) applies it to the caller's band edges,
// which the dispatcher then decodes with.
void confine_band(int& nfa, int& nfb);

// Converts the summed power spectrum s(1..1920) to dB over the bins of
// nfa..nfb and fits the baseline sbase(1..1920) [dB] through the quiet
// points of ten segments; sbase is 0 outside the fitted bins.
void baseline(farray<float, 1, 1920>& s, int nfa, int nfb, farray<float, 1, 1920>& sbase);

// Periodic four-term window of length n into win[0..n-1]; n <= 0: nothing.
void nuttal_window(float* win, int n);

// Builds the nine low-pass kernels of carrier removal and subtraction and
// the end correction ec4000 (part of cwfilter).
void build_filter_kernels();

// Low-pass of the nfft-point spectrum X(0..nfft-1) by a kernel of A + B
// entries (A bins from 0 up, then B bins below nfft): the kept bins are
// multiplied by the kernel, all bins between them cleared.
void apply_kernel(cfloat* X, int nfft, const cfloat* kernel, int A, int B);

// The calling thread's instance of a work area, created on the thread's
// first use and kept for the thread's life (the large buffers of the
// front end are allocated once per section, never per call).
template <typename T>
T& per_thread() {
  thread_local std::unique_ptr<T> p;
  if (!p) p = std::make_unique<T>();
  return *p;
}

}  // namespace ft8

}  // namespace zv
