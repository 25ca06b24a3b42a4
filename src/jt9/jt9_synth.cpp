/*
 * Builds test audio by summing one continuous-phase tone sequence per signal into a buffer and
 * then adding noise if asked. Each message is packed into 6-bit words, Gray coded and laid out
 * with the sync symbols as 85 channel tones. One generator supplies the carrier phases first and
 * the noise after them, so the same seed and signal list repeat the same audio, while adding a
 * signal also changes the noise.
 */
#include "jt9/jt9_synth.h"

#include <cmath>

#include "codec/packjt.h"
#include "jt9/jt9_frame.h"

namespace zv::jt9 {

bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error) {
  // The long interval leaves room for late starts; 22 characters is what
  // the 72-bit message can carry.
  static constexpr synth_limits kLimits{5000.0f, -3.0f, 6.0f, 22};
  return zv::parse_synth_signal(text, s, error, kLimits);
}

bool synth_message(std::string_view message, bool jt10, farray<int, 1, 12>& dat,
                   fstr<22>& msgsent, farray<int, 1, 85>& itone, std::string& error) {
  if (!pack_sent_message(message, dat.data(), msgsent, error)) return false;
  int sym[kNdata];
  gray_symbols(dat.data(), sym);
  channel_tones(sym, jt10, itone.data());
  return true;
}

bool synth_add(const std::vector<synth_signal>& signals, bool jt10, std::mt19937_64& rng,
               std::vector<float>& audio, std::string& error) {
  std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
  // 12000 / 6912 gives 1.736 Hz for JT9, and four times that, 6.944 Hz, for JT10.
  const double spacing = (jt10 ? 4.0 : 1.0) * kSynthRate / static_cast<double>(kNsps);
  for (const synth_signal& s : signals) {
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 85> itone;
    // Signals ahead of a failing one have already been added to audio.
    if (!synth_message(s.message, jt10, dat, msgsent, itone, error)) return false;
    const double amp = synth_amplitude(s.snr_db);
    double phi = phase(rng);
    const long start = std::lround((1.0 + s.dt_s) * kSynthRate);
    for (int j = 1; j <= kNsym; ++j) {
      const double dphi = 2.0 * M_PI * (s.freq_hz + itone(j) * spacing) / kSynthRate;
      for (int k = 0; k < kNsps; ++k) {
        const long i = start + static_cast<long>(j - 1) * kNsps + k;
        // Samples outside the buffer are dropped while the phase still advances: dt -3 starts at
        // sample -24000, so two seconds are cut.
        if (i >= 0 && i < static_cast<long>(audio.size()))
          audio[static_cast<std::size_t>(i)] += static_cast<float>(amp * std::cos(phi));
        phi = std::fmod(phi + dphi, 2.0 * M_PI);
      }
    }
  }
  return true;
}

bool synth_period(const std::vector<synth_signal>& signals, bool jt10, std::uint64_t seed,
                  bool noise, std::vector<float>& audio, std::string& error) {
  audio.assign(kSynthPeriodSamples, 0.0f);
  std::mt19937_64 rng(seed);
  if (!synth_add(signals, jt10, rng, audio, error)) return false;
  if (noise) add_synth_noise(audio, rng);
  return true;
}

}  // namespace zv::jt9
