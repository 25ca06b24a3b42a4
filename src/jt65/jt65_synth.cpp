/*
 * Builds JT65 test audio through a chain of calls: synth_period clears the buffer and hands it to
 * add_signals, which asks synth_message for the 126 tones of each signal and adds a
 * phase-continuous cosine. Encoding keeps a fixed order because each step works on the result of
 * the one before: pack, Reed-Solomon, interleave, Gray code, then merge with the sync pattern.
 * Noise comes last and from its own generator, so a seed gives the same signals with or without
 * it. A message that cannot be packed ends the chain with false.
 */
#include "jt65/jt65_synth.h"

#include <cmath>
#include <random>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "state/jt65_mod4.h"

namespace zv::jt65 {

namespace {
constexpr double kSymbolS = 4096.0 / 11025.0;
constexpr double kSpacingHz = 11025.0 / 4096.0;
}  // namespace

bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error) {
  if (!zv::parse_synth_signal(text, s, error)) return false;
  // The 66 tone slots span 178 Hz above the sync tone.
  if (s.freq_hz > 5800.0f) {
    error = "frequency out of range 0..5800 Hz in \"" + std::string(text) + "\"";
    return false;
  }
  if (s.message.size() > 22) {
    error = "message must have 1 to 22 characters in \"" + std::string(text) + "\"";
    return false;
  }
  return true;
}

bool synth_message(std::string_view message, farray<int, 1, 12>& dat, fstr<22>& msgsent,
                   farray<int, 1, 126>& tones, std::string& error) {
  if (!pack_sent_message(message, dat.data(), msgsent, error)) return false;
  farray<int, 1, 63> sent;
  rs_encode(dat.data(), sent.data());
  interleave63(sent.data(), 1);
  graycode(sent.data(), 63, 1, sent.data());
  int j = 0;
  // Data value 0 becomes tone 2 and 63 becomes tone 65; tone 1 stays unused. The pattern must
  // leave exactly 63 positions clear, or j runs past sent.
  for (int k = 1; k <= 126; ++k) tones(k) = jt65_mod4.prc(k) ? 0 : sent(++j) + 2;
  return true;
}

bool add_signals(const std::vector<synth_signal>& signals, std::uint64_t seed, float* audio,
                 int n, std::string& error) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> phase0(0.0, 2.0 * M_PI);
  for (const synth_signal& s : signals) {
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 126> tones;
    // Signals ahead of the failing one are already in audio by then.
    if (!synth_message(s.message, dat, msgsent, tones, error)) return false;
    const double amp = synth_amplitude(s.snr_db);
    double phi = phase0(rng);
    const double t0 = kSynthNominalStart + s.dt_s;
    const long first = std::lround(t0 * kSynthRate);
    const long last = std::lround((t0 + 126 * kSymbolS) * kSynthRate);
    for (long i = first; i < last; ++i) {
      const double t = static_cast<double>(i - first) / kSynthRate;
      const int k = std::min(126, 1 + static_cast<int>(t / kSymbolS));
      const double f = s.freq_hz + kSpacingHz * tones(k);
      // Samples outside the buffer still advance phi, so a signal cut at the start keeps its
      // waveform.
      if (i >= 0 && i < n) audio[i] += static_cast<float>(amp * std::cos(phi));
      phi = std::fmod(phi + 2.0 * M_PI * f / kSynthRate, 2.0 * M_PI);
    }
  }
  return true;
}

bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error) {
  audio.assign(kSynthPeriodSamples, 0.0f);
  if (!add_signals(signals, seed, audio.data(), kSynthPeriodSamples, error)) return false;
  if (noise) {
    std::mt19937_64 rng(seed ^ 0x9e3779b97f4a7c15ULL);
    add_synth_noise(audio, rng);
  }
  return true;
}

}  // namespace zv::jt65
