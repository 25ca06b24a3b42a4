// zv-bench-deps: zv_dsp
//
// four2a against a direct FFTW execute of a plan prepared for the same
// buffer, on the transform sizes the decoders use.  The cached call adds a
// hash look-up to the execute; at 3840 points and above it must cost
// within a few percent of the direct call.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>
#include <algorithm>
#include <chrono>

#include "dsp/dsp.h"
#include "state/prog_args.h"

namespace {

enum kind { complex_forward = 1, real_to_complex = 0 };

// The sizes and kinds of the decoders' transforms; the third argument is
// 0 for four2a and 1 for the direct execute, so that each pair runs back
// to back under the same machine load.
constexpr int kCases[][2] = {{32, complex_forward},    {512, real_to_complex},
                             {3200, complex_forward},  {3840, real_to_complex},
                             {9600, real_to_complex},  {180000, complex_forward},
                             {192000, real_to_complex}};

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"nfft", "iform", "direct"});
  for (const auto& c : kCases) {
    b->Args({c[0], c[1], 0});
    b->Args({c[0], c[1], 1});
  }
}

// Same planner flags as four2a uses at the default planning effort.
unsigned flags() { return zv::patience.npatience == 1 ? FFTW_ESTIMATE_PATIENT : FFTW_ESTIMATE; }

// Buffer of fftwf_malloc alignment, room for either kind, zero-filled: a
// transform of zeros keeps the data finite however often it repeats, and
// costs what any data costs.
float* make_buffer(int n) {
  const std::size_t nfloat = 2 * static_cast<std::size_t>(n) + 2;
  float* a = static_cast<float*>(fftwf_malloc(nfloat * sizeof(float)));
  std::memset(a, 0, nfloat * sizeof(float));
  return a;
}

// One timed buffer per size, shared by both sides of a pair, so that they
// differ only in the call and not in where the data lies.
float* timed_buffer(int n) {
  static std::map<int, float*> buffers;
  float*& a = buffers[n];
  if (a == nullptr) a = make_buffer(n);
  std::memset(a, 0, (2 * static_cast<std::size_t>(n) + 2) * sizeof(float));
  return a;
}

// The plan the direct side executes, made for the timed buffer under the
// planner lock; the buffer is zeroed again afterwards, since a measuring
// planner may leave anything in it.
fftwf_plan direct_plan(float* a, int n, int iform) {
  fftwf_complex* c = reinterpret_cast<fftwf_complex*>(a);
  fftwf_plan plan = nullptr;
  zv::with_fftw_lock([&] {
    plan = iform == 1 ? fftwf_plan_dft_1d(n, c, c, FFTW_FORWARD, flags())
                      : fftwf_plan_dft_r2c_1d(n, a, c, flags());
  });
  std::memset(a, 0, (2 * static_cast<std::size_t>(n) + 2) * sizeof(float));
  return plan;
}

// An impulse must come out flat: checks that the benchmarked path
// computes the transform it claims to.
void check_four2a(int n, int iform) {
  float* a = make_buffer(n);
  a[0] = 1.0f;
  zv::four2a(a, n, 1, -1, iform);
  const int ncx = iform == 1 ? n : n / 2 + 1;
  for (int k = 0; k < ncx; ++k) {
    if (std::fabs(a[2 * k] - 1.0f) > 1e-5f || std::fabs(a[2 * k + 1]) > 1e-5f) {
      std::fprintf(stderr, "four2a(%d, %d) gave a wrong transform\n", n, iform);
      std::exit(1);
    }
  }
  fftwf_free(a);
}

void run_four2a(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int iform = static_cast<int>(state.range(1));
  check_four2a(n, iform);
  float* a = timed_buffer(n);
  zv::four2a(a, n, 1, -1, iform);  // plan outside the timed loop
  for (auto _ : state) {
    zv::four2a(a, n, 1, -1, iform);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void run_direct(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int iform = static_cast<int>(state.range(1));
  float* a = timed_buffer(n);
  fftwf_plan plan = direct_plan(a, n, iform);
  for (auto _ : state) {
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
  zv::with_fftw_lock([&] { fftwf_destroy_plan(plan); });
}

void BM_four2a_vs_direct(benchmark::State& state) {
  if (state.range(2) == 0) {
    run_four2a(state);
  } else {
    run_direct(state);
  }
}

// Both calls on the same buffer in alternating short blocks, each block
// timed alone: machine load that comes and goes hits both sides alike,
// and the fastest block of each side is its undisturbed cost.  Reports
// the two costs per call and their ratio.
void BM_four2a_interleaved(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const int n = static_cast<int>(state.range(0));
  const int iform = static_cast<int>(state.range(1));
  check_four2a(n, iform);
  float* a = timed_buffer(n);
  fftwf_plan plan = direct_plan(a, n, iform);
  zv::four2a(a, n, 1, -1, iform);
  const int per_block = std::max(1, 2000000 / (n + 100));  // about a millisecond
  double best_cached = 1e30, best_direct = 1e30;
  for (auto _ : state) {
    auto t0 = clock::now();
    for (int i = 0; i < per_block; ++i) zv::four2a(a, n, 1, -1, iform);
    benchmark::ClobberMemory();
    auto t1 = clock::now();
    for (int i = 0; i < per_block; ++i) fftwf_execute(plan);
    benchmark::ClobberMemory();
    auto t2 = clock::now();
    best_cached = std::min(best_cached, std::chrono::duration<double, std::nano>(t1 - t0).count() / per_block);
    best_direct = std::min(best_direct, std::chrono::duration<double, std::nano>(t2 - t1).count() / per_block);
  }
  state.counters["four2a_ns"] = best_cached;
  state.counters["direct_ns"] = best_direct;
  state.counters["ratio"] = best_cached / best_direct;
  zv::with_fftw_lock([&] { fftwf_destroy_plan(plan); });
}

void sizes_once(benchmark::internal::Benchmark* b) {
  b->ArgNames({"nfft", "iform"});
  for (const auto& c : kCases) b->Args({c[0], c[1]});
}

BENCHMARK(BM_four2a_interleaved)->Apply(sizes_once)->MinTime(2.0);

// The minimum over repetitions is the figure least disturbed by other load
// on the machine.
BENCHMARK(BM_four2a_vs_direct)->Apply(sizes)->ComputeStatistics("min", [](const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
});

}  // namespace
