// zv-bench-deps: zv_ft8
// Candidate search over a whole 200-4000 Hz band (the work every FT8
// section does at the start of every pass), on a synthesised period with
// a few signals in noise.  Checks that the signals are found and that a
// warmed-up search makes no heap allocation.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <utility>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_waveform.h"
#include "state/prog_args.h"

// Counts heap allocations so the benchmark can check the hot path.
namespace {
std::atomic<long> g_allocs{0};
}
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace zv;

constexpr float kF0[] = {450.0f, 1210.0f, 1875.0f, 2640.0f, 3390.0f};

void make_period() {
  static bool done = false;
  if (done) return;
  done = true;
  const auto dir = std::filesystem::temp_directory_path() / "zv_bench_sync8";
  std::filesystem::create_directories(dir);
  prog_args.share_dir = dir.string();
  cwfilter();

  const unsigned seed = 1234;
  std::printf("period seed %u\n", seed);
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::uniform_int_distribution<int> tone(0, 7);
  ft8_mod1.dd8.fill(0.0f);
  std::vector<cfloat> w(79 * 1920);
  for (float f0 : kF0) {
    farray<int, 1, 79> t;
    for (int i = 1; i <= 79; ++i) t(i) = tone(rng);
    for (int i = 0; i < 7; ++i) t(1 + i) = t(37 + i) = t(73 + i) = ft8::icos7[i];
    gen_ft8cwave(std::as_const(t).span(), 79, 1920, f0, fspan<cfloat>(w.data(), 1, 79 * 1920), 79 * 1920);
    const float amp = std::sqrt(2.0f * (2500.0f / 6000.0f) * std::pow(10.0f, -15.0f / 10.0f));
    for (int i = 1; i <= 79 * 1920; ++i) ft8_mod1.dd8(6000 + i) += amp * w[i - 1].real();
  }
  for (float& v : ft8_mod1.dd8) v += noise(rng);
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 4000;
}

void BM_sync8_whole_band(benchmark::State& state) {
  make_period();
  const int ipass = static_cast<int>(state.range(0));
  ft8_candidates cand;
  int ncand = 0;
  auto run = [&] {
    sync8(200, 4000, 1.5f, 1500, cand, ncand, -62, 62, false, ipass, false, 100, false, 0, false,
          ipass % 3);
  };
  run();  // warm-up: per-thread buffers and plans
  const long before = g_allocs.load();
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(ncand);
  }
  const long allocs = g_allocs.load() - before;
  int found = 0;
  for (float f0 : kF0)
    for (int k = 1; k <= ncand; ++k)
      if (std::fabs(cand(1, k) - f0) <= 3.125f && std::fabs(cand(2, k)) <= 0.0401f) {
        ++found;
        break;
      }
  if (found != 5) state.SkipWithError("a planted signal was not found");
  if (allocs != 0) state.SkipWithError("heap allocation in a warmed-up search");
  state.counters["candidates"] = ncand;
  state.counters["bin_lags/s"] =
      benchmark::Counter(1216.0 * 125.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_sync8_whole_band)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The same search with receiver-gain compensation on (the second metric).
void BM_sync8_gain_compensated(benchmark::State& state) {
  make_period();
  ft8_mod1.lagcc = true;
  ft8_mod1.lagccbail = false;
  BM_sync8_whole_band(state);
  ft8_mod1.lagcc = false;
}
BENCHMARK(BM_sync8_gain_compensated)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
