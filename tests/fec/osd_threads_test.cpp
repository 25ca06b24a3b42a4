// Ordered statistics and belief propagation from many threads at once, as
// the FT8 sections run them: each thread must get exactly the results of a
// single-threaded run.  Meant to be run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "ldpc_channel.h"

namespace zv {
namespace {

struct frame {
  float llr[174];
  std::int8_t cw[174];
  int nh = 0;
  float dmin = 0.0f;
};

void decode(frame& f, int ndeep) {
  const std::int8_t apmask[174] = {};
  std::int8_t m77[77];
  int iter = 0;
  bpdecode174_91(f.llr, apmask, 30, m77, f.cw, f.nh, iter);
  if (f.nh < 0) osd174_91(f.llr, apmask, ndeep, m77, f.cw, f.nh, f.dmin);
}

TEST(OsdThreads, ConcurrentCallsMatchSingleThreadResults) {
  test::fill_ft8_generators();
  const unsigned seed = 31337;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 2.0f);
  constexpr int kFrames = 48;
  std::vector<frame> ref(kFrames);
  for (frame& f : ref) {
    std::int8_t m77[77], cw[174];
    ch.frame(m77, cw, f.llr);
  }
  std::vector<frame> work = ref;
  for (int i = 0; i < kFrames; ++i) decode(ref[i], 3 + i % 3);

  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&work, t] {
      for (int i = t; i < kFrames; i += kThreads) decode(work[i], 3 + i % 3);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    EXPECT_EQ(work[i].nh, ref[i].nh);
    EXPECT_EQ(work[i].dmin, ref[i].dmin);
    EXPECT_TRUE(test::same_bits(work[i].cw, ref[i].cw, 174));
  }
}

}  // namespace
}  // namespace zv
