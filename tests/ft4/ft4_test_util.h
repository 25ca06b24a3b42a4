// Shared fixtures of the FT4 tests: synthesised periods loaded into dd4,
// ideal baseband frames of given tones, and a decoder object that
// collects its lines.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ft4/ft4_decode.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"
#include "ft4/ft4_synth.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"

namespace zv::ft4test {

// What the FT8 table initialiser leaves for the FT4 decoder on the
// engine's first request: the 32-bit 2*pi that the frequency shifter reads.
inline void init_shared() { ft8_mod1.twopi = 6.2831855f; }

// Synthesises one period of the signals into dd4 (seed fixes noise and
// phases).
inline void load_period(const std::vector<synth_signal>& signals, std::uint64_t seed,
                        bool noise = true) {
  std::vector<float> audio;
  std::string error;
  ASSERT_TRUE(ft4::synth_period(signals, seed, noise, audio, error)) << error;
  for (int i = 1; i <= ft4::kNmax; ++i) ft4_mod1.dd4(i) = audio[static_cast<std::size_t>(i - 1)];
}

inline synth_signal sig(float f, float dt, float snr, const std::string& m) {
  synth_signal s;
  s.freq_hz = f;
  s.dt_s = dt;
  s.snr_db = snr;
  s.message = m;
  return s;
}

// The tones of a message (packing must succeed).
inline ft4::tones tones_of(const std::string& message) {
  fstr<77> c77;
  fstr<37> sent;
  ft4::tones t;
  std::string error;
  EXPECT_TRUE(ft4::synth_message(message, c77, sent, t, error)) << error;
  return t;
}

// The noiseless baseband frame of the tones: every symbol a pure tone at
// tone * 20.833 Hz with continuous phase.
inline ft4::frame_samples ideal_frame(const ft4::tones& t) {
  ft4::frame_samples cd;
  double phi = 0.0;
  for (int k = 1; k <= ft4::kNsym; ++k)
    for (int n = 0; n < ft4::kNss; ++n) {
      cd(ft4::kNss * (k - 1) + n) = cfloat(static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)));
      phi += 2.0 * M_PI * t(k) / ft4::kNss;
    }
  return cd;
}

struct line {
  int snr;
  float dt, freq;
  std::string text;
  char flag;
};

// A decoder object that keeps its lines.
struct collecting_decoder : ft4_decoder {
  std::vector<line> lines;
  static void collect(ft4_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                      const fstr<4>& servis4) {
    static_cast<collecting_decoder&>(self).lines.push_back(
        {snr, dt, freq, std::string(decoded.trimmed()), servis4(1)});
  }
};

// Settings of one decode request.
struct request {
  int nqsoprogress = 0;
  int nfqso = 1500;
  int nfa = 200;
  int nfb = 3000;
  int depth = 3;
  bool lhintoff = false;
  bool lswl = false;
  int nsec = 0;
  bool lfilter = false;
  int nfafilt = 0, nfbfilt = 0;
  bool lhidetest = false, lhidetelemetry = false;
  float avexdt = 0.0f;  // running average time offset of recent decodes [s]
};

// Runs one decode of dd4 as the dispatcher does (fresh counts; time
// offset average, filter and hiding as the request sets them).
inline std::vector<line> decode_dd4(const request& r = {}) {
  init_shared();
  ft4_mod1.nft4decd = 0;
  ft8_mod1.sumxdtt(1) = 0.0f;
  ft8_mod1.avexdt = r.avexdt;
  ft4_mod1.lfilter = r.lfilter;
  ft4_mod1.nfafilt = r.nfafilt;
  ft4_mod1.nfbfilt = r.nfbfilt;
  ft4_mod1.lhidetest = r.lhidetest;
  ft4_mod1.lhidetelemetry = r.lhidetelemetry;
  collecting_decoder d;
  d.decode(collecting_decoder::collect, r.nqsoprogress, r.nfqso, r.nfa, r.nfb, r.depth, r.lhintoff,
           r.lswl, r.nsec);
  return d.lines;
}

inline const line* find_line(const std::vector<line>& lines, const std::string& text) {
  for (const line& l : lines)
    if (l.text == text) return &l;
  return nullptr;
}

}  // namespace zv::ft4test
