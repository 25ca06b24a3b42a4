// Shared by the JT65 tests: a synthesised period loaded into dd as the
// host prepares it, and a decoder object that collects its lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/dsp.h"
#include "jt65/jt65_decode.h"
#include "jt65/jt65_synth.h"
#include "state/jt65_mod6.h"

namespace zv::jt65test {

struct line {
  int snr;
  float dt;
  int freq;
  std::string msg;
  char servis;
};

class collecting_decoder : public jt65_decoder {
 public:
  std::vector<line> lines;
};

inline void collect(jt65_decoder& self, int, int snr, float dt, int freq,
                    const fstr<26>& decoded, char servis) {
  static_cast<collecting_decoder&>(self).lines.push_back(
      {snr, dt, freq, std::string(decoded.trimmed()), servis});
}

// Synthesises the signals (seed printed; noise rms 100 times gain) and
// loads them into dd the way the host does for mode 65.
inline void load_period(const std::vector<jt65::synth_signal>& signals, std::uint64_t seed,
                        bool noise = true, float gain = 1.0f) {
  std::printf("period seed %llu\n", static_cast<unsigned long long>(seed));
  std::vector<float> audio;
  std::string error;
  if (!jt65::synth_period(signals, seed, noise, audio, error)) std::abort();
  std::transform(audio.begin(), audio.end(), jt65_mod6.dd.begin(),
                 [gain](float x) { return gain * x; });
  jt65_mod6.nnmode = 65;
  process_dd(false, 65, 65, 0);
}

struct settings {
  int nutc = 1200;
  int nf1 = 200, nf2 = 2800, nfqso = 1500;
  int ntrials = 3;
  bool lhint = false;
  int njt65xpass = 0;
  int njt65dtwin = 3;
};

// The host reports DT less the 26,000-sample shift.
constexpr float kShiftS = 26000.0f / 12000.0f;

inline std::vector<line> decode(collecting_decoder& d, const settings& s = {}) {
  d.lines.clear();
  d.decode(collect, s.nutc, s.nf1, s.nf2, s.nfqso, 0, s.ntrials, s.njt65dtwin, s.lhint,
           fstr<12>("K9ABC"), fstr<12>(), fstr<6>(), s.njt65xpass, false, false, false, 0, 1,
           false, 65, 5000, 1, false);
  for (line& l : d.lines) l.dt -= kShiftS;
  return d.lines;
}

}  // namespace zv::jt65test
