// Shared by the JT9-family tests: synthesised intervals placed in the
// engine's audio buffers, and a collector of reported lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "jt9/jt9_synth.h"
#include "state/jt65_mod6.h"
#include "state/jt9_mod1.h"
#include "support/fstr.h"

namespace zv::jt9::test {

// Synthesises an interval (seed printed on failure by the caller's
// SCOPED_TRACE) into dd and dd9 as the host leaves them for modes 9/10
// (dd unmoved) and 74 (dd9 unmoved).
inline void load_interval(const std::vector<synth_signal>& signals, bool jt10,
                          std::uint64_t seed, bool noise = true) {
  std::vector<float> audio;
  std::string error;
  ASSERT_TRUE(synth_period(signals, jt10, seed, noise, audio, error)) << error;
  std::copy(audio.begin(), audio.end(), jt65_mod6.dd.begin());
  std::copy(audio.begin(), audio.begin() + jt9_mod1.dd9.size(), jt9_mod1.dd9.begin());
}

struct line {
  int snr;
  float dt, freq;
  std::string text;
  char mark;
};

inline std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Lines the decoder under test reported, gathered by collect.
inline std::vector<line> g_lines;

// A decoder's line callback that appends to g_lines.
template <typename Decoder>
void collect(Decoder&, int, int snr, float dt, float freq, const fstr<26>& decoded, char mark) {
  g_lines.push_back(line{snr, dt, freq, trimmed(decoded.str()), mark});
}

inline bool has_text(const std::vector<line>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const line& l) { return l.text == text; });
}

}  // namespace zv::jt9::test
