/*
 * Turns a one-line text description of a test signal into checked values and supplies the steps
 * that mix such a signal into a period of audio. The parser takes three numbers off the front of
 * the text, keeps the trimmed remainder as the message, then tests the ranges in turn and reports
 * the first failure. Amplitude and noise both rest on kSynthNoiseRms, so the requested SNR holds
 * only if the noise is added at that level. The wave and noise steps add to what the buffer holds,
 * so several signals can be summed.
 */
#include "dsp/synth_signal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zv {

namespace {

constexpr float kNoiseBandwidthHz = 2500.0f;

// Takes one blank-delimited word off the front of rest. The whole word must be a finite number, so
// "1500Hz", "nan" and "1e99" fail. On failure v may already be overwritten.
bool next_number(std::string_view& rest, float& v) {
  std::size_t p = rest.find_first_not_of(" \t");
  if (p == std::string_view::npos) return false;
  rest.remove_prefix(p);
  const std::size_t e = std::min(rest.find_first_of(" \t"), rest.size());
  // strtof needs a terminated string, which a view does not promise, hence the copy.
  const std::string word(rest.substr(0, e));
  char* end = nullptr;
  v = std::strtof(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) return false;
  rest.remove_prefix(e);
  return true;
}

// A limit as the error text shows it: "5900", "-2.5".
std::string shown(float v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

}  // namespace

bool parse_synth_signal(std::string_view text, synth_signal& s, std::string& error,
                        const synth_limits& limits) {
  std::string_view rest = text;
  if (!next_number(rest, s.freq_hz) || !next_number(rest, s.dt_s) || !next_number(rest, s.snr_db)) {
    error = "expected \"FREQ_HZ DT_S SNR_DB MESSAGE\", got \"" + std::string(text) + "\"";
    return false;
  }
  const std::size_t a = rest.find_first_not_of(" \t");
  // Line ends are trimmed at the back too, so a line read with its CR LF works; blanks inside the
  // message stay.
  const std::size_t b = rest.find_last_not_of(" \t\r\n");
  s.message = a == std::string_view::npos ? std::string() : std::string(rest.substr(a, b - a + 1));
  if (s.freq_hz < 0.0f || s.freq_hz > limits.max_freq_hz) {
    error = "frequency out of range 0.." + shown(limits.max_freq_hz) + " Hz in \"" +
            std::string(text) + "\"";
    return false;
  }
  if (s.dt_s < limits.min_dt_s || s.dt_s > limits.max_dt_s) {
    error = "DT out of range " + shown(limits.min_dt_s) + ".." + shown(limits.max_dt_s) +
            " s in \"" + std::string(text) + "\"";
    return false;
  }
  if (s.snr_db < -50.0f || s.snr_db > 60.0f) {
    error = "SNR out of range -50..60 dB in \"" + std::string(text) + "\"";
    return false;
  }
  // The length is in bytes of the trimmed text, before normalised_message collapses any blanks.
  if (s.message.empty() || s.message.size() > limits.max_chars) {
    error = "message must have 1 to " + std::to_string(limits.max_chars) + " characters in \"" +
            std::string(text) + "\"";
    return false;
  }
  return true;
}

std::string normalised_message(std::string_view message) {
  std::string out;
  for (char c : message) {
    if (c == ' ' || c == '\t') {
      // A blank is added only after a non-blank, which drops leading blanks and merges runs: " cq
      // test " becomes "CQ TEST" once the last blank is popped.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

double synth_amplitude(float snr_db) {
  // Signal power a^2/2 against noise power rms^2 * 2500/6000.
  const double pnoise = static_cast<double>(kSynthNoiseRms) * kSynthNoiseRms * kNoiseBandwidthHz /
                        (kSynthRate / 2.0);
  // Noise power in 2500 Hz is 100^2 * 2500/6000 = 4166.7, so 0 dB gives an amplitude of about 91.3
  // and -20 dB about 9.13.
  return std::sqrt(2.0 * pnoise * std::pow(10.0, snr_db / 10.0));
}

void add_synth_wave(std::vector<float>& audio, const cfloat* wave, int nwave, long start, cfloat rot) {
  const long size = static_cast<long>(audio.size());
  // A negative start skips the head of the wave: with start = -3 the first sum is audio[0] +=
  // wave[3].
  for (long n = std::max(0L, -start); n < nwave && start + n < size; ++n)
    audio[static_cast<std::size_t>(start + n)] += (rot * wave[n]).real();
}

void add_synth_noise(std::vector<float>& audio, std::mt19937_64& rng) {
  // Built anew on each call, so no spare deviate carries over and the noise follows from the state
  // of rng alone.
  std::normal_distribution<float> gauss(0.0f, kSynthNoiseRms);
  for (float& v : audio) v += gauss(rng);
}

}  // namespace zv
