// zv-bench-deps: zv_ft4
// One FT4 period of 20 signals (-14..0 dB, spread over 300-2900 Hz) in
// noise, decoded in process at the default depth (3), and a noise-only
// period.  Each iteration reloads the period (the decoder subtracts from
// it) and checks that every signal is decoded and nothing else.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ft4/ft4_decode.h"
#include "ft4/ft4_synth.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"

namespace {

using namespace zv;

// Builds one synthetic FT4 period, decodes it repeatedly under the timer and compares the decoded
// lines with the messages sent. The signal list goes through the synthesizer once per run; the
// samples are then copied into the shared ft4_mod1 state before each decode. Results come back
// through a static callback that appends to the decoder object's own list, which is read once
// timing has ended.
struct counting_decoder : ft4_decoder {
  std::vector<std::string> texts;
  static void cb(ft4_decoder& self, int, float, float, const fstr<26>& decoded, const fstr<4>&) {
    // The downcast holds because run() calls decode on a counting_decoder. Trimming drops the
    // fixed-width padding, so the text can equal a sent message.
    static_cast<counting_decoder&>(self).texts.emplace_back(decoded.trimmed());
  }
};

std::vector<synth_signal> busy_signals() {
  const char* calls[] = {"K1ABC", "W9XYZ", "DL2ABC", "JA1XYZ", "VK3ABC", "G4ABC", "F5XYZ",
                         "PY2ABC", "OH1AB", "SM5XY", "EA3ABC", "ON4AB", "ZL2AB", "LU1AB",
                         "VE3AB", "KB1AB", "WA2XY", "N0AB", "I2ABC", "UA3AB"};
  std::vector<synth_signal> sigs;
  for (int k = 0; k < 20; ++k) {
    synth_signal s;
    // The last term shifts by +7 or -6 Hz from one signal to the next, so neighbours lie 137 or
    // 124 Hz apart, not on an even grid.
    s.freq_hz = 300.0f + 130.0f * static_cast<float>(k) + static_cast<float>((k * 7) % 13);
    s.dt_s = -0.3f + 0.04f * static_cast<float>(k);
    s.snr_db = -14.0f + 0.7f * static_cast<float>(k);
    // For k = 1 this gives "W9XYZ DL2ABC -11"; the modulo lets the last call, k = 19, be paired
    // with the first.
    s.message = k % 3 == 0 ? std::string("CQ ") + calls[k] + " FN42"
                           : std::string(calls[k]) + " " + calls[(k + 1) % 20] + " -1" + std::to_string(k % 10);
    sigs.push_back(s);
  }
  return sigs;
}

std::vector<float> period_of(const std::vector<synth_signal>& sigs, std::uint64_t seed) {
  std::vector<float> audio;
  std::string error;
  if (!ft4::synth_period(sigs, seed, true, audio, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return audio;
}

void run(benchmark::State& state, const std::vector<synth_signal>& sigs, std::uint64_t seed) {
  std::printf("period seed %llu, %zu signals\n", static_cast<unsigned long long>(seed), sigs.size());
  ft8_mod1.twopi = 6.2831855f;
  const std::vector<float> audio = period_of(sigs, seed);
  counting_decoder d;
  for (auto _ : state) {
    state.PauseTiming();
    // dd4 counts from 1 and audio from 0; the period must hold at least 73728 samples.
    for (int i = 1; i <= 73728; ++i) ft4_mod1.dd4(i) = audio[static_cast<std::size_t>(i - 1)];
    ft4_mod1.nft4decd = 0;
    ft4_mod1.lfilter = false;
    ft8_mod1.avexdt = 0.0f;
    // Without this, lines would pile up over the iterations and the count below could not match.
    d.texts.clear();
    state.ResumeTiming();
    d.decode(counting_decoder::cb, 0, 1500, 200, 3000, 3, false, false, 0);
  }
  std::size_t found = 0;
  for (const synth_signal& s : sigs)
    for (const std::string& t : d.texts) found += t == s.message;
  // With no signals sent, a single decoded line is enough to fail the run.
  if (found != sigs.size() || d.texts.size() != sigs.size()) {
    state.SkipWithError(("decoded " + std::to_string(found) + " of " + std::to_string(sigs.size()) +
                         " signals, " + std::to_string(d.texts.size()) + " lines")
                            .c_str());
  }
  state.counters["decodes"] = static_cast<double>(d.texts.size());
}

void BM_Ft4DecodeBusyPeriod(benchmark::State& state) { run(state, busy_signals(), 2026); }
void BM_Ft4DecodeNoiseOnly(benchmark::State& state) { run(state, {}, 2027); }

BENCHMARK(BM_Ft4DecodeBusyPeriod)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Ft4DecodeNoiseOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
