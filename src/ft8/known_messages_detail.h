// Pieces shared by the known-message decoders: splitting a heard message
// into its words, data tones of a tone row, and the hard-decision stages
// that pick the strongest, second strongest, ... tone of each data symbol.
// Plain values; no shared state.
#pragma once

#include <string_view>

#include "ft8/ft8_known.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::ft8 {

// The first three blank-separated words of a message: word 1 ends at the
// first blank, word 2 at the next one, word 3 at the blank after that.
// A message without such a blank ends its word at the end of the text.
struct msg_words {
  std::string_view w1, w2, w3;
  explicit msg_words(std::string_view s) {
    const auto next = [&](std::size_t from) {
      const std::size_t p = s.find(' ', from);
      return p == std::string_view::npos ? s.size() : p;
    };
    const std::size_t i1 = next(0);
    w1 = s.substr(0, i1);
    if (i1 >= s.size()) return;
    const std::size_t i2 = next(i1 + 1);
    w2 = s.substr(i1 + 1, i2 - i1 - 1);
    if (i2 >= s.size()) return;
    const std::size_t i3 = next(i2 + 1);
    w3 = s.substr(i2 + 1, i3 - i2 - 1);
  }
};

inline bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
inline bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Data tones (data-symbol order) of a 79-tone row.
template <typename Row, typename Out>
void data_tones_of(const Row& itone, Out& idtone) {
  for (int j = 1; j <= 58; ++j) idtone(j) = itone(data_symbol(j));
}

// The data columns of the symbol spectra, in data-symbol order.
using ft8_s8d = farray2<float, 0, 7, 1, 58>;
inline void data_columns(const ft8_spectra& s8, ft8_s8d& s8d) {
  for (int j = 1; j <= 58; ++j)
    for (int t = 0; t <= 7; ++t) s8d(t, j) = s8(t, data_symbol(j));
}

// Strongest tone of data symbol j in s8d, the lowest tone on equal values.
inline int strongest_tone(const ft8_s8d& s8d, int j) {
  int best = 0;
  for (int t = 1; t <= 7; ++t)
    if (s8d(t, j) > s8d(best, j)) best = t;
  return best;
}

// Takes the strongest remaining tone of data symbol j out of a working
// copy: stage k of a symbol returns its k-th strongest tone.
inline int take_strongest(ft8_s8d& work, int j) {
  const int t = strongest_tone(work, j);
  work(t, j) = 0.0f;
  return t;
}

// Acceptance of the matched-filter decoders: best score rb well above
// both chance and the runner-up rs.
inline bool mf_clear_winner(float rb, float rs) {
  const float d = 100.0f * (rb - rs);
  return (10.0f + d) * (rb - 0.6f) > 4.0f && d > 2.6f && rb > 0.77f;
}

}  // namespace zv::ft8
