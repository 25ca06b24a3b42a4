#include "jt9/jt9_synth.h"

#include <cmath>
#include <cstdlib>

#include "codec/packjt.h"
#include "jt9/jt9_frame.h"

namespace zv::jt9 {

namespace {

constexpr double kNoiseBandwidthHz = 2500.0;

bool next_number(std::string_view& rest, float& v) {
  const std::size_t p = rest.find_first_not_of(" \t");
  if (p == std::string_view::npos) return false;
  rest.remove_prefix(p);
  const std::size_t e = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string word(rest.substr(0, e));
  char* end = nullptr;
  v = std::strtof(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  rest.remove_prefix(e);
  return true;
}

}  // namespace

bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error) {
  std::string_view rest = text;
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (!next_number(rest, s.freq_hz) || !next_number(rest, s.dt_s) || !next_number(rest, s.snr_db)) {
    error = "expected \"FREQ_HZ DT_S SNR_DB MESSAGE\", got " + quoted;
    return false;
  }
  const std::size_t a = rest.find_first_not_of(" \t");
  const std::size_t b = rest.find_last_not_of(" \t\r\n");
  s.message = a == std::string_view::npos ? std::string() : std::string(rest.substr(a, b - a + 1));
  if (s.freq_hz < 0.0f || s.freq_hz > 5000.0f) {
    error = "frequency out of range 0..5000 Hz in " + quoted;
    return false;
  }
  if (s.dt_s < -3.0f || s.dt_s > 6.0f) {
    error = "DT out of range -3..6 s in " + quoted;
    return false;
  }
  if (s.snr_db < -50.0f || s.snr_db > 60.0f) {
    error = "SNR out of range -50..60 dB in " + quoted;
    return false;
  }
  if (s.message.empty() || s.message.size() > 22) {
    error = "message must have 1 to 22 characters in " + quoted;
    return false;
  }
  return true;
}

bool synth_message(std::string_view message, bool jt10, farray<int, 1, 12>& dat,
                   fstr<22>& msgsent, farray<int, 1, 85>& itone, std::string& error) {
  if (message.empty() || message.size() > 22) {
    error = "message must have 1 to 22 characters: \"" + std::string(message) + "\"";
    return false;
  }
  int itype = 0;
  if (!packmsg(fstr<22>(message), dat.data(), itype)) {
    error = "cannot pack message \"" + std::string(message) + "\"";
    return false;
  }
  unpackmsg(dat.data(), msgsent);
  int sym[kNdata];
  gray_symbols(dat.data(), sym);
  channel_tones(sym, jt10, itone.data());
  return true;
}

bool synth_add(const std::vector<synth_signal>& signals, bool jt10, std::mt19937_64& rng,
               std::vector<float>& audio, std::string& error) {
  std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
  const double spacing = (jt10 ? 4.0 : 1.0) * kSynthRate / static_cast<double>(kNsps);
  const double pnoise = static_cast<double>(kSynthNoiseRms) * kSynthNoiseRms * kNoiseBandwidthHz /
                        (kSynthRate / 2.0);
  for (const synth_signal& s : signals) {
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 85> itone;
    if (!synth_message(s.message, jt10, dat, msgsent, itone, error)) return false;
    // Signal power a^2/2 against the noise power in 2500 Hz.
    const double amp = std::sqrt(2.0 * pnoise * std::pow(10.0, s.snr_db / 10.0));
    double phi = phase(rng);
    const long start = std::lround((1.0 + s.dt_s) * kSynthRate);
    for (int j = 1; j <= kNsym; ++j) {
      const double dphi = 2.0 * M_PI * (s.freq_hz + itone(j) * spacing) / kSynthRate;
      for (int k = 0; k < kNsps; ++k) {
        const long i = start + static_cast<long>(j - 1) * kNsps + k;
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
  if (noise) {
    std::normal_distribution<float> gauss(0.0f, kSynthNoiseRms);
    for (float& v : audio) v += gauss(rng);
  }
  return true;
}

}  // namespace zv::jt9
