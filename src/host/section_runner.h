// Runs the decoders' concurrent sections on plain threads.
//
// FT8: n pieces of work on n threads at the same time.
//
// The FT8 sections meet at barriers inside the decoder, so every section
// needs a thread of its own: running two of them one after the other on
// one thread would wait for ever at the first barrier.  The runner starts
// n - 1 threads beside the calling thread and lets the work begin only
// when all of them exist; when fewer can be had it runs nothing and says
// how many it got, and the caller plans for that number and runs again.
// JT65/JT9 pair: two pieces of work that never wait for each other, side
// by side when a second thread can be had, else one after the other.
//
// Plain threads (not an OpenMP team) so that the race checker sees every
// start, hand-over and join.
//
// Call from the main thread.  The bodies run on their own threads at once.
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

// Runs first() on the calling thread and second() on a helper thread at
// the same time and returns when both have returned.  When no helper can
// be started (or thread_limit < 2) both run on the calling thread, first()
// then second().
void run_section_pair(const std::function<void()>& first, const std::function<void()>& second,
                      int thread_limit = INT_MAX);

}  // namespace zv
