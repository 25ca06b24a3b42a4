// Test-signal synthesis for JT65: one-minute receive periods holding given
// messages at given frequencies, time offsets and SNRs, in white Gaussian
// noise at the level a receiver hands the engine.
//
// Frame: 126 symbols of 4096/11025 s; symbol k sends the sync tone f0
// where the sync pattern jt65_mod4.prc(k) is set, otherwise data tone v at
// f0 + (v + 2) x 11025/4096 Hz.  The 63 data values are the RS(63,12)
// codeword of the 72-bit message, interleaved and Gray coded.
//
// Units: f0 (the sync tone) in Hz; dt in s with symbol 1 at (1.0 + dt) s
// into the period; SNR in dB, signal power over the noise power in 2500
// Hz; audio in 16-bit sample units at 12000 samples/s.
// Thread rules: packing is not reentrant across threads; main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/synth_signal.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::jt65 {

constexpr int kSynthRate = zv::kSynthRate;       // samples/s
constexpr int kSynthPeriodSamples = 624000;      // 52 s
constexpr float kSynthNominalStart = 1.0f;       // s into the period

using synth_signal = zv::synth_signal;

// Parses "FREQ_HZ DT_S SNR_DB MESSAGE" as every mode does, and refuses a
// message of more than 22 characters or a sync tone above 5800 Hz.
bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error);

// Packs a message: its twelve 6-bit words, the text they unpack to and the
// 126 channel tones (0 the sync tone, v + 2 data value v).
bool synth_message(std::string_view message, farray<int, 1, 12>& dat, fstr<22>& msgsent,
                   farray<int, 1, 126>& tones, std::string& error);

// Adds the signals (no noise) to audio[0..n-1], sample 0 being the start
// of the period; the seed fixes the carrier phases.  For periods shared
// with other modes.
bool add_signals(const std::vector<synth_signal>& signals, std::uint64_t seed, float* audio,
                 int n, std::string& error);

// One period (kSynthPeriodSamples values): the signals plus noise of rms
// kSynthNoiseRms unless `noise` is false; the seed fixes noise and phases.
bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error);

}  // namespace zv::jt65
