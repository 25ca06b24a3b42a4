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

constexpr float kNoiseBandwidthHz = 2500.0f;
constexpr int kNsps = 1920;
constexpr int kNwave = 79 * kNsps;

bool next_number(std::string_view& rest, float& v) {
  std::size_t p = rest.find_first_not_of(" \t");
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
  if (!next_number(rest, s.freq_hz) || !next_number(rest, s.dt_s) || !next_number(rest, s.snr_db)) {
    error = "expected \"FREQ_HZ DT_S SNR_DB MESSAGE\", got \"" + std::string(text) + "\"";
    return false;
  }
  const std::size_t a = rest.find_first_not_of(" \t");
  const std::size_t b = rest.find_last_not_of(" \t\r\n");
  s.message = a == std::string_view::npos ? std::string() : std::string(rest.substr(a, b - a + 1));
  // The eight tones span 43.75 Hz above tone 0 and must stay below half
  // the sample rate.
  if (s.freq_hz < 0.0f || s.freq_hz > 5900.0f) {
    error = "frequency out of range 0..5900 Hz in \"" + std::string(text) + "\"";
    return false;
  }
  if (s.dt_s < -2.5f || s.dt_s > 2.5f) {
    error = "DT out of range -2.5..2.5 s in \"" + std::string(text) + "\"";
    return false;
  }
  if (s.snr_db < -50.0f || s.snr_db > 60.0f) {
    error = "SNR out of range -50..60 dB in \"" + std::string(text) + "\"";
    return false;
  }
  if (s.message.empty() || s.message.size() > 37) {
    error = "message must have 1 to 37 characters in \"" + std::string(text) + "\"";
    return false;
  }
  return true;
}

void synth_prepare() {
  make_ft8_pulse();
  make_ft8_ctab();
  ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
}

std::string normalised_message(std::string_view message) {
  std::string out;
  for (char c : message) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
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
  if (msgsent == "*** bad message ***") {
    error = "cannot pack message \"" + std::string(message) + "\"";
    return false;
  }
  for (int i = 1; i <= 77; ++i) c77(i) = static_cast<char>('0' + bits(i));
  return true;
}

bool synth_period(const std::vector<synth_signal>& signals, std::uint64_t seed, bool noise,
                  std::vector<float>& audio, std::string& error) {
  synth_prepare();
  audio.assign(kSynthPeriodSamples, 0.0f);
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<float> phase(0.0f, ft8_mod1.twopi);

  std::vector<cfloat> cwave(kNwave);
  for (const synth_signal& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, 79> itone;
    if (!synth_message(s.message, c77, msgsent, itone, error)) return false;
    gen_ft8cwave(std::as_const(itone).span(), 79, kNsps, s.freq_hz,
                 fspan<cfloat>(cwave.data(), 1, kNwave), kNwave);
    // Signal power a^2/2 against noise power rms^2 * 2500/6000.
    const double pnoise = static_cast<double>(kSynthNoiseRms) * kSynthNoiseRms *
                          kNoiseBandwidthHz / (kSynthRate / 2.0);
    const double amp = std::sqrt(2.0 * pnoise * std::pow(10.0, s.snr_db / 10.0));
    const cfloat rot = std::polar(static_cast<float>(amp), phase(rng));
    const long start = std::lround((kSynthNominalStart + s.dt_s) * kSynthRate);
    for (int n = 0; n < kNwave; ++n) {
      const long i = start + n;
      if (i < 0 || i >= kSynthPeriodSamples) continue;
      audio[static_cast<std::size_t>(i)] += (rot * cwave[static_cast<std::size_t>(n)]).real();
    }
  }
  if (noise) {
    std::normal_distribution<float> gauss(0.0f, kSynthNoiseRms);
    for (float& v : audio) v += gauss(rng);
  }
  return true;
}

}  // namespace ft8
}  // namespace zv
