#include "wav_input.h"

#include <sndfile.h>

#include <algorithm>

namespace zv::fe {

namespace {

// Opens the file and checks its format; null and a message when refused.
SNDFILE* open_period(const std::string& path, SF_INFO& info, std::string& error) {
  info = SF_INFO{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) {
    error = path + ": cannot read: " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.samplerate != 12000 || info.channels != 1) {
    error = path + ": " + std::to_string(info.samplerate) + " Hz, " +
            std::to_string(info.channels) +
            " channel(s); only 12000 Hz mono audio can be decoded (resample it first)";
    sf_close(f);
    return nullptr;
  }
  return f;
}

}  // namespace

bool check_period(const std::string& path, long long& frames, std::string& error) {
  SF_INFO info;
  SNDFILE* f = open_period(path, info, error);
  if (f == nullptr) return false;
  frames = info.frames;
  sf_close(f);
  return true;
}

bool read_period(const std::string& path, std::size_t max_samples, period_audio& out,
                 std::string& error) {
  SF_INFO info;
  SNDFILE* f = open_period(path, info, error);
  if (f == nullptr) return false;
  const sf_count_t want = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(max_samples));
  std::vector<double> buf(static_cast<std::size_t>(std::max<sf_count_t>(want, 0)));
  const sf_count_t got = want > 0 ? sf_readf_double(f, buf.data(), want) : 0;
  sf_close(f);
  out.samples.resize(static_cast<std::size_t>(got));
  // The engine works in the scale of 16-bit integer samples.
  for (sf_count_t i = 0; i < got; ++i)
    out.samples[static_cast<std::size_t>(i)] =
        static_cast<float>(buf[static_cast<std::size_t>(i)] * 32768.0);
  return true;
}

}  // namespace zv::fe
