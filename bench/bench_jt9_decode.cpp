// zv-bench-deps: zv_jt9
// One JT9 interval of 20 signals (-24..-10 dB, 300-2800 Hz) decoded in
// process by the JT9-only driver at the default depth (3), one JT10
// interval of 10 signals, a noise-only JT9 interval, and a JT10 interval
// of a noise burst then silence (held to the driver's time budget).  Each
// iteration reloads the audio (the decoder subtracts from it) and checks
// that every signal is decoded and nothing else.  Times are processor
// time of the decode call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <random>
#include <cstdlib>
#include <string>
#include <vector>

#include "jt9/jt10_decode.h"
#include "jt9/jt9_synth.h"
#include "jt9/jt9s_decode.h"
#include "state/jt65_mod6.h"

namespace {

using namespace zv;

std::vector<std::string> g_texts;

template <typename D>
void collect(D&, int, int, float, float, const fstr<26>& decoded, char) {
  g_texts.emplace_back(decoded.trimmed());
}

std::vector<jt9::synth_signal> busy_signals(int n, float spacing) {
  const char* calls[] = {"K1ABC", "W9XYZ", "DL2ABC", "JA1XYZ", "VK3ABC", "G4ABC", "F5XYZ",
                         "PY2ABC", "OH1AB", "SM5XY", "EA3ABC", "ON4AB", "ZL2AB", "LU1AB",
                         "VE3AB", "KB1AB", "WA2XY", "N0AB", "I2ABC", "UA3AB"};
  std::vector<jt9::synth_signal> sigs;
  for (int k = 0; k < n; ++k) {
    jt9::synth_signal s;
    s.freq_hz = 300.0f + spacing * static_cast<float>(k) + static_cast<float>((k * 7) % 13);
    s.dt_s = -0.8f + 0.1f * static_cast<float>(k % 20);
    s.snr_db = -24.0f + 0.7f * static_cast<float>(k % 20);
    s.message = k % 3 == 0 ? std::string("CQ ") + calls[k] + " FN42"
                           : std::string(calls[k]) + " " + calls[(k + 1) % 20] + " -1" +
                                 std::to_string(k % 10);
    sigs.push_back(s);
  }
  return sigs;
}

std::vector<float> interval_of(const std::vector<jt9::synth_signal>& sigs, bool jt10,
                               std::uint64_t seed) {
  std::vector<float> audio;
  std::string error;
  if (!jt9::synth_period(sigs, jt10, seed, true, audio, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return audio;
}

void run(benchmark::State& state, const std::vector<jt9::synth_signal>& sigs, bool jt10,
         std::uint64_t seed) {
  std::printf("interval seed %llu, %zu %s signals\n", static_cast<unsigned long long>(seed),
              sigs.size(), jt10 ? "JT10" : "JT9");
  const std::vector<float> audio = interval_of(sigs, jt10, seed);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(audio.begin(), audio.end(), jt65_mod6.dd.begin());
    g_texts.clear();
    state.ResumeTiming();
    if (jt10) {
      jt10_decoder d;
      d.decode(collect<jt10_decoder>, 0, 1500, 1, 78000, 200, 4000, 100, 184, 0, false, 1, 1,
               false, false, false, false, false, 0, fstr<12>("K1ABC"), fstr<12>(""),
               fstr<6>(""));
    } else {
      jt9s_decoder d;
      d.decode(collect<jt9s_decoder>, 0, 1500, 1, 78000, 200, 4000, 173, false, false, 0, false,
               3, false, false, 0, fstr<12>("K1ABC"), fstr<12>(""), fstr<6>(""));
    }
  }
  std::size_t found = 0;
  for (const auto& s : sigs)
    for (const std::string& t : g_texts) found += t == s.message;
  if (found != sigs.size() || g_texts.size() != sigs.size())
    state.SkipWithError(("decoded " + std::to_string(found) + " of " +
                         std::to_string(sigs.size()) + " signals, " +
                         std::to_string(g_texts.size()) + " lines")
                            .c_str());
  state.counters["decodes"] = static_cast<double>(g_texts.size());
}

void BM_Jt9Busy20(benchmark::State& state) { run(state, busy_signals(20, 125.0f), false, 2026); }
void BM_Jt10Busy10(benchmark::State& state) { run(state, busy_signals(10, 250.0f), true, 2027); }
void BM_Jt9NoiseOnly(benchmark::State& state) { run(state, {}, false, 2028); }

// A JT10 interval of 20 s of noise, then silence, at depth 3: nothing
// decodes, and every general candidate runs its Fano decoder to the
// limit.  The driver's processor-time budget (5 s) must hold all the
// same; an interval beyond the budget plus a margin of 3 s (for the
// candidate that crosses it and the second pass's first ones) is an error.
void BM_Jt10BurstThenSilence(benchmark::State& state) {
  constexpr unsigned kSeed = 2029;
  std::printf("interval seed %u, JT10 noise burst of 20 s then silence\n", kSeed);
  std::mt19937 gen(kSeed);
  std::normal_distribution<float> g(0.0f, 300.0f);
  std::vector<float> audio(jt65_mod6.dd.size(), 0.0f);
  for (std::size_t i = 0; i < 20 * 12000; ++i) audio[i] = g(gen);
  double worst = 0.0;
  std::size_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(audio.begin(), audio.end(), jt65_mod6.dd.begin());
    g_texts.clear();
    state.ResumeTiming();
    const std::clock_t t0 = std::clock();
    jt10_decoder d;
    d.decode(collect<jt10_decoder>, 0, 1500, 1, 78000, 200, 4000, 100, 184, 0, false, 3, 1,
             false, false, false, false, false, 0, fstr<12>("K1ABC"), fstr<12>(""), fstr<6>(""));
    worst = std::max(worst, static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC);
    lines += g_texts.size();
  }
  state.counters["worst_cpu_s"] = worst;
  if (worst > 5.0 + 3.0)
    state.SkipWithError(("an interval took " + std::to_string(worst) +
                         " s of processor time, beyond the 5-s budget and its margin")
                            .c_str());
  else if (lines > 0)
    state.SkipWithError((std::to_string(lines) + " lines decoded from noise").c_str());
}

BENCHMARK(BM_Jt9Busy20)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Jt10Busy10)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Jt9NoiseOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime();
BENCHMARK(BM_Jt10BurstThenSilence)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->MeasureProcessCPUTime();

}  // namespace
