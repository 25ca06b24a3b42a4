// zelvo-silence: writes a silent receive period as a 16-bit 12000 Hz mono
// WAV file.
//
//   zelvo-silence -o FILE.wav [--seconds S]     (default 15 s)
#include <sndfile.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::string out;
  double seconds = 15.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      const std::string v = argv[++i];
      // from_chars stops at the first character it cannot use, so p has to reach the end of the
      // value: "15s" yields 15 but leaves p on the "s" and is refused.
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
      if (ec != std::errc() || p != v.data() + v.size() || seconds <= 0.0 || seconds > 600.0) {
        std::fprintf(stderr, "zelvo-silence: --seconds wants a length between 0 and 600\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: zelvo-silence -o FILE.wav [--seconds S]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: zelvo-silence -o FILE.wav [--seconds S]\n");
    return 2;
  }
  SF_INFO info{};
  info.samplerate = 12000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(out.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    // There is no handle to ask after a failed open, so sf_strerror gets a null pointer and
    // reports the library's last open error.
    std::fprintf(stderr, "zelvo-silence: cannot write %s: %s\n", out.c_str(), sf_strerror(nullptr));
    return 1;
  }
  // Adding 0.5 before the truncating cast rounds to the nearest sample: 15 s gives 180,000
  // samples, and 0.00004 s (0.48 of a sample) gives none, which still counts as a successful
  // write.
  const std::vector<short> zeros(static_cast<std::size_t>(seconds * 12000.0 + 0.5), 0);
  const sf_count_t n = static_cast<sf_count_t>(zeros.size());
  const bool ok = sf_write_short(f, zeros.data(), n) == n;
  sf_close(f);
  if (!ok) {
    std::fprintf(stderr, "zelvo-silence: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
