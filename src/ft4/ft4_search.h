// FT4 time and frequency search of one candidate: the baseband at the
// candidate frequency is correlated with the sync groups over a grid of
// start samples and frequency offsets, in up to three time segments, the
// most likely first; a segment that correlates well is confirmed by its
// demodulated sync bits and handed to the decoding passes.
//
// Thread rules: main thread only (the downsampler's kept spectrum and the
// process-lifetime tweak table).
#pragma once

#include <functional>

#include "ft4/ft4_dsp.h"

namespace zv::ft4 {

// The three windows of start samples (baseband samples, symbol 1) in the
// order they are searched, from the average time offset avexdt [s] of
// recent decodes (|avexdt| < 1e-6 counts as none) and the listening flag.
struct segment_window {
  int first, last;
};
void ft4_segment_windows(float avexdt, bool lswl, segment_window (&w)[3]);

// One confirmed segment: the frame's bit metrics, refined frequency f1
// [Hz] and start sample itbest.  Returns false when the passes' last
// decoding attempt failed (search the next segment), true when the
// candidate is finished.
using segment_decoder = std::function<bool(const bit_metrics&, float f1, int itbest)>;

// Searches the candidate at f0 [Hz].  newdata is passed to the first
// downsampling and cleared after it (the kept spectrum of dd4 is then
// current for the rest of the round).
void ft4_search_candidate(float f0, int& newdata, float avexdt, bool lswl,
                          const segment_decoder& decode_segment);

}  // namespace zv::ft4
