// SuperFox: one Fox frame of 151 symbols of 1024 samples in an FT8
// period, with optional ordinary FT8 signals beside it.  A SIGNAL is
// "FREQ DT SNR FOX [HOUND REPORT]... [CQ] [SIG=n]" (FREQ the sync tone),
// or "ft8 FREQ DT SNR MESSAGE" for an ordinary FT8 signal.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"
#include "superfox/sfox_synth.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

// One parsed Fox SIGNAL. It holds the message, not the frame: period builds the frame when it
// mixes the signal in.
struct fox_signal {
  float freq = 0, dt = 0, snr = 0;
  sfox::message msg;
};

// Reads three words as numbers and leaves the rest of the line to sfox::parse_message. On failure
// error is set and s may be partly filled.
bool parse_fox_signal(const std::string& text, fox_signal& s, std::string& error) {
  std::istringstream in(text);
  std::string f, d, n;
  in >> f >> d >> n;
  auto number = [](const std::string& w, float& v) {
    char* end = nullptr;
    v = std::strtof(w.c_str(), &end);
    // A missing word is empty and fails here, as does "12dB", where end stops on the "d". strtof
    // also accepts "nan" and "inf"; isfinite is needed because a NaN would pass every range
    // comparison below.
    return !w.empty() && *end == '\0' && std::isfinite(v);
  };
  if (!number(f, s.freq) || !number(d, s.dt) || !number(n, s.snr)) {
    error = "expected \"FREQ_HZ DT_S SNR_DB FOX [HOUND REPORT]...\", got \"" + text + "\"";
    return false;
  }
  // The 128 data tones span 1500 Hz above the sync tone.
  if (s.freq < 100.0f || s.freq > 4300.0f || s.dt < -2.5f || s.dt > 2.5f || s.snr < -50.0f ||
      s.snr > 60.0f) {
    // At the 4300 Hz limit the highest data tone lies near 5800 Hz, still under the 6000 Hz that
    // 12000 samples/s can carry.
    error = "frequency 100..4300 Hz, DT -2.5..2.5 s, SNR -50..60 dB in \"" + text + "\"";
    return false;
  }
  std::string rest;
  std::getline(in, rest);
  return sfox::parse_message(rest, s.msg, error);
}

// The arguments here are bare Fox messages without frequency, DT and SNR, so they go straight to
// sfox::parse_message.
int show(const options& o, bool tones) {
  if (o.args.empty()) return fail("no message given");
  for (const std::string& a : o.args) {
    sfox::message m;
    sfox::frame f;
    std::string error;
    if (!sfox::parse_message(a, m, error) || !sfox::make_frame(m, f, error)) return fail(error);
    if (tones) {
      for (std::size_t i = 0; i < f.tones.size(); ++i) std::cout << (i ? " " : "") << f.tones[i];
    } else {
      std::cout << f.payload_bits;
      for (int v : f.symbols50) std::cout << " " << v;
    }
    std::cout << "\n";
  }
  return 0;
}

int payload(const options& o) { return show(o, false); }
int tones(const options& o) { return show(o, true); }

int period(const options& o) {
  std::vector<ft8::synth_signal> ft8s;
  std::vector<fox_signal> foxes;
  for (const std::string& a : o.args) {
    std::string error;
    // rfind with position 0 only tests the start of the string. The prefix is four characters with
    // its blank, which substr(4) removes; any other spelling, such as "Ft8 ", is read as a Fox
    // signal.
    if (a.rfind("ft8 ", 0) == 0 || a.rfind("FT8 ", 0) == 0) {
      ft8::synth_signal s;
      if (!ft8::parse_synth_signal(a.substr(4), s, error)) return fail(error);
      ft8s.push_back(s);
    } else {
      fox_signal s;
      if (!parse_fox_signal(a, s, error)) return fail(error);
      foxes.push_back(s);
    }
  }
  std::vector<float> audio;
  std::string error;
  // This call comes first, even with no FT8 signals, because it provides the audio and the noise
  // that the Fox frames are then added to.
  if (!ft8::synth_period(ft8s, o.seed, o.noise, audio, error)) return fail(error);
  // The phases have a generator of their own, derived from the seed: the same seed repeats them,
  // and the number of FT8 signals does not shift them. Each Fox signal takes one draw, in argument
  // order.
  std::mt19937_64 rng(o.seed ^ 0x5f0f0f0fULL);
  std::uniform_real_distribution<float> phase(0.0f, 6.2831855f);
  for (const fox_signal& s : foxes) {
    sfox::frame f;
    if (!sfox::make_frame(s.msg, f, error)) return fail(error);
    sfox::add_frame(f, s.freq, s.dt, s.snr, phase(rng), audio);
  }
  if (!write_wav(o.out, audio, ft8::kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_superfox = {"superfox", payload, tones, period};

}  // namespace zv::synth
