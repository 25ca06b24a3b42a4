#include "wav_input.h"

#include <sndfile.h>

namespace zv::fe {

bool read_period(const std::string& path, period_audio& out, std::string& error) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) {
    error = path + ": cannot read: " + sf_strerror(nullptr);
    return false;
  }
  if (info.samplerate != 12000 || info.channels != 1) {
    error = path + ": " + std::to_string(info.samplerate) + " Hz, " +
            std::to_string(info.channels) +
            " channel(s); only 12000 Hz mono audio can be decoded (resample it first)";
    sf_close(f);
    return false;
  }
  std::vector<double> buf(static_cast<std::size_t>(info.frames));
  const sf_count_t got = sf_readf_double(f, buf.data(), info.frames);
  sf_close(f);
  out.samples.resize(static_cast<std::size_t>(got));
  // The engine works in the scale of 16-bit integer samples.
  for (sf_count_t i = 0; i < got; ++i)
    out.samples[static_cast<std::size_t>(i)] = static_cast<float>(buf[static_cast<std::size_t>(i)] * 32768.0);
  return true;
}

}  // namespace zv::fe
