#include "host/section_runner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zv {

namespace {

// The FT8 sections' helper threads live for the process: helper t always
// runs section t + 1, so the work areas each section keeps per thread (and
// the transform plans made for them) are built once, not per request.
class section_pool {
 public:
  ~section_pool() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Grows the pool towards n - 1 helpers (fewer when thread_limit or the
  // system says so); returns the threads available, the caller included.
  int grow(int n, int thread_limit) {
    std::lock_guard lock(mu_);
    while (static_cast<int>(threads_.size()) + 1 < std::min(n, thread_limit)) {
      const int t = static_cast<int>(threads_.size()) + 1;
      try {
        threads_.emplace_back([this, t] { loop(t); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return std::min({n, thread_limit, static_cast<int>(threads_.size()) + 1});
  }

  // body(0) here, body(1..n-1) on helpers 1..n-1, all at once.
  void run(int n, const std::function<void(int)>& body) {
    {
      std::lock_guard lock(mu_);
      body_ = &body;
      nactive_ = n;
      remaining_ = n - 1;
      ++generation_;
    }
    work_.notify_all();
    body(0);
    std::unique_lock lock(mu_);
    done_.wait(lock, [&] { return remaining_ == 0; });
    body_ = nullptr;
  }

 private:
  void loop(int t) {
    long seen = 0;
    std::unique_lock lock(mu_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (t >= nactive_) continue;
      const std::function<void(int)>* body = body_;
      lock.unlock();
      (*body)(t);
      lock.lock();
      if (--remaining_ == 0) done_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* body_ = nullptr;
  long generation_ = 0;
  int nactive_ = 0;
  int remaining_ = 0;
  bool stop_ = false;
};

section_pool& pool() {
  static section_pool p;
  return p;
}

}  // namespace

int section_threads_available(int n, int thread_limit) {
  if (n <= 1) return 1;
  return pool().grow(n, thread_limit);
}

int run_concurrent_sections(int n, const std::function<void(int)>& body, int thread_limit) {
  if (n <= 1) {
    body(0);
    return 1;
  }
  const int got = pool().grow(n, thread_limit);
  if (got < n) return got;
  pool().run(n, body);
  return n;
}

void run_section_pair(const std::function<void()>& first, const std::function<void()>& second,
                      int thread_limit) {
  std::thread helper;
  if (thread_limit >= 2) {
    try {
      helper = std::thread(second);
    } catch (const std::system_error&) {
      // No second thread: the two sections never wait for each other, so
      // they may as well run in turn.
    }
  }
  first();
  if (helper.joinable())
    helper.join();
  else
    second();
}

}  // namespace zv
