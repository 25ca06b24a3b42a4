/*
 * Parses in one left-to-right pass, accumulating the magnitude in a wider type and applying the
 * sign last.
 */
#include "support/freeread.h"

#include <climits>

namespace zv {

std::optional<int> read_int(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  long long v = 0;
  std::size_t ndig = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++ndig) {
    v = v * 10 + (s[i] - '0');
    // The limit is one above INT_MAX so that -2147483648 survives until the sign is applied;
    // stopping here also keeps v from overflowing.
    if (v > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (ndig == 0) return std::nullopt;
  if (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '/') return std::nullopt;
  if (neg) v = -v;
  if (v > INT_MAX || v < INT_MIN) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace zv
