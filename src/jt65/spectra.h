// JT65 half-symbol spectrograms and the sync-candidate search of a pass.
//
// Timing: one JT65 symbol is 4096/11025 s; the spectrogram steps by half a
// symbol (2229.1156 samples at 12000 Hz); bin i is i x 1.46484375 Hz
// (12000/8192), i = 1..3413.  Time offsets dt are seconds from the start
// of jt65_mod6.dd (the host's shifted period).
//
// Thread rules: the JT65 decoding thread only.  symspec65 reads
// jt65_mod6.dd and writes jt65_mod5.ref; sync65 writes jt65_mod11.ca.
#pragma once

#include <vector>

#include "support/farray.h"

namespace zv::jt65 {

// 276 time steps x 3413 bins, element (j, i), steps contiguous per bin.
class spectrogram {
 public:
  static constexpr int nsteps = 276;
  static constexpr int nbins = 3413;
  spectrogram() : v_(static_cast<std::size_t>(nsteps) * nbins, 0.0f) {}
  float& operator()(int j, int i) { return v_[idx(j, i)]; }
  float operator()(int j, int i) const { return v_[idx(j, i)]; }
  const float* bin(int i) const { return v_.data() + idx(1, i); }
  float* bin(int i) { return v_.data() + idx(1, i); }

 private:
  static std::size_t idx(int j, int i) {
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(nsteps) * (i - 1);
  }
  std::vector<float> v_;
};

// ss from the audio at each step, ss22 from a quarter symbol earlier, both
// divided by their reference spectra.  nfdistort: 1 power, 2 magnitude,
// 3 |Re| + |Im| (other values leave them 0).  Writes jt65_mod5.ref, the
// power reference of ss's steps in every variant, divided by the
// variant's reference_scale.
void symspec65(spectrogram& ss, spectrogram& ss22, int nfdistort);

using lag_ccf = farray<float, -21, 75>;

// Sync correlation of bin ipk against lag (-21..75 half-symbols) in both
// spectrograms, with the lags of their largest positive values (75 when
// none is positive).
void xcor(const spectrogram& ss, const spectrogram& ss22, int ipk, lag_ccf& ccfblue,
          int& lagpk, lag_ccf& ccfblue22, int& lagpk22);

// Removes the straight line fitted to y(1..npts) away from the peak at xpk
// (points within 2 of it are left out of the fit) and scales y to unit rms
// of the fitted points.
void slope(float* y, int npts, float xpk);

struct sync65_args {
  const float* fmask = nullptr;  // 15 entries [Hz], list ends at a negative one
  int nfa = 0, nfb = 0;          // band [Hz]
  bool npass1 = false;
  int nfqso = 0;                 // receive frequency [Hz]
  bool hint_on = false;
  int nfhinted = 3;              // half-width of the hinted window [Hz]
  float thresh0 = 0;             // sync threshold
  int ipass = 1;
};

// Fills jt65_mod11.ca(1..ncand) in the order the driver tries them;
// ncandth25 counts threshold candidates with a sync above 2.5.
void sync65(const spectrogram& ss, const spectrogram& ss22, const sync65_args& a, int& ncand,
            int& ncandth25);

}  // namespace zv::jt65
