// The FT8 decoder object and its line callback.
//
// One `ft8_decoder` object (the host's counting extension `my_ft8`) is
// shared by every FT8 section of a request; `decode` runs once per
// section, over that section's sub-band, and reports every message it
// decodes through the callback from the section's own thread.
//
// Units: frequencies in Hz, dt in seconds, snr in dB.
//
// Sections and meeting points: with numthreads = n > 1 the host must run
// the n calls of decode at the same time, each on its own thread, with the
// thread indices 1..n (for example one `omp parallel num_threads(n)`
// region, thread t calling decode with nthr = t + 1, dynamic adjustment
// off).  The sections meet at the driver's own barrier at fixed points of
// every pass and once after the last (a mutex and condition variable,
// not an OpenMP barrier, so it works under any thread pool and the race
// checker sees it); a section that never arrives would hold the others for
// ever.  Between two meetings dd8 and the period's history do not change:
// each section keeps its subtractions and its messages apart, and they
// are applied, recorded and reported at the next meeting in section
// order, so that the same period gives the same lines on every run.  The
// spectrogram and sync map of a pass are built once, in slices, by all
// sections.  With n = 1 decode runs directly on the caller's thread, meets
// nobody, and changes dd8 and reports at once.
//
// Candidate search side: the driver never hands sync8 a lag window outside
// -299..297 (it clamps the window derived from avexdt) and never runs a
// pass when the pass count is 0 or less, so the search needs no guard of
// its own against those; band edges reach it as the host split them and
// may be inverted or empty, which the selection must tolerate (no entry).
#pragma once

#include "support/fstr.h"

namespace zv {

class ft8_decoder;

// Called once per reported message: (object, snr [dB], dt [s],
// freq [Hz], first 26 characters of the message, marker character).
// With several sections it is called at the meeting points, by one
// section at a time, in section order.
using ft8_callback = void (*)(ft8_decoder& self, int snr, float dt, float freq,
                              const fstr<26>& decoded, char servis8);

class ft8_decoder {
 public:
  virtual ~ft8_decoder() = default;

  ft8_callback callback = nullptr;

  // Decodes the sub-band nfa..nfb (Hz, inclusive) of dd8 as section nthr
  // (1..24) of numthreads sections.  All sections of one request must run
  // at the same time on their own threads: they meet at barriers between
  // passes.  Flags are 0/1.
  void decode(ft8_callback cb, int nqsoprogress, int nfqso, int ndepth, int nftx, int nfa,
              int nfb, int ncandpct, int nsync8pct, int nsec, int nqsotol, bool lswl,
              bool lfilter, bool lhintoff, int nthr, int numthreads, bool lqsoonly,
              bool llowsync, bool lft8sens, bool ldupsnr, bool lhidehash);
};

}  // namespace zv
