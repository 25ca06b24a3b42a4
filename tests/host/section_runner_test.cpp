// The FT8 section runner: n sections really run at once, and a runtime
// that grants fewer threads never makes them wait for ever.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "host/section_runner.h"

namespace zv {
namespace {

// Every section waits (with a time limit) until all n have arrived: only
// sections that run at the same time can all get through.
bool all_meet(int n) {
  std::atomic<int> arrived{0};
  std::atomic<int> passed{0};
  std::vector<std::atomic<int>> seen(static_cast<std::size_t>(n));
  const int got = run_concurrent_sections(n, [&](int t) {
    seen[static_cast<std::size_t>(t)] += 1;
    arrived += 1;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived.load() < n && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    if (arrived.load() == n) passed += 1;
#pragma omp barrier
  });
  if (got != n) return false;
  for (auto& s : seen)
    if (s.load() != 1) return false;
  return passed.load() == n;
}

TEST(SectionRunner, AllSectionsRunAtOnce) {
  for (int n : {1, 2, 3, 8, 24}) EXPECT_TRUE(all_meet(n)) << n << " sections";
}

TEST(SectionRunner, FewerThreadsRunNothingAndReportWhatTheyGot) {
  // Inside a parallel region with nesting off, an inner team has one thread.
  const int levels = omp_get_max_active_levels();
  omp_set_max_active_levels(1);
  int got = -1, available = -1;
  std::atomic<int> ran{0};
#pragma omp parallel num_threads(2)
  {
#pragma omp master
    {
      available = section_threads_available(4);
      got = run_concurrent_sections(4, [&](int) { ran += 1; });
    }
  }
  omp_set_max_active_levels(levels);
  EXPECT_EQ(available, 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace zv
