// Test-signal synthesis: one FT4 receive period of audio holding given
// messages at given frequencies, time offsets and SNRs, with white
// Gaussian noise, at the level a receiver hands the engine.
//
// Units: frequency of tone 0 in Hz, dt in s relative to the nominal start
// 0.5 s into the period, SNR in dB (signal power over noise power in a
// 2500-Hz bandwidth); audio in 16-bit sample units at 12000 samples/s.
// Thread rules: main thread, never while an FT4 decode runs (the waveform
// generator's tables are shared with the decoder).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/synth_signal.h"
#include "ft4/ft4_dsp.h"
#include "support/fstr.h"

namespace zv::ft4 {

constexpr int kSynthPeriodSamples = 73728;  // one 6.144-s period
constexpr float kSynthNominalStart = 0.5f;  // s into the period

// Packs a message: payload c77, the text it unpacks to and its 103 tones.
// Returns false with a reason when the message cannot be packed.
bool synth_message(std::string_view message, fstr<77>& c77, fstr<37>& msgsent, tones& itone,
                   std::string& error);

// One period of audio (kSynthPeriodSamples values) holding every signal,
// plus noise of rms kSynthNoiseRms unless `noise` is false; the seed fixes
// the noise and the carrier phases.  Returns false with a reason when a
// message cannot be packed.
bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error);

}  // namespace zv::ft4
