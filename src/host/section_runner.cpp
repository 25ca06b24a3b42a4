#include "host/section_runner.h"

#include <omp.h>

#include <atomic>

namespace zv {

int section_threads_available(int n) {
  if (n <= 1) return 1;
  omp_set_dynamic(0);
  int got = 1;
#pragma omp parallel num_threads(n)
  {
#pragma omp master
    got = omp_get_num_threads();
  }
  return got;
}

int run_concurrent_sections(int n, const std::function<void(int)>& body) {
  if (n <= 1) {
    body(0);
    return 1;
  }
  omp_set_dynamic(0);
  std::atomic<int> team{n};
#pragma omp parallel num_threads(n)
  {
    // Every thread sees the same team size, so either all run or none.
    const int size = omp_get_num_threads();
    if (size == n) {
      body(omp_get_thread_num());
    } else {
#pragma omp master
      team = size;
    }
  }
  return team.load();
}

}  // namespace zv
