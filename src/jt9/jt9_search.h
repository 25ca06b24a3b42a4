// Coarse search of the JT9-family decoder: sync strength per frequency bin
// from spectra taken every half symbol, and the candidate lists.
//
// JT9 bins are 12000/16384 Hz wide (bin i is i x 0.732421875 Hz, 1..6827);
// JT10 bins 12000/27648 Hz (bin i is i x 0.4340278 Hz, 1..11520).
//
// Thread rules: sync9 may run in the JT9 section of mode 74 (it reads only
// jt9_mod1.dd9 and writes its caller's arrays); sync9s and sync10 run on
// the main thread only (sync10 keeps its spectra for the process).
#pragma once

#include "support/farray.h"
#include "support/fmath.h"

namespace zv::jt9 {

inline constexpr int kNbins9 = 6827;
inline constexpr int kNbins10 = 11520;
inline constexpr float kDf9 = 12000.0f / 16384.0f;   // 0.732421875 Hz
inline constexpr float kDf10 = 12000.0f / 27648.0f;  // 0.4340278 Hz
inline constexpr int kMaxSteps9 = 179;   // half-symbol steps dd9 can hold
inline constexpr int kMaxSteps10 = 184;  // steps of the padded JT10 buffer

using bins9 = farray<float, 1, kNbins9>;

// The frequency a candidate of bin `bin` is decoded at: the bin's own
// frequency, where its tone 0 lies.  A bin lower would put the top data
// tone outside the 27.78-Hz baseband of the JT9 chain and detune the time
// search by 0.4 of a tone spacing.
inline float bin_freq9(int bin) { return static_cast<float>(bin) * kDf9; }
inline float bin_freq10(int bin) { return static_cast<float>(bin) * kDf10; }

// The bin of the receive frequency nfqso, by the rule that gives the band
// edges' bins: bins lie at i x df, so the priority window, the hinted
// duplicate rule and the done marks around this bin are centred on nfqso.
inline int qso_bin(int nfqso, float df) { return nint(static_cast<float>(nfqso) / df); }

// A candidate: sync strength and bin; an empty entry is (0, -1).
struct cand {
  float sync = 0.0f;
  int bin = -1;
};

// Dual-mode search over bins ia..ib of dd9 with lags lag1..lag2 (half
// steps): ccfred the normalised sync strength, red2 the prominence; both
// zero outside the band.  nhalfsym is limited to 0..179.
void sync9(int nhalfsym, int lag1, int lag2, int ia, int ib, bins9& ccfred, bins9& red2);

// JT9-only search of dd: up to 5 priority candidates near nqsobin (carxf)
// and up to 700 general ones (ca), strongest first.  nagain nonzero means
// decode again; ipass 1 weighs each bin against its neighbour slots.
void sync9s(farray<cand, 1, 700>& ca, farray<cand, 1, 5>& carxf, int nhalfsym, int ia, int ib,
            int nqsobin, int njt9depth, int nagain, bool lqsoonly, int ipass, bool lfilter);

// JT10 search of dd (spectra kept for the process and reused when newdat
// is 0): ncand0 general candidates in ca, priority candidates in carxf.
void sync10(int nhalfsym, int ia, int ib, int nqsobin, float thresh_general,
            float thresh_priority, int& ncand0, int newdat, farray<cand, 1, 5>& carxf,
            farray<cand, 1, 200>& ca);

// First bin of the largest value of a(lo..hi) (lowest bin among equal
// maxima; lo when every value is NaN).
template <typename A>
int first_max_bin(const A& a, int lo, int hi) {
  int k = lo;
  for (int i = lo + 1; i <= hi; ++i)
    if (a(i) > a(k) || (!(a(k) == a(k)) && a(i) == a(i))) k = i;
  return k;
}

}  // namespace zv::jt9
