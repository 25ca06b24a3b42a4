// Runs n pieces of work on n threads at the same time.
//
// The FT8 sections meet at barriers inside the decoder, so every section
// needs a thread of its own: running two of them one after the other on
// one thread would wait for ever at the first barrier.  The runner starts
// n - 1 threads beside the calling thread and lets the work begin only
// when all of them exist; when fewer can be had it runs nothing and says
// how many it got, and the caller plans for that number and runs again.
// Plain threads (not an OpenMP team) so that the race checker sees every
// start, hand-over and join.
//
// Call from the main thread.  The body runs on n threads at once.
#pragma once

#include <climits>
#include <functional>

namespace zv {

// Number of threads (1..n) that could run at once now, the calling thread
// included; thread_limit caps it as a runtime limit would.
int section_threads_available(int n, int thread_limit = INT_MAX);

// Runs body(t) for t = 0..n-1 at the same time, t = 0 on the calling
// thread, and returns n after all have returned.  When fewer than n
// threads can be had (or thread_limit < n), body is not run at all and the
// number of threads that could be had is returned instead.  n <= 1 runs
// body(0) on the calling thread.
int run_concurrent_sections(int n, const std::function<void(int)>& body,
                            int thread_limit = INT_MAX);

}  // namespace zv
