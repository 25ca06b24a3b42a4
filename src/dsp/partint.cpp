// Late-start fill: the captured audio is moved to its true place in the
// period and the missing head is filled with uniform noise.
#include <algorithm>
#include <cstring>

#include "dsp/dsp.h"
#include "state/ft8_mod1.h"
#include "dsp/status_line.h"
#include "state/ft4_mod1.h"
#include "state/jt65_mod6.h"
#include "support/numfmt.h"

namespace zv {
namespace {

constexpr int kSamplesPerDelayUnit = 1200;  // 0.1 s at 12000 samples/s

// buf holds samples 1..len at buf[0..len-1].
void late_start_fill(float* buf, long len, int ndelay, int nutc, int time_digits) {
  // Delays beyond the buffer fill all of it; a delay of 0 or less moves
  // and fills nothing.
  const long long want = static_cast<long long>(kSamplesPerDelayUnit) * ndelay;
  const long n = static_cast<long>(std::clamp<long long>(want, 0, len));
  if (n > 0 && n < len) std::memmove(buf + n, buf, sizeof(float) * static_cast<std::size_t>(len - n));
  for (long i = 0; i < n; ++i) buf[i] = 10.0f * ran_uniform.next() - 5.0f;
  write_status_line(fmt_i(nutc, time_digits, time_digits) + "  partial loss of data" +
                    std::string(21, ' ') + "d");
}

}  // namespace

void partint(int ndelay, int nutc) {
  late_start_fill(jt65_mod6.dd.data(), jt65_mod6.dd.size(), ndelay, nutc, 4);
}

void partintft4(int& ndelay, int nutc) {
  if (ndelay > 50) ndelay = 50;
  late_start_fill(ft4_mod1.dd4.data(), ft4_mod1.dd4.size(), ndelay, nutc, 6);
}

void partintft8(int& ndelay, int nutc) {
  if (ndelay > 120) ndelay = 120;
  late_start_fill(ft8_mod1.dd8.data(), ft8_mod1.dd8.size(), ndelay, nutc, 6);
}

}  // namespace zv
