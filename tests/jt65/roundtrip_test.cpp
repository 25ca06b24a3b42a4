// Round trips through the JT65 library: synthesise, decode, compare.
#include <gtest/gtest.h>

#include "jt65_test_util.h"

namespace zv::jt65test {
namespace {

TEST(Jt65RoundTrip, SingleSignalsDecodeToTheirText) {
  collecting_decoder d;
  load_period({{1200.0f, 0.3f, -15.0f, "CQ K1JRW FN42"}}, 11);
  auto lines = decode(d);
  for (auto& l : lines) std::printf("%4d %5.1f %5d %s %c\n", l.snr, l.dt, l.freq, l.msg.c_str(), l.servis);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].msg, "CQ K1JRW FN42");
}

}  // namespace
}  // namespace zv::jt65test
