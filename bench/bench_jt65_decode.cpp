// Time to decode one JT65 period of 20 signals (-12..-22 dB, seed 65, at
// least 110 Hz apart) in process, against the trial level ntrials (3 is
// the front end's default).  Each iteration loads the same period into dd
// and counts the messages found (counter "found", of 20).
// zv-bench-deps: zv_jt65 zv_dsp
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dsp/dsp.h"
#include "jt65/jt65_decode.h"
#include "jt65/jt65_synth.h"
#include "state/jt65_mod6.h"

namespace zv {
namespace {

struct counting : jt65_decoder {
  std::vector<std::string> texts;
};

void collect(jt65_decoder& self, int, int, float, int, const fstr<26>& msg, char) {
  static_cast<counting&>(self).texts.emplace_back(msg.trimmed());
}

struct period {
  std::vector<float> audio;
  std::vector<std::string> sent;
};

const period& twenty_signals() {
  static const period p = [] {
    period q;
    std::mt19937 rng(65);
    std::uniform_real_distribution<float> snr(-22.0f, -12.0f), dt(-0.5f, 1.5f);
    std::vector<jt65::synth_signal> sig;
    const char* pfx[] = {"K", "W", "N", "G", "F", "DL", "JA", "VK", "PY", "EA"};
    for (int i = 0; i < 20; ++i) {
      const std::string call = std::string(pfx[i % 10]) + std::to_string(1 + i % 9) + "A" +
                               static_cast<char>('A' + i);
      const std::string msg = "CQ " + call + " FN42";
      sig.push_back({300.0f + 120.0f * static_cast<float>(i), dt(rng), snr(rng), msg});
      q.sent.push_back(msg);
    }
    std::string error;
    if (!jt65::synth_period(sig, 65, true, q.audio, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    return q;
  }();
  return p;
}

void BM_Jt65DecodePeriod(benchmark::State& state) {
  const period& p = twenty_signals();
  const int ntrials = static_cast<int>(state.range(0));
  counting d;
  int found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(p.audio.begin(), p.audio.end(), jt65_mod6.dd.begin());
    jt65_mod6.nnmode = 65;
    process_dd(false, 65, 65, 0);
    d.texts.clear();
    state.ResumeTiming();
    d.decode(collect, 1200, 200, 2800, 1500, 0, ntrials, 2, false, fstr<12>("K9ABC"),
             fstr<12>(), fstr<6>(), 0, false, false, false, 0, 1, false, 65, 5000, 1, false);
    found = 0;
    for (const std::string& s : p.sent)
      for (const std::string& t : d.texts) found += s == t;
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_Jt65DecodePeriod)->DenseRange(1, 8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zv
