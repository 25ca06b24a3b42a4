/*
 * Gives the modes their common way out: error and warning lines on standard error, tone strings,
 * and the WAV file. A mode's period function passes its finished samples to write_wav, which
 * reports trouble through error, and the mode then turns that into a message and exit code with
 * fail.
 */
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "dsp/synth_signal.h"
#include "synth_modes.h"

namespace zv::synth {

int fail(const std::string& what) {
  std::cerr << "zelvo-synth: " << what << "\n";
  return kFail;
}

void warn_if_sent_differently(const std::string& message, std::string_view sent) {
  const std::string want = normalised_message(message);
  if (want != sent) std::cerr << "zelvo-synth: \"" << message << "\" is sent as \"" << sent << "\"\n";
}

std::string tone_digits(const int* tones, int n) {
  std::string digits;
  for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + tones[i]);
  return digits;
}

bool write_wav(const std::string& path, const std::vector<float>& audio, int rate,
               std::string& error) {
  // A clipped period would carry distorted signals at other SNRs than
  // asked for: refuse it rather than write it.
  std::vector<short> pcm(audio.size());
  long nclip = 0;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    // Samples are already in 16-bit units and are rounded, not scaled: 32767.4 becomes 32767 and
    // fits, 32767.6 becomes 32768 and counts as clipped.
    const long v = std::lround(audio[i]);
    if (v < -32768L || v > 32767L) ++nclip;
    // The clamp only keeps the cast in range; a period with any clamped sample is refused below,
    // before the file is opened.
    pcm[i] = static_cast<short>(std::clamp(v, -32768L, 32767L));
  }
  if (nclip > 0) {
    error = "the period exceeds the 16-bit range (" + std::to_string(nclip) +
            " samples would clip); lower the SNR";
    return false;
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t n = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
  // Closing can fail too, so its result is checked along with the sample count, and the file is
  // closed before it is removed.
  const int rc = sf_close(f);
  if (n != static_cast<sf_count_t>(pcm.size()) || rc != 0) {
    error = "cannot write " + path;
    std::remove(path.c_str());  // no half-written period left behind
    return false;
  }
  return true;
}

}  // namespace zv::synth
