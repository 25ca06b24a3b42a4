// The 16-bit grid field of the 72-bit message: squares, reports, "RO",
// "RRR", "73", and the squares at 85 deg north or more that carry the
// type-1 prefix and suffix codes.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec/packjt.h"
#include "support/fmath.h"
#include "support/freeread.h"
#include "support/numfmt.h"

namespace zv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_field(char c) { return c >= 'A' && c <= 'R'; }

int read_or(std::string_view s, int fallback) {
  const auto v = read_int(s);
  return v ? *v : fallback;
}

// The digits of a report after "-" or "R-": 1..30 give base + n; a read
// that fails makes the word no report.  Returns true when that settles
// the word; other numbers go on to the report squares.
bool short_report(std::string_view digits, int base, int& ng, bool& text) {
  const auto n = read_int(digits);
  if (!n) {
    text = true;
    return true;
  }
  if (*n >= 1 && *n <= 30) {
    ng = base + *n;
    return true;
  }
  return false;
}

// Square number of a square "LLdd": from the point 62.5' east and 31.25'
// north of its south-west corner, so that truncation lands inside it.
int square_number(const fstr<4>& grid) {
  float dlong = 0.0f, dlat = 0.0f;
  grid2deg(cat({grid.view(), "mm55"}), dlong, dlat);
  const int nlong = static_cast<int>(dlong);
  const int nlat = static_cast<int>(dlat + 90.0f);
  return ((nlong + 180) / 2) * 180 + nlat;
}

}  // namespace

void packgrid(fstr<4>& grid, int& ng, bool& text) {
  text = false;
  if (grid.is_blank()) {
    ng = NGBASE + 1;
    return;
  }

  // Short reports -01..-30 and R-01..R-30 have values of their own;
  // other numbers go on to the report squares below.
  if (grid(1) == '-') {
    if (short_report(grid.sub(2, 3), NGBASE + 1, ng, text)) return;
  } else if (grid.sub(1, 2) == "R-") {
    if (short_report(grid.sub(3, 4), NGBASE + 31, ng, text)) return;
  } else if (grid == "RO") {
    ng = NGBASE + 62;
    return;
  } else if (grid == "RRR") {
    ng = NGBASE + 63;
    return;
  } else if (grid == "73") {
    ng = NGBASE + 64;
    return;
  }
  // Reports outside -30..-1 travel as squares of the fields KA and LA
  // ("R+05" reads from its second character on).
  const auto whole = read_int(grid.view());
  const int n = whole ? *whole : read_or(grid.sub(2, 4), 99);
  if (n >= -50 && n <= 49) {
    grid = cat({grid(1) == 'R' ? "LA" : "KA", fmt_i(n + 50, 2, 2)});
  } else if (!(is_field(grid(1)) && is_field(grid(2)) && is_digit(grid(3)) && is_digit(grid(4)))) {
    text = true;
    return;
  }
  ng = square_number(grid);
}

void unpackgrid(int ng, fstr<4>& grid) {
  grid.blank();
  if (ng >= 0 && ng < NGBASE) {
    const float dlat = static_cast<float>(ng % 180) - 90.0f;
    const float dlong = static_cast<float>(ng / 180) * 2.0f - 178.0f;
    fstr<6> g6;
    deg2grid(dlong, dlat, g6);
    grid = g6.sub(1, 4);
    if (grid.sub(1, 2) == "KA" || grid.sub(1, 2) == "LA") {
      const bool roger = grid(1) == 'L';
      const int n = 10 * (grid(3) - '0') + (grid(4) - '0') - 50;
      std::string r = fmt_i(n, 3, 2);  // sign or blank, two digits
      if (r[0] == ' ') r[0] = '+';
      grid = roger ? cat({"R", r}) : cat({r, " "});
    }
    return;
  }

  const int n = ng - (NGBASE + 1);
  if (n >= 1 && n <= 30)
    grid = cat({"-", fmt_i(n, 2, 2)});
  else if (n >= 31 && n <= 60)
    grid = cat({"R-", fmt_i(n - 30, 2, 2)});
  else if (n == 61)
    grid = "RO";
  else if (n == 62)
    grid = "RRR";
  else if (n == 63)
    grid = "73";
}

void grid2k(const fstr<6>& grid, int& k) {
  float dlong = 0.0f, dlat = 0.0f;
  grid2deg(cat({grid.view(), "55"}), dlong, dlat);
  const int nlat = nint(dlat);
  k = 0;
  if (nlat < 85) return;
  const int nlong = nint(dlong);
  k = (5 * (nlong + 179)) / 2 + nlat - 84;
}

void k2grid(int k, fstr<6>& grid) {
  int nlong = 2 * (((k - 1) / 5) % 90) - 179;
  if (k > 450) nlong += 180;
  const int nlat = ((k - 1) % 5) + 85;
  deg2grid(static_cast<float>(nlong), static_cast<float>(nlat), grid);
}

void grid2n(const fstr<4>& grid, int& n) {
  const int letter = static_cast<unsigned char>(grid(1)) - 'A';
  const int digit = static_cast<unsigned char>(grid(3)) - '0';
  n = -(10 * letter + digit) - 31;
}

void n2grid(int n, fstr<4>& grid) {
  if (n > -31 || n < -70) {
    std::fputs("Error in n2grid\n", stderr);
    std::exit(1);
  }
  const int i = -(n + 31);
  grid = std::string{static_cast<char>('A' + i / 10), 'A', static_cast<char>('0' + i % 10), '0'};
}

}  // namespace zv
