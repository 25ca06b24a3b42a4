// Runs n pieces of work on n threads at the same time.
//
// The FT8 sections meet at barriers inside the decoder, so every section
// needs a thread of its own: running two of them one after the other on
// one thread would wait for ever at the first barrier.  The runner
// therefore starts one OpenMP team of n threads with dynamic adjustment
// off and runs nothing when the runtime grants fewer threads; the caller
// then plans for the number it got and runs again.
//
// Call from the main thread, outside any parallel region.  The body runs
// on the team's threads; the team may use OpenMP barriers.
#pragma once

#include <functional>

namespace zv {

// Number of threads a team asked for n threads would get now (1..n).
int section_threads_available(int n);

// Runs body(t) for t = 0..n-1, each on its own thread of one team, and
// returns n.  When the team has fewer than n threads, body is not run and
// the team's size is returned instead.  n <= 1 runs body(0) on the
// calling thread.
int run_concurrent_sections(int n, const std::function<void(int)>& body);

}  // namespace zv
