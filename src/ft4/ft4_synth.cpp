/*
 * Turns message texts into one period of test audio. Each text is packed into 77 bits, unpacked
 * again as a check and mapped to tones. The tones become a complex waveform, which is scaled to
 * its SNR, given a random carrier phase and added to the audio.
 */
#include "ft4/ft4_synth.h"

#include <cmath>
#include <random>

#include "codec/packjt77.h"
#include "ft4/ft4_frame.h"

namespace zv::ft4 {

namespace {

constexpr int kNwave = (kNsym + 2) * kNsps;  // with the smooth ends
constexpr float kTwopi = 6.2831855f;

}  // namespace

bool synth_message(std::string_view message, fstr<77>& c77, fstr<37>& msgsent, tones& itone,
                   std::string& error) {
  if (message.empty() || message.size() > 37) {
    error = "message must have 1 to 37 characters: \"" + std::string(message) + "\"";
    return false;
  }
  int i3 = -1, n3 = -1;
  pack77(fstr<37>(message), i3, n3, c77, 0);
  bool success = false;
  // Unpacked as the engine's own transmission: nothing is saved.
  unpack77(c77, 0, msgsent, success, 27, -128);
  message_bits bits;
  for (int i = 1; i <= 77; ++i) {
    // A character other than 0 or 1 fails the message even if unpacking succeeded.
    if (c77(i) != '0' && c77(i) != '1') success = false;
    bits(i) = static_cast<std::int8_t>(c77(i) == '1' ? 1 : 0);
  }
  if (!success) {
    error = "cannot pack message \"" + std::string(message) + "\"";
    return false;
  }
  // The call scrambles bits in place; c77 keeps the plain payload.
  get_ft4_tones_from_77bits(bits, itone);
  return true;
}

bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error) {
  audio.assign(kSynthPeriodSamples, 0.0f);
  // Phases are drawn before the noise, so one more signal also changes the noise for the same
  // seed.
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<float> phase(0.0f, kTwopi);
  std::vector<cfloat> cwave(kNwave);
  for (const synth_signal& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    tones itone;
    // On failure audio keeps the signals added so far, without noise.
    if (!synth_message(s.message, c77, msgsent, itone, error)) return false;
    gen_ft4wave(itone.data(), kNsym, kNsps, 12000.0f, s.freq_hz, cwave.data(), nullptr, 1, kNwave);
    const cfloat rot = std::polar(static_cast<float>(synth_amplitude(s.snr_db)), phase(rng));
    // The waveform starts one symbol (its rising end) before symbol 1.
    const long start = std::lround((kSynthNominalStart + s.dt_s) * kSynthRate) - kNsps;
    // With dt_s = 0, start is 6000 - 576 = 5424.
    add_synth_wave(audio, cwave.data(), kNwave, start, rot);
  }
  if (noise) add_synth_noise(audio, rng);
  return true;
}

}  // namespace zv::ft4
