#include "wisdom_cache.h"

#include <fcntl.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "state/prog_args.h"

namespace zv::fe {

namespace {

namespace fs = std::filesystem;

enum class read_status { ok, missing, failed };

read_status read_whole(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A plain file where a folder of the path should be hides no cache.
    if (errno == ENOENT || errno == ENOTDIR) return read_status::missing;
    why = std::strerror(errno);
    return read_status::failed;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      why = std::strerror(errno);
      ::close(fd);
      return read_status::failed;
    }
  }
  ::close(fd);
  return read_status::ok;
}

bool write_whole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Whether the FFT library accepts the text as wisdom of this build: a
// truncated, foreign or garbled file is refused as a whole.  The check
// loads the wisdom into this process, which plans nothing, and drops it.
// The engine's wisdom names its threaded solvers too, which the library
// knows only once its thread support is set up, as in the engine.
bool usable_wisdom(const std::string& text) {
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  static const bool threads_ready = fftwf_init_threads() != 0;
  if (!threads_ready) return false;
  const bool ok = fftwf_import_wisdom_from_string(text.c_str()) != 0;
  fftwf_forget_wisdom();
  return ok;
}

// Wisdom is a header line and one line per entry, written in the order of
// the library's hash table: the same entries can come out in another order.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t nl = std::min(text.find('\n', from), text.size());
    lines.emplace_back(text, from, nl - from);
    from = nl + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string engine_file(const std::string& data_dir) {
  return (fs::path(data_dir) / kWisdomFileName).string();
}

}  // namespace

std::string default_wisdom_cache_dir() {
  // A relative XDG_CACHE_HOME is to be ignored, as an empty one is.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return (fs::path(xdg) / "zelvodec").string();
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return (fs::path(home) / ".cache" / "zelvodec").string();
  return {};
}

wisdom_cache::wisdom_cache(std::string cache_dir) : dir_(std::move(cache_dir)) {}

void wisdom_cache::warn(const std::string& msg) {
  if (warned_) return;
  warned_ = true;
  std::fprintf(stderr, "zelvo-decode: %s\n", msg.c_str());
}

void wisdom_cache::seed(const std::string& data_dir) {
  if (dir_.empty()) return;
  const std::string cached = engine_file(dir_);
  std::string text, why;
  switch (read_whole(cached, text, why)) {
    case read_status::missing: return;
    case read_status::failed:
      warn("cannot read the FFT wisdom cache " + cached + " (" + why + "); planning afresh");
      return;
    case read_status::ok: break;
  }
  if (!usable_wisdom(text)) {
    warn("the FFT wisdom cache " + cached + " is not usable wisdom; planning afresh");
    return;
  }
  const std::string copy = engine_file(data_dir);
  const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && write_whole(fd, text);
  if (fd >= 0) ::close(fd);
  if (!written) {
    warn("cannot copy the FFT wisdom cache to " + copy + "; planning afresh");
    ::unlink(copy.c_str());
    return;
  }
  seeded_ = std::move(text);
}

void wisdom_cache::keep(const std::string& data_dir) {
  if (dir_.empty()) return;
  std::string text, why;
  // No file: the engine ended before it set up its transforms.
  if (read_whole(engine_file(data_dir), text, why) != read_status::ok) return;
  if (sorted_lines(text) == sorted_lines(seeded_)) return;  // nothing new was planned
  if (!usable_wisdom(text)) return;
  const std::string cached = engine_file(dir_);
  std::error_code ec;
  fs::create_directories(dir_, ec);
  // The temporary file sits beside the cached one, so that the rename
  // stays within one file system.
  std::string tmpl = cached + ".XXXXXX";
  const int fd = ec ? -1 : ::mkstemp(tmpl.data());
  if (fd < 0) {
    warn("cannot save the FFT wisdom to " + cached + " (" +
         (ec ? ec.message() : std::string(std::strerror(errno))) + ")");
    return;
  }
  const bool written = write_whole(fd, text);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(tmpl.c_str(), cached.c_str()) != 0) {
    warn("cannot save the FFT wisdom to " + cached + " (" + std::strerror(errno) + ")");
    ::unlink(tmpl.c_str());
  }
}

}  // namespace zv::fe
