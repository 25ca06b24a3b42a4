// Shared fixtures of the FT8 front-end tests: one-time tables and
// synthesised periods (79-tone signals at a known SNR, frequency and time
// offset in white Gaussian noise).
#pragma once

#include <cmath>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_waveform.h"
#include "state/prog_args.h"

namespace zv::ft8test {

// Builds every FT8 table once per test process (with an empty call list
// in a private directory).
inline void init_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string dir = std::string(ZV_TEST_BINARY_DIR) + "/ft8b_test_share";
    std::filesystem::create_directories(dir);
    prog_args.share_dir = dir;
    cwfilter();
  });
}

// A frame of 79 tones: the three Costas arrays and random data tones.
inline farray<int, 1, 79> random_tones(std::mt19937& rng) {
  farray<int, 1, 79> t;
  std::uniform_int_distribution<int> tone(0, 7);
  for (int i = 1; i <= 79; ++i) t(i) = tone(rng);
  for (int i = 0; i <= 6; ++i) {
    t(1 + i) = ft8::icos7[i];
    t(37 + i) = ft8::icos7[i];
    t(73 + i) = ft8::icos7[i];
  }
  return t;
}

// Amplitude of a signal that is snr_db above noise of standard deviation
// sigma (white over 0..6000 Hz) measured in 2500 Hz.
inline float amplitude_for(float snr_db, float sigma = 1.0f) {
  return std::sqrt(2.0f * sigma * sigma * (2500.0f / 6000.0f) * std::pow(10.0f, snr_db / 10.0f));
}

// Adds amp*Re(waveform) of the tones at f0 [Hz] starting at t0 [s] from
// the first sample of the period; samples outside the period are dropped.
inline void add_signal(fspan<float> dd, const farray<int, 1, 79>& tones, float f0, float t0, float amp) {
  static thread_local std::vector<cfloat> w(79 * 1920);
  gen_ft8cwave(tones.span(), 79, 1920, f0, fspan<cfloat>(w.data(), 1, 79 * 1920), 79 * 1920);
  const long n0 = std::lround(t0 * 12000.0f);  // sample n0 + i holds signal sample i
  for (long i = 1; i <= 79 * 1920; ++i) {
    const long n = n0 + i;
    if (n >= dd.lo() && n <= dd.hi()) dd(n) += amp * w[i - 1].real();
  }
}

inline void add_noise(fspan<float> dd, float sigma, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, sigma);
  for (long n = dd.lo(); n <= dd.hi(); ++n) dd(n) += g(rng);
}

inline double energy(fspan<const float> dd, long lo, long hi) {
  double e = 0.0;
  for (long n = lo; n <= hi; ++n) e += static_cast<double>(dd(n)) * dd(n);
  return e;
}

// Sets the whole band of the period and runs one candidate search with
// the driver's usual arguments.
struct search_args {
  int nfa = 200, nfb = 3000, nfqso = 1500;
  float syncmin = 1.5f;
  int jzb = -62, jzt = 62;
  bool lswl = false;
  int ipass = 1;
  bool lqsothread = false;
  int ncandpct = 100;
  bool lfilter = false;
  int nsync8pct = 0;
  bool llowsync = false;
};

inline int run_sync8(const search_args& a, ft8_candidates& cand) {
  int ncand = 0;
  sync8(a.nfa, a.nfb, a.syncmin, a.nfqso, cand, ncand, a.jzb, a.jzt, a.lswl, a.ipass, a.lqsothread,
        a.ncandpct, a.lfilter, a.nsync8pct, a.llowsync, a.ipass % 3);
  return ncand;
}

}  // namespace zv::ft8test
