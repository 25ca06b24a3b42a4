// zv-bench-deps: zv_superfox zv_ft8
// One SuperFox period through the receive driver at its default settings:
// FT8 removal, analytic signal, carrier search, sync and polar decoding.
// Cases: a frame that decodes at once, one beside ten FT8 signals, and a
// frame too weak to decode (the full search of 17 dither sequences) and
// noise alone.  Each run checks what it decoded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"
#include "state/ft8_mod1.h"
#include "superfox/sfox_synth.h"
#include "superfox/superfox.h"

namespace {

using namespace zv;

std::vector<float> make_period(float snr, int nft8, unsigned seed) {
  std::vector<synth_signal> ft8s;
  const char* msgs[] = {"CQ K1ABC FN42", "W9XYZ K1ABC -12", "K2XX W3YY R-07", "CQ DX JA1ZZ PM95",
                        "W4AA G3BB RR73"};
  for (int k = 0; k < nft8; ++k)
    ft8s.push_back({520.0f + 200.0f * k, 0.1f * (k % 5), -8.0f + k % 6, msgs[k % 5]});
  std::vector<float> audio;
  std::string error;
  if (!ft8::synth_period(ft8s, seed, true, audio, error)) std::abort();
  if (snr > -90.0f) {
    sfox::message m;
    sfox::frame f;
    if (!sfox::parse_message("K1ABC W1AW RR73 W2AW RR73 W3AW -5 W4AW +2 W5AW RR73 CQ SIG=4711", m,
                             error) ||
        !sfox::make_frame(m, f, error))
      std::abort();
    sfox::add_frame(f, 750.0f, 0.2f, snr, 0.7f, audio);
  }
  return audio;
}

void run(benchmark::State& state, float snr, int nft8, std::size_t want_lines) {
  ft8_mod1.twopi = 6.2831855f;
  ft8_mod1.pivalue = 3.1415927f;
  const std::vector<float> audio = make_period(snr, nft8, 5);
  std::size_t nlines = 0;
  // Warm-up: FFT plans are made on the first decode of the process.
  for (int i = 0; i < 180000; ++i) ft8_mod1.dd8(i + 1) = audio[static_cast<std::size_t>(i)];
  sfrx_decode(-1, 0, 750, 100, [](const std::string&) {});
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 180000; ++i) ft8_mod1.dd8(i + 1) = audio[static_cast<std::size_t>(i)];
    nlines = 0;
    state.ResumeTiming();
    sfrx_decode(-1, 0, 750, 100, [&](const std::string&) { ++nlines; });
  }
  if (nlines != want_lines) state.SkipWithError("unexpected number of decoded lines");
  state.counters["lines"] = static_cast<double>(nlines);
}

void BM_SuperfoxDecodes(benchmark::State& s) { run(s, -12.0f, 0, 7); }
void BM_SuperfoxBesideTenFt8(benchmark::State& s) { run(s, -12.0f, 10, 7); }
void BM_SuperfoxTooWeak(benchmark::State& s) { run(s, -18.0f, 0, 0); }
void BM_SuperfoxNoiseOnly(benchmark::State& s) { run(s, -99.0f, 0, 0); }

// One polar decode of noisy pdfs: the decode control makes up to 1700 of
// them (17 dither sequences of 100) in a period that does not decode.
void BM_QpcDecode(benchmark::State& state) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  auto py = std::make_unique<qpc_pdfs>();
  for (float& v : *py) v = u(rng);
  auto work = std::make_unique<qpc_pdfs>();
  std::uint8_t x[50], y[128];
  for (auto _ : state) {
    *work = *py;
    qpc_decode(x, y, *work);
    benchmark::DoNotOptimize(x);
  }
}

BENCHMARK(BM_QpcDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuperfoxDecodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperfoxBesideTenFt8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperfoxTooWeak)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperfoxNoiseOnly)->Unit(benchmark::kMillisecond);

}  // namespace
