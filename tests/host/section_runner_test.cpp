// The FT8 section runner: n sections really run at once, and fewer
// threads than sections never make them wait for ever.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

#include "host/section_runner.h"

namespace zv {
namespace {

// Every section passes two barriers of n: only sections that run at the
// same time can.  A time limit turns a missing section into a failure
// instead of a hang.
TEST(SectionRunner, AllSectionsRunAtOnceAndPassBarriers) {
  for (int n : {1, 2, 3, 8, 24}) {
    SCOPED_TRACE(std::to_string(n) + " sections");
    std::barrier meet(n);
    std::atomic<int> arrived{0}, passed{0};
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
    const int got = run_concurrent_sections(n, [&](int t) {
      runs[static_cast<std::size_t>(t)] += 1;
      arrived += 1;
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (arrived.load() < n && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
      if (arrived.load() < n) return;  // not concurrent: give up rather than hang
      meet.arrive_and_wait();
      meet.arrive_and_wait();
      passed += 1;
    });
    EXPECT_EQ(got, n);
    EXPECT_EQ(passed.load(), n);
    for (auto& r : runs) EXPECT_EQ(r.load(), 1);
  }
}

TEST(SectionRunner, FewerThreadsRunNothingAndReportWhatTheyGot) {
  std::atomic<int> ran{0};
  EXPECT_EQ(section_threads_available(8, 3), 3);
  EXPECT_EQ(run_concurrent_sections(8, [&](int) { ran += 1; }, 3), 3);
  EXPECT_EQ(ran.load(), 0);
  // Planned again for what it got, the work runs.
  EXPECT_EQ(run_concurrent_sections(3, [&](int) { ran += 1; }, 3), 3);
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(section_threads_available(24), 24);
}

// The JT pair: side by side when a second thread exists (each sees the
// other arrive), in turn on the calling thread when none can be had.
TEST(SectionRunner, PairRunsSideBySideOrInTurn) {
  std::atomic<int> arrived{0};
  std::atomic<bool> both_seen[2] = {false, false};
  const auto caller = std::this_thread::get_id();
  std::thread::id where[2];
  auto section = [&](int k) {
    where[k] = std::this_thread::get_id();
    arrived += 1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < 2 && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    both_seen[k] = arrived.load() == 2;
  };
  run_section_pair([&] { section(0); }, [&] { section(1); });
  EXPECT_TRUE(both_seen[0] && both_seen[1]);
  EXPECT_EQ(where[0], caller);
  EXPECT_NE(where[1], caller);

  std::vector<int> order;
  run_section_pair([&] { order.push_back(1); }, [&] { order.push_back(2); }, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zv
