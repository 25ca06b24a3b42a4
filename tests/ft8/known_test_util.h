// Fixtures of the known-message decoder tests: tones of a text through
// the reduced codec, and symbol spectra built from known tones, either
// with complex Gaussian noise or crafted so that a chosen set of data
// symbols has the expected tone in a chosen rank.
#pragma once

#include <complex>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string>

#include "ft8/ft8_known.h"
#include "ft8b_test_util.h"

namespace zv::ft8test {

inline ft8_tones tones_of(const std::string& text) {
  ft8_tones t;
  farray<std::int8_t, 1, 77> bits;
  fstr<37> sent;
  int i3 = -1, n3 = -1;
  genft8sd(fstr<37>(text), i3, n3, sent, bits, t);
  return t;
}

// s8(t, k) = |amp [t = tone(k)] + n|, n complex Gaussian of unit power.
// amp 0 gives noise alone.
inline ft8_spectra noisy_spectra(const ft8_tones& tone, float amp, unsigned seed) {
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, 0.70710678f);
  ft8_spectra s8;
  for (int k = 1; k <= 79; ++k)
    for (int t = 0; t <= 7; ++t) {
      const std::complex<float> n(g(rng), g(rng));
      s8(t, k) = std::abs(n + (t == tone(k) ? amp : 0.0f));
    }
  return s8;
}

// Every channel symbol carries its tone at strength 10 over a floor of 1,
// except the data symbols j in `missed`: there tone+1 is strongest (10)
// and the expected tone is second (5) or, with `buried`, weakest (0.1).
inline ft8_spectra crafted_spectra(const ft8_tones& tone, const std::set<int>& missed, bool buried) {
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(tone(k), k) = 10.0f;
  for (int j : missed) {
    const int k = ft8::data_symbol(j);
    const int t = tone(k);
    s8((t + 1) % 8, k) = 10.0f;
    s8(t, k) = buried ? 0.1f : 5.0f;
  }
  return s8;
}

// Every channel symbol carries its tone at strength 10 over a floor of 1,
// the Costas symbols at `costas`; at the data symbols j of `missed` tone+1
// is strongest (10) and the expected tone second at `second`.  A second
// close to 10 keeps a missed symbol's tone ratio near that of the Costas
// symbols, so that the partner decoder's guard lets the acceptance stand.
inline ft8_spectra shaped_spectra(const ft8_tones& tone, const std::set<int>& missed, float second,
                                  float costas) {
  ft8_spectra s8 = crafted_spectra(tone, missed, false);
  for (int j : missed) s8(tone(ft8::data_symbol(j)), ft8::data_symbol(j)) = second;
  for (int k = 1; k <= 79; ++k)
    if (k <= 7 || (k >= 37 && k <= 43) || k >= 73) s8(tone(k), k) = costas;
  return s8;
}

// Spectra in which the expected tone of data symbol j is the rank(j)-th
// strongest of its symbol (1..8; 8 and absent: weaker than every other
// tone), so that stage k of a hard-decision count finds exactly the
// symbols of rank k.  Tones t+1, t+2, ... stand above it at 10, 9.5, ...
inline ft8_spectra ranked_spectra(const ft8_tones& tone, const std::map<int, int>& rank) {
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(tone(k), k) = 10.0f;
  for (int j = 1; j <= 58; ++j) {
    const int k = ft8::data_symbol(j), t = tone(k);
    const auto it = rank.find(j);
    const int r = it == rank.end() ? 8 : it->second;
    if (r == 1) continue;
    for (int i = 1; i < r && i < 8; ++i) s8((t + i) % 8, k) = 10.5f - 0.5f * static_cast<float>(i);
    s8(t, k) = r >= 8 ? 0.1f : 10.25f - 0.5f * static_cast<float>(r - 1);
  }
  return s8;
}

// A rank plan: n_early symbols of 1..25 and n_late of 26..58 at each rank
// 1, 2, ..., taken in order from the lowest unused symbol of each span.
struct rank_step {
  int early, late;
};
inline std::map<int, int> rank_plan(std::initializer_list<rank_step> steps) {
  std::map<int, int> r;
  int e = 1, l = 26, rank = 1;
  for (const rank_step& s : steps) {
    for (int i = 0; i < s.early; ++i) r[e++] = rank;
    for (int i = 0; i < s.late; ++i) r[l++] = rank;
    ++rank;
  }
  return r;
}

// The data symbols 1..58 except those in `keep`.
inline std::set<int> all_but(const std::set<int>& keep) {
  std::set<int> s;
  for (int j = 1; j <= 58; ++j)
    if (!keep.count(j)) s.insert(j);
  return s;
}

// A set of n data symbols of which c lie in 26..58 (first from 1 up, then
// from 26 up).
inline std::set<int> symbols_with(int n, int c) {
  std::set<int> s;
  for (int j = 1; j <= 25 && static_cast<int>(s.size()) < n - c; ++j) s.insert(j);
  for (int j = 26; j <= 58 && c > 0; ++j, --c) s.insert(j);
  return s;
}

// Own call W9XYZ and partner UF0XYZ, both standard, and the partner
// tables built for them: reports -01..-26, R-01..R-26, the placeholder
// grid, RRR, RR73, 73.
inline void standard_partner_tables() {
  init_tables();
  auto& m = ft8_mod1;
  m.mycall = m.mybcall = "W9XYZ";
  m.hiscall = m.hisbcall = "UF0XYZ";
  m.lmycallstd = m.lhiscallstd = true;
  m.lhound = false;
  tone8();
}

}  // namespace zv::ft8test
