// zv-bench-deps: zv_ft8
// Cost of one call of each known-message decoder on noisy spectra of an
// expected message (the work a candidate near the QSO frequency or on a
// previous-period decode adds), and of building a follow-up table.  Each
// benchmark checks that its decoder finds the message it is given.
#include <benchmark/benchmark.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "ft8/ft8.h"
#include "ft8/ft8_known.h"
#include "state/ft8_mod1.h"
#include "state/prog_args.h"

namespace {

using namespace zv;

// Each benchmark calls this first; the static flag makes repeat calls return at once, so the
// shared ft8_mod1 state is set up a single time per process.
void init_once() {
  static bool done = false;
  if (done) return;
  const std::string dir = std::filesystem::temp_directory_path() / "bench_known_share";
  std::filesystem::create_directories(dir);
  prog_args.share_dir = dir;
  cwfilter();
  auto& m = ft8_mod1;
  m.mycall = m.mybcall = "W9XYZ";
  m.hiscall = m.hisbcall = "UF0XYZ";
  m.lmycallstd = m.lhiscallstd = true;
  tone8();
  m.nlasttx = 3;
  m.lastrxmsg.flag = 1;
  // A report from the partner, so the RR73 given to ft8s below is a later message between the same
  // two calls.
  m.lastrxmsg.msg = "W9XYZ UF0XYZ -07";
  done = true;
}

// Encodes the text to tones, then gives each of the 8 bins of the 79 symbols the magnitude of
// complex Gaussian noise, with amp added in the bin of the sent tone. The deviation of 0.7071 per
// component makes the mean noise power 0.5 + 0.5 = 1, so amp 2.0 stands at four times that power.
// The fixed seed keeps the spectra the same from run to run.
ft8_spectra spectra_of(const std::string& text, float amp, unsigned seed) {
  ft8_tones t;
  farray<std::int8_t, 1, 77> bits;
  fstr<37> sent;
  int i3, n3;
  genft8sd(fstr<37>(text), i3, n3, sent, bits, t);
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 0.70710678f);
  ft8_spectra s8;
  for (int k = 1; k <= 79; ++k)
    for (int b = 0; b <= 7; ++b) s8(b, k) = std::abs(std::complex<float>(g(rng), g(rng)) + (b == t(k) ? amp : 0.0f));
  return s8;
}

// Called after the timing loop, so the check costs no measured time; a failure marks the benchmark
// as an error.
void require(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

void BM_tonesd(benchmark::State& state) {
  init_once();
  for (auto _ : state) tonesd(fstr<37>("K1ABC G4XYZ -07"), false);
  require(state, ft8_mod1.msgsd76(1)(74) == "K1ABC G4XYZ RR73", "wrong follow-up list");
}
BENCHMARK(BM_tonesd);

void BM_ft8s(benchmark::State& state) {
  init_once();
  const ft8_spectra s8 = spectra_of("W9XYZ UF0XYZ RR73", 2.0f, 3);
  ft8_tones itone;
  fstr<37> msg;
  bool lft8s = false;
  for (auto _ : state) ft8s(s8, 2.0f, itone, msg, lft8s, 3, false);
  require(state, lft8s && msg == "W9XYZ UF0XYZ RR73", "partner reply not found");
}
BENCHMARK(BM_ft8s);

void BM_ft8sd1_ft8sd(benchmark::State& state) {
  init_once();
  const ft8_spectra s8 = spectra_of("K1ABC G4XYZ RR73", 1.2f, 5);
  ft8_tones itone;
  fstr<37> msg;
  bool lsd = false;
  for (auto _ : state) {
    // Cleared each round because both decoders write the same flag, so the check after the loop
    // rests on the last round alone.
    lsd = false;
    ft8sd1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
    ft8sd(s8, 2.0f, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
  }
  require(state, lsd && msg == "K1ABC G4XYZ RR73", "follow-up not found");
}
BENCHMARK(BM_ft8sd1_ft8sd);

void BM_ft8mf1(benchmark::State& state) {
  init_once();
  // Untimed: fills the follow-up table for the same previous message that ft8mf1 is given in the
  // loop.
  tonesd(fstr<37>("K1ABC G4XYZ -07"), false);
  const ft8_spectra s8 = spectra_of("K1ABC G4XYZ RR73", 1.5f, 7);
  ft8_tones itone;
  fstr<37> msg;
  bool lsd = false;
  for (auto _ : state) ft8mf1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd);
  require(state, lsd && msg == "K1ABC G4XYZ RR73", "matched filter missed");
}
BENCHMARK(BM_ft8mf1);

void BM_ft8mfcq(benchmark::State& state) {
  init_once();
  const ft8_spectra s8 = spectra_of("CQ G4XYZ IO91", 1.5f, 9);
  ft8_tones itone;
  fstr<37> msg;
  bool lsd = false;
  for (auto _ : state) ft8mfcq(s8, itone, fstr<37>("CQ G4XYZ IO91"), msg, lsd);
  require(state, lsd && msg == "CQ G4XYZ IO91", "CQ not confirmed");
}
BENCHMARK(BM_ft8mfcq);

}  // namespace
