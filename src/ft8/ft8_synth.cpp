/*
 * Turns message texts into one period of audio: each text is packed into 79 tones, shaped into a
 * complex waveform and added to a shared buffer, with noise last. The tables in ft8_mod1 must
 * exist before tones or waveforms are made. One seeded generator serves both phases and noise, so
 * another signal also changes the noise.
 */
#include "ft8/ft8_synth.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>

#include "fec/fec.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_waveform.h"

namespace zv {
namespace ft8 {

namespace {

constexpr int kNsps = 1920;
constexpr int kNwave = 79 * kNsps;

}  // namespace

void synth_prepare() {
  make_ft8_pulse();
  make_ft8_ctab();
  ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
}

bool synth_message(std::string_view message, fstr<77>& c77, fstr<37>& msgsent,
                   farray<int, 1, 79>& itone, std::string& error) {
  if (message.empty() || message.size() > 37) {
    error = "message must have 1 to 37 characters: \"" + std::string(message) + "\"";
    return false;
  }
  int i3 = -1, n3 = -1;
  farray<std::int8_t, 1, 77> bits;
  genft8_dec(fstr<37>(message), i3, n3, 0, msgsent, bits, itone);
  // Failure shows only in this text; the tones are then all zero.
  if (msgsent == "*** bad message ***") {
    error = "cannot pack message \"" + std::string(message) + "\"";
    return false;
  }
  for (int i = 1; i <= 77; ++i) c77(i) = static_cast<char>('0' + bits(i));
  return true;
}

bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error) {
  // Must precede the phase distribution below, whose upper bound twopi is set here.
  synth_prepare();
  audio.assign(kSynthPeriodSamples, 0.0f);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<float> phase(0.0f, ft8_mod1.twopi);

  std::vector<cfloat> cwave(kNwave);
  for (const synth_signal& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, 79> itone;
    // On failure, audio keeps the signals already added.
    if (!synth_message(s.message, c77, msgsent, itone, error)) return false;
    gen_ft8cwave(std::as_const(itone).span(), 79, kNsps, s.freq_hz,
                 fspan<cfloat>(cwave.data(), 1, kNwave), kNwave);
    const double amp = synth_amplitude(s.snr_db);
    const cfloat rot = std::polar(static_cast<float>(amp), phase(rng));
    // dt_s 0.2 gives (0.5 + 0.2) * 12000 = 8400; below -0.5 the start is negative.
    const long start = std::lround((kSynthNominalStart + s.dt_s) * kSynthRate);
    add_synth_wave(audio, cwave.data(), kNwave, start, rot);
  }
  if (noise) add_synth_noise(audio, rng);
  return true;
}

}  // namespace ft8
}  // namespace zv
