// zv-bench-deps: zv_host
// One busy FT8 period decoded in process by the dispatcher, as the engine
// does per request, at 1, 4, 8 and 16 sections: 40 signals at -20..+5 dB,
// some pairs 5-40 Hz apart, random standard messages, DT -0.5..+1.0 s.
// Reports the decode count, which a correct decoder keeps near 40.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

void BM_Ft8BusyPeriod(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "zv_bench_ft8_decode";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / ".lock").put('\n');
  prog_args.share_dir = prog_args.data_dir = prog_args.temp_dir = dir.string();
  make_period();
  const params_t p = record(n);
  // Decoded lines go to standard output; keep them off the report.
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  auto one = [&] {
    for (int i = 1; i <= 180000; ++i) ft8_mod1.dd8(i) = g_audio[static_cast<std::size_t>(i - 1)];
    my_ft8.ndecoded = 0;
    multimode_decoder(p);
    std::fflush(stdout);
  };
  one();  // first request: one-time tables and plans
  const int plans = four2a_nplan();
  int decodes = 0;
  for (auto _ : state) {
    one();
    decodes = my_ft8.ndecoded;
  }
  ::dup2(saved, 1);
  ::close(null);
  ::close(saved);
  state.counters["decodes"] = decodes;
  // Sections that keep their threads keep their work areas and plans.
  state.counters["new_plans"] = four2a_nplan() - plans;
  if (decodes < 30) state.SkipWithError("far fewer decodes than signals");
}
BENCHMARK(BM_Ft8BusyPeriod)->Arg(1)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
