// Test-signal description shared by the synthesisers of every mode: the
// "FREQ_HZ DT_S SNR_DB MESSAGE" text a signal is given as, the message
// text the packers see, and the level of signal and noise in a period.
//
// Units: frequency of tone 0 in Hz, dt in s relative to the mode's nominal
// start, SNR in dB (signal power over noise power in a 2500-Hz
// bandwidth); audio in 16-bit sample units at 12000 samples/s.
// Thread rules: no shared state; any thread.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/cfloat.h"

namespace zv {

constexpr int kSynthRate = 12000;            // samples/s
constexpr float kSynthNoiseRms = 100.0f;     // noise level, 16-bit units

struct synth_signal {
  float freq_hz = 0;
  float dt_s = 0;
  float snr_db = 0;
  std::string message;
};

// What a mode accepts of a signal; the defaults suit every mode whose
// period leaves 2.5 s on either side of the nominal start.
struct synth_limits {
  float max_freq_hz = 5900.0f;  // tone 0; the mode's tones must stay below 6000 Hz
  float min_dt_s = -2.5f;
  float max_dt_s = 2.5f;
  std::size_t max_chars = 37;  // message length
};

// Parses "FREQ_HZ DT_S SNR_DB MESSAGE".  Returns false with a reason when
// a number is missing or out of range (frequency 0..max_freq_hz, DT
// min_dt_s..max_dt_s, SNR -50..60 dB) or the message is empty or longer
// than max_chars.
bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error,
                        const synth_limits& limits = {});

// The message text as the packer sees it: upper case, single blanks.
std::string normalised_message(std::string_view message);

// Peak amplitude of a constant-envelope signal whose power stands snr_db
// above the power of kSynthNoiseRms white noise in 2500 Hz.
double synth_amplitude(float snr_db);

// Adds Re(rot * wave(n)) to audio[start + n] for n = 0..nwave-1, where
// that sample exists: a signal placed in the period, possibly cut at its
// ends.
void add_synth_wave(std::vector<float>& audio, const cfloat* wave, int nwave, long start, cfloat rot);

// Adds white Gaussian noise of rms kSynthNoiseRms to every sample.
void add_synth_noise(std::vector<float>& audio, std::mt19937_64& rng);

}  // namespace zv
