// Reading one receive period from a WAV file.
//
// The header of every file is checked before the engine starts; the
// samples of a file are read only when its period is handed over, into
// one buffer that the next period reuses, so memory does not grow with
// the number of files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zv::fe {

struct period_audio {
  std::vector<float> samples;  // 16-bit full scale: -32768 .. 32767
};

// Checks that the file opens and holds 12000 Hz mono audio; `frames` is
// its length in samples.  Any other rate or channel count, a directory,
// an empty file, or a file that cannot be read, gives false and a message
// in `error` that says which it is.
bool check_period(const std::string& path, long long& frames, std::string& error);

// Reads the first max_samples samples (all when the file is shorter) into
// out, checking the header again: the file may have changed since.  A
// file cut short (fewer samples than its header announces, or none) is
// read as far as it goes, and a note says so.  Samples are brought into
// 16-bit full scale: those beyond the format's own full scale (|x| > 1.0
// in a float file) are clipped and those that are not finite numbers made
// silent, and one note counts both.  `notes` is empty when there is
// nothing to say.
bool read_period(const std::string& path, std::size_t max_samples, period_audio& out,
                 std::string& error, std::vector<std::string>& notes);

}  // namespace zv::fe
