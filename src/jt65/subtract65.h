// Removal of a decoded JT65 signal from the period's audio.
//
// Thread rules: the JT65 decoding thread only; changes jt65_mod6.dd in
// place and reads jt65_mod2.correct (the channel tones of the decode).
#pragma once

namespace zv::jt65 {

// freqa1 [Hz] sync-tone frequency; dtx [s] raw time offset (the frame
// starts at sample nint(dtx * 12000) + 1 of dd); a2 [Hz] drift across the
// 56-s span centred on sample 336,000; nfilt the smoothing width in
// samples (only the first call's value is used); jt65bc: data tones at
// twice / three times the spacing.  Samples outside dd are neither read
// nor written.
void subtract65(float freqa1, float dtx, float a2, int nfilt, const bool* jt65bc);

}  // namespace zv::jt65
