// A mono 12000-Hz WAV file of 32-bit float samples (full scale 1.0), for
// the stand-in's float path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zv::test {

inline void write_float_wav(const std::filesystem::path& path, const std::vector<float>& x) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data = static_cast<std::uint32_t>(4 * x.size());
  f.write("RIFF", 4);
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(3);  // IEEE float
  u16(1);
  u32(12000);
  u32(48000);
  u16(4);
  u16(32);
  f.write("data", 4);
  u32(data);
  f.write(reinterpret_cast<const char*>(x.data()), static_cast<std::streamsize>(data));
}

}  // namespace zv::test
