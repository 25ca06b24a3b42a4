// The scale each spectrum variant's chain works on.
//
// The candidate chain whitens the whole-period transform by the square
// root of symspec65's reference.  Taken from the variant's own spectrogram
// (power, magnitude or |Re| + |Im|) as designed, that reference leaves the
// magnitude and |Re| + |Im| passes' figures growing with the audio level;
// taken from the power spectrogram in every pass it cancels the level but
// moves those passes off the scale their thresholds were set on.  So the
// power reference is put on each variant's own scale at the calibration
// level (white noise of rms 100 in 16-bit units), where the two agree:
// every threshold on the sync strength, the sync figure and the sync-tone
// power then means what it was set to mean, at any level.
//
// The passes of the three variants do not read the SNR alike on those
// scales (the power passes read about 5 dB low), so each has its own
// factor for the report.
//
// Thread rules: none kept; constants.
#pragma once

namespace zv::jt65 {

// The power reference divided by the variant's own reference at the
// calibration level (nfdistort 1 power, 2 magnitude, 3 |Re| + |Im|; 1 for
// any other value).
float reference_scale(int nfdistort);

// The factor on a decode's sync strength that makes the SNR it reports
// true, for a decode of a pass of variant nfdistort.
float report_scale(int nfdistort);

}  // namespace zv::jt65
