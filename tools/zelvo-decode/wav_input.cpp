#include "wav_input.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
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
  // The audio library calls an empty file a format it does not know.
  if (std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == 0 &&
      !ec) {
    error = path + ": the file is empty (0 bytes): no WAV header, no audio";
    return nullptr;
  }
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) {
    error = path + ": cannot read: " + sf_strerror(nullptr);
    return nullptr;
  }
  // Each fault named with its own remedy: a rate wants resampling, more
  // than one channel wants mixing down to one.
  std::string fault, remedy;
  if (info.samplerate != 12000) {
    fault = std::to_string(info.samplerate) + " Hz audio";
    remedy = "resample it to 12000 Hz";
  }
  if (info.channels != 1) {
    fault += (fault.empty() ? "" : " in ") + std::to_string(info.channels) + " channels";
    remedy += (remedy.empty() ? "" : " and ") + std::string("mix it down to mono");
  }
  if (!fault.empty()) {
    error = path + ": " + fault + "; the engine decodes 12000 Hz mono audio only (" + remedy +
            " first)";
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
                 std::string& error, std::vector<std::string>& notes) {
  notes.clear();
  SF_INFO info;
  SNDFILE* f = open_period(path, info, error);
  if (f == nullptr) return false;
  if (std::string n = shortfall_note(path, info.frames); !n.empty()) notes.push_back(n);
  const sf_count_t want = std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(max_samples));
  std::vector<double> buf(static_cast<std::size_t>(std::max<sf_count_t>(want, 0)));
  const sf_count_t got = want > 0 ? sf_readf_double(f, buf.data(), want) : 0;
  sf_close(f);
  out.samples.resize(static_cast<std::size_t>(got));
  // The engine works in the scale of 16-bit integer samples, full scale
  // 1.0 read here.  Integer files stay inside it; a float file can hold
  // anything, and is taken as a 16-bit converter would take it: beyond
  // full scale clipped, and a sample that is not a finite number (which
  // would spread through every spectrum of the period) made silent.  Only
  // samples outside the format's own range are counted: float 1.0 or the
  // top code of a 24-bit file lands within one step of 32767 and is
  // simply brought to it.
  long nclipped = 0, nsilenced = 0;
  for (sf_count_t i = 0; i < got; ++i) {
    const double x = buf[static_cast<std::size_t>(i)];
    float s;
    if (!std::isfinite(x)) {
      s = 0.0f;
      ++nsilenced;
    } else {
      if (x > 1.0 || x < -1.0) ++nclipped;
      s = static_cast<float>(std::clamp(x * 32768.0, -32768.0, 32767.0));
    }
    out.samples[static_cast<std::size_t>(i)] = s;
  }
  if (nclipped + nsilenced > 0) {
    std::string n = path + ": ";
    if (nclipped > 0) n += std::to_string(nclipped) + " sample(s) beyond full scale, clipped";
    if (nclipped > 0 && nsilenced > 0) n += "; ";
    if (nsilenced > 0) n += std::to_string(nsilenced) + " sample(s) not a finite number, made silent";
    notes.push_back(n);
  }
  return true;
}

}  // namespace zv::fe
