// Test-signal synthesis: one FT8 receive period of audio holding given
// messages at given frequencies, time offsets and SNRs, with white
// Gaussian noise, at the level a receiver hands the engine.
//
// Units: frequency of tone 0 in Hz, dt in s relative to the nominal start
// 0.5 s into the period, SNR in dB (signal power over noise power in a
// 2500-Hz bandwidth); audio in 16-bit sample units at 12000 samples/s.
// Thread rules: main thread, never while FT8 sections run (the tables it
// builds are shared, and packing may touch the call-sign tables).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/synth_signal.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {
namespace ft8 {

using zv::kSynthNoiseRms;
using zv::kSynthRate;
constexpr int kSynthPeriodSamples = 180000;  // one 15-s period
constexpr float kSynthNominalStart = 0.5f;   // s into the period

// The signal text and its parser are shared by every mode.
using zv::normalised_message;
using zv::parse_synth_signal;
using zv::synth_signal;

// Builds the waveform and encoder tables synthesis needs (idempotent).
void synth_prepare();

// Packs a message: payload c77, the text it unpacks to and its 79 tones.
// Returns false with a reason when the message cannot be packed.
bool synth_message(std::string_view message, fstr<77>& c77, fstr<37>& msgsent,
                   farray<int, 1, 79>& itone, std::string& error);

// One period of audio (kSynthPeriodSamples values) holding every signal,
// plus noise of rms kSynthNoiseRms unless `noise` is false; the seed fixes
// the noise and the carrier phases.  Returns false with a reason when a
// message cannot be packed.
bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error);

}  // namespace ft8
}  // namespace zv
