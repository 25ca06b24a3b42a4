#include "host/section_runner.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zv {

namespace {

// The helpers wait here until the caller knows whether all of them exist.
class start_gate {
 public:
  // True: run the work; false: the start was called off.
  bool wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return decided_; });
    return go_;
  }
  void decide(bool go) {
    {
      std::lock_guard lock(mu_);
      decided_ = true;
      go_ = go;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool decided_ = false;
  bool go_ = false;
};

// Starts up to n - 1 helpers that run body(t) once the gate opens; returns
// the number of threads that exist, the caller included.
int start_helpers(int n, int thread_limit, start_gate& gate, std::vector<std::thread>& helpers,
                  const std::function<void(int)>* body) {
  int got = 1;
  for (int t = 1; t < n && got < thread_limit; ++t) {
    try {
      helpers.emplace_back([&gate, body, t] {
        if (gate.wait() && body != nullptr) (*body)(t);
      });
      ++got;
    } catch (const std::system_error&) {
      break;
    }
  }
  return got;
}

}  // namespace

int section_threads_available(int n, int thread_limit) {
  if (n <= 1) return 1;
  start_gate gate;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(n - 1));
  const int got = start_helpers(n, thread_limit, gate, helpers, nullptr);
  gate.decide(false);
  for (auto& h : helpers) h.join();
  return got;
}

int run_concurrent_sections(int n, const std::function<void(int)>& body, int thread_limit) {
  if (n <= 1) {
    body(0);
    return 1;
  }
  start_gate gate;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(n - 1));
  const int got = start_helpers(n, thread_limit, gate, helpers, &body);
  const bool go = got == n;
  gate.decide(go);
  if (go) body(0);
  for (auto& h : helpers) h.join();
  return got;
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
