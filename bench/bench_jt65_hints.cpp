// Cost of the JT65 hint decoders on one candidate: loading the CQ table
// from a 5,000-entry CALL3.TXT, scoring the call lists and the partner
// lists, and a history hint that encodes its list on every call.  Each
// iteration is checked to find the message the candidate carries.
// zv-bench-deps: zv_jt65
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"
#include "state/jt65_mod10.h"
#include "state/jt65_mod2.h"
#include "state/prog_args.h"

namespace zv::jt65 {
namespace {

struct candidate {
  int mrsym[63];
  int mr2sym[63];
};

// Spectra of one message in exponential noise (seed 2024), as the hint
// decoders see them.
candidate make_candidate(const char* message, float signal) {
  fstr<22> text = message;
  int tones[63];
  encode_hint65(text, tones);
  std::mt19937 rng(2024);
  std::exponential_distribution<float> noise(1.0f);
  for (int j = 1; j <= 63; ++j)
    for (int t = 1; t <= 64; ++t) jt65_mod2.s3(t, j) = noise(rng);
  for (int j = 1; j <= 63; ++j) jt65_mod2.s3(tones[j - 1] + 1, j) += signal;
  candidate c;
  int p[63], p2[63];
  demod64a(c.mrsym, p, c.mr2sym, p2);
  return c;
}

// A data directory holding a CALL3.TXT of n entries, W9XYZ EN37 first.
void write_call3(int n) {
  const auto dir = std::filesystem::temp_directory_path() / "zv_bench_call3";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "CALL3.TXT");
  f << "W9XYZ,EN37,\n";
  for (int i = 1; i < n; ++i)
    f << "K" << i % 10 << char('A' + (i / 10) % 26) << char('A' + (i / 260) % 26)
      << char('A' + (i / 6760) % 26) << "," << char('A' + i % 18) << char('A' + (i / 18) % 18)
      << i % 10 << (i / 10) % 10 << ",\n";
  prog_args.data_dir = dir.string();
}

void BM_CqTableLoad5000(benchmark::State& state) {
  write_call3(5000);
  for (auto _ : state) {
    jt65_mod10.first = true;
    cqcall3();
    if (jt65_mod10.nused != 5000) state.SkipWithError("table not loaded");
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CqTableLoad5000)->Unit(benchmark::kMillisecond);

void BM_HintRxCq5000(benchmark::State& state) {
  write_call3(5000);
  jt65_mod10.first = true;
  const candidate c = make_candidate("CQ W9XYZ EN37", 2.0f);
  for (auto _ : state) {
    fstr<22> decoded;
    bool lhinted = false;
    hintrxcq(c.mrsym, c.mr2sym, decoded, lhinted);
    if (!lhinted) state.SkipWithError("listed CQ not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HintRxCq5000)->Unit(benchmark::kMicrosecond);

void BM_HintDxR(benchmark::State& state) {
  const candidate c = make_candidate("K1ABC W9XYZ -17", 2.0f);
  for (auto _ : state) {
    fstr<22> decoded;
    bool lhinted = false;
    hintdxr(c.mrsym, c.mr2sym, "K1ABC", "W9XYZ", decoded, lhinted);
    if (!lhinted) state.SkipWithError("report not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HintDxR)->Unit(benchmark::kMicrosecond);

void BM_HintDyn(benchmark::State& state) {
  const candidate c = make_candidate("AA1AAA ZZ1ZZZ RR73", 2.0f);
  for (auto _ : state) {
    fstr<22> decoded;
    bool lhinted = false;
    hintdyn(c.mrsym, c.mr2sym, "AA1AAA", "ZZ1ZZZ", "HQ01", decoded, lhinted, false, 2);
    if (!lhinted) state.SkipWithError("sign-off not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HintDyn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zv::jt65
