// zv-bench-deps: zv_host
// One busy FT8 period decoded in process by the dispatcher, as the engine
// does per request, at 1, 4, 8 and 16 sections: 40 signals at -20..+5 dB,
// some pairs 5-40 Hz apart, random standard messages, DT -0.5..+1.0 s.
// Reports the decode count, which a correct decoder keeps near 40, and,
// per period, the processor time of the whole process (cpu_ms) and of its
// busiest thread (max_thread_ms: the longest section).  A period of noise
// alone gives the same times with no signal to decode.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dsp/dsp.h"
#include "ft8/ft8_synth.h"
#include "host/decoded_lines.h"
#include "host/dispatcher.h"
#include "state/ft8_mod1.h"
#include "state/prog_args.h"

namespace {

using namespace zv;

std::vector<float> g_audio;
std::vector<float> g_noise;

// Processor time of the whole process [ms].
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// Processor time of every thread of the process so far [ns], by thread id
// (the first field of the scheduler's per-thread statistics).
std::map<long, double> thread_cpu_ns() {
  std::map<long, double> out;
  DIR* d = ::opendir("/proc/self/task");
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + e->d_name + "/schedstat";
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      double ns = 0;
      if (std::fscanf(f, "%lf", &ns) == 1) out[std::atol(e->d_name)] = ns;
      std::fclose(f);
    }
  }
  ::closedir(d);
  return out;
}

// The largest growth of one thread's processor time between two looks [ms].
double longest_thread_ms(const std::map<long, double>& before, const std::map<long, double>& after) {
  double worst = 0;
  for (const auto& [tid, ns] : after) {
    const auto it = before.find(tid);
    worst = std::max(worst, (ns - (it == before.end() ? 0.0 : it->second)) * 1e-6);
  }
  return worst;
}

void put(char* dst, std::size_t n, const std::string& s) {
  std::memset(dst, ' ', n);
  std::memcpy(dst, s.data(), std::min(n, s.size()));
}

std::string call(std::mt19937& rng) {
  static const char* pfx[] = {"K", "W", "N", "G", "F", "DL", "JA", "VK", "EA", "I"};
  std::uniform_int_distribution<int> p(0, 9), d(0, 9), l(0, 25);
  std::string c = pfx[p(rng)];
  c += static_cast<char>('0' + d(rng));
  for (int i = 0; i < 3; ++i) c += static_cast<char>('A' + l(rng));
  return c;
}

void make_period() {
  if (!g_audio.empty()) return;
  const unsigned seed = 2026;
  std::printf("busy period seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> snr(-20.0f, 5.0f), dt(-0.5f, 1.0f), sep(5.0f, 40.0f);
  std::vector<ft8::synth_signal> sigs;
  float f = 250.0f;
  for (int i = 0; i < 40; ++i) {
    ft8::synth_signal s;
    // Every fifth signal sits close above its neighbour; the rest apart.
    f += i % 5 == 4 ? sep(rng) : 60.0f + 25.0f * static_cast<float>(i % 3);
    s.freq_hz = f;
    s.dt_s = dt(rng);
    s.snr_db = snr(rng);
    const std::string a = call(rng), b = call(rng);
    s.message = i % 4 == 0 ? "CQ " + a + " FN42" : a + " " + b + " -" + std::to_string(10 + i % 15);
    sigs.push_back(s);
  }
  std::string error;
  if (!ft8::synth_period(sigs, seed, true, g_audio, error)) std::fprintf(stderr, "%s\n", error.c_str());
  // The same noise with no signal.
  if (!ft8::synth_period({}, seed, true, g_noise, error)) std::fprintf(stderr, "%s\n", error.c_str());
}

params_t record(int nsections) {
  params_t p;
  std::memset(&p, 0, sizeof p);
  std::memset(p.datetime, ' ', offsetof(params_t, reserved1));
  put(p.datetime, 20, "261217_000000");
  p.nmode = 8;
  p.ntxmode = 65;
  p.nfqso = p.nftx = 1500;
  p.nfa = 200;
  p.nfb = 4000;
  p.nqsotol = 20;
  p.nftol = 100;
  p.kin = 180000;
  p.nhalfsym = 52;
  p.nsnrblock = 40;
  p.nft8depth = 3;
  p.nft8threads = nsections;
  p.nft8passes = 3;
  p.nft8swlpasses = 4;
  p.ncandpct = 100;
  p.nsync8pct = 100;
  p.nyymmdd = -1;
  p.lnewdat = 1;
  p.lapmyc = 1;
  return p;
}

void decode_period(benchmark::State& state, const std::vector<float>& audio, int min_decodes) {
  const int n = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "zv_bench_ft8_decode";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / ".lock").put('\n');
  prog_args.share_dir = prog_args.data_dir = prog_args.temp_dir = dir.string();
  const params_t p = record(n);
  // Decoded lines go to standard output; keep them off the report.
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  auto one = [&] {
    for (int i = 1; i <= 180000; ++i) ft8_mod1.dd8(i) = audio[static_cast<std::size_t>(i - 1)];
    my_ft8.ndecoded = 0;
    multimode_decoder(p);
    std::fflush(stdout);
  };
  one();  // first request: one-time tables and plans
  const int plans = four2a_nplan();
  int decodes = 0;
  double cpu = 0, longest = 0;
  for (auto _ : state) {
    const double c0 = process_cpu_ms();
    const auto t0 = thread_cpu_ns();
    one();
    longest += longest_thread_ms(t0, thread_cpu_ns());
    cpu += process_cpu_ms() - c0;
    decodes = my_ft8.ndecoded;
  }
  ::dup2(saved, 1);
  ::close(null);
  ::close(saved);
  state.counters["decodes"] = decodes;
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["max_thread_ms"] = longest / static_cast<double>(state.iterations());
  // Sections that keep their threads keep their work areas and plans.
  state.counters["new_plans"] = four2a_nplan() - plans;
  if (decodes < min_decodes) state.SkipWithError("far fewer decodes than signals");
}

void BM_Ft8BusyPeriod(benchmark::State& state) {
  make_period();
  decode_period(state, g_audio, 30);
}
BENCHMARK(BM_Ft8BusyPeriod)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Ft8NoisePeriod(benchmark::State& state) {
  make_period();
  decode_period(state, g_noise, 0);
}
BENCHMARK(BM_Ft8NoisePeriod)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
