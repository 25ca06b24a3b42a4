#include "platform/platform.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace zv {

void sleep_msec(int n) {
  if (n <= 0) return;
  // The product is formed in 32 bits as the callers expect; the callers'
  // sleeps are at most a few hundred milliseconds.
  zv::usleep(static_cast<unsigned int>(n) * 1000u);
}

void usleep(unsigned int us) {
  const unsigned int ms = us / 1000u;
  if (ms == 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool file_exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

float sec_midn() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto since_epoch = now.time_since_epoch();
  const double frac =
      std::chrono::duration<double>(since_epoch - std::chrono::duration_cast<std::chrono::seconds>(since_epoch))
          .count();
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + frac);
}

}  // namespace zv
