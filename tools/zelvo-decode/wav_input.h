// Reading one receive period from a WAV file.
#pragma once

#include <string>
#include <vector>

namespace zv::fe {

struct period_audio {
  std::vector<float> samples;  // 16-bit full scale: -32768 .. 32767
};

// Reads a 12000 Hz mono file.  Any other rate or channel count, or a file
// that cannot be read, gives false and a message in `error`.
bool read_period(const std::string& path, period_audio& out, std::string& error);

}  // namespace zv::fe
