// The SNR a JT65 decoded line reports, from the candidate's sync strength.
//
// Thread rules: no state.
#pragma once

namespace zv::jt65 {

// 10 log10(sync2) with the small-signal correction, rounded and limited to
// -30..-1 dB.  A sync strength at or below zero (or not a number) reports
// -30 dB rather than an undefined value.
int report_snr(float sync2);

}  // namespace zv::jt65
