// Test-signal synthesis for JT9 and JT10: one 52-s receive interval of
// audio holding given messages at given frequencies, time offsets and
// SNRs, with white Gaussian noise, at the level a receiver hands the
// engine.
//
// Units: frequency of tone 0 in Hz; dt in s, symbol 1 starting (1 + dt) s
// after the first sample; SNR in dB (signal power over noise power in a
// 2500-Hz bandwidth); audio in 16-bit sample units at 12000 samples/s.
// Thread rules: pure functions of their arguments (any thread).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/synth_signal.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::jt9 {

constexpr int kSynthRate = zv::kSynthRate;       // samples/s
constexpr int kSynthPeriodSamples = 624000;      // 52 s, the JT buffer
constexpr float kSynthNoiseRms = zv::kSynthNoiseRms;

using synth_signal = zv::synth_signal;

// Parses "FREQ_HZ DT_S SNR_DB MESSAGE" as every mode does, within the
// ranges of this mode: frequency 0..5000 Hz, dt -3..6 s, a message of 1 to
// 22 characters.
bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error);

// Packs a message: its twelve 6-bit words, the text a receiver shows and
// the 85 channel tones (jt10: the JT10 tone set).  Returns false with a
// reason when the message cannot be packed.
bool synth_message(std::string_view message, bool jt10, farray<int, 1, 12>& dat,
                   fstr<22>& msgsent, farray<int, 1, 85>& itone, std::string& error);

// Adds the signals to audio (kSynthPeriodSamples values) with random
// carrier phases drawn from rng.  Returns false with a reason when a
// message cannot be packed.
bool synth_add(const std::vector<synth_signal>& signals, bool jt10, std::mt19937_64& rng,
               std::vector<float>& audio, std::string& error);

// One interval holding every signal, plus noise of rms kSynthNoiseRms
// unless `noise` is false; the seed fixes the noise and the phases.
bool synth_period(const std::vector<synth_signal>& signals, bool jt10, std::uint64_t seed,
                  bool noise, std::vector<float>& audio, std::string& error);

}  // namespace zv::jt9
