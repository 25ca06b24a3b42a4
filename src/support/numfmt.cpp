/*
 * Converts each number to text first, then lets right() pad it or replace it with asterisks.
 */
#include "support/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zv {

namespace {
std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

std::string right(const std::string& s, int w) {
  // Testing the width first keeps the subtraction below from wrapping.
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}
}  // namespace

std::string fmt_i(long long v, int w) { return right(std::to_string(v), w); }

std::string fmt_i(long long v, int w, int m) {
  // Negating as unsigned gives the right magnitude even for the smallest long long.
  std::string digits = std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  // Zero with m = 0 prints as blanks.
  if (m == 0 && v == 0) digits.clear();
  return right((v < 0 ? "-" : "") + digits, w);
}

std::string fmt_f(double v, int w, int d) {
  if (std::isnan(v)) return right("NaN", w);
  if (std::isinf(v)) return right(v < 0 ? "-Infinity" : "Infinity", w);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s(buf);
  // With d = 2, -0.5 gives "-0.50"; in w = 4 it becomes "-.50".
  if (static_cast<int>(s.size()) > w) {
    // Drop the optional zero before the decimal point.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  return right(s, w);
}

}  // namespace zv
