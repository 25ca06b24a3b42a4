#include "wav_input.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace zv::fe {

namespace {

// Opens the file and checks its format; null and a message when refused.
SNDFILE* open_period(const std::string& path, SF_INFO& info, std::string& error) {
  info = SF_INFO{};
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a directory, not a WAV file";
    return nullptr;
  }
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

std::uint32_t le32(const unsigned char* b) {
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// The sample frames the data chunk of a RIFF WAVE file announces, or -1
// when the file is no such file or its chunks cannot be followed (the
// audio library then judges it alone).
long long announced_frames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return -1;
  if (std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE")
    return -1;
  unsigned block_align = 0;
  for (;;) {
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) return -1;
    const std::string id(reinterpret_cast<char*>(ch), 4);
    const std::uint32_t size = le32(ch + 4);
    if (id == "data") return block_align > 0 ? size / block_align : -1;
    if (id == "fmt " && size >= 14) {
      unsigned char fmt[14];
      if (!in.read(reinterpret_cast<char*>(fmt), 14)) return -1;
      block_align = fmt[12] | (fmt[13] << 8);
      in.seekg(static_cast<std::streamoff>(size) - 14 + (size & 1), std::ios::cur);
    } else {
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
  }
}

// A note when the file holds fewer samples than its header announces, or
// none at all; empty otherwise.
std::string shortfall_note(const std::string& path, long long frames) {
  const long long announced = announced_frames(path);
  if (announced > frames)
    return path + ": truncated: the header announces " + std::to_string(announced) +
           " samples, the file holds " + std::to_string(frames) + "; decoding those";
  if (frames <= 0) return path + ": holds no samples; decoded as a silent period";
  return "";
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
                 std::string& error, std::string& note) {
  SF_INFO info;
  SNDFILE* f = open_period(path, info, error);
  if (f == nullptr) return false;
  note = shortfall_note(path, info.frames);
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
