// Grid numbers of the 77-bit payload: four-character grids (15 bits) and
// six-character grids in base 24 (EU VHF contest) and base 25 (beacon,
// where subsquare 24,24 stands for a four-character grid).
#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace c77 {

bool is_grid4(std::string_view g) {
  return g.size() == 4 && g[0] >= 'A' && g[0] <= 'R' && g[1] >= 'A' && g[1] <= 'R' &&
         is_digit(g[2]) && is_digit(g[3]);
}

bool is_grid6(std::string_view g) {
  return g.size() == 6 && is_grid4(g.substr(0, 4)) && g[4] >= 'A' && g[4] <= 'X' &&
         g[5] >= 'A' && g[5] <= 'X';
}

int grid4_number(std::string_view g) {
  return (g[0] - 'A') * 1800 + (g[1] - 'A') * 100 + (g[2] - '0') * 10 + (g[3] - '0');
}

int grid6_number24(std::string_view g) {
  return (g[0] - 'A') * 1036800 + (g[1] - 'A') * 57600 + (g[2] - '0') * 5760 +
         (g[3] - '0') * 576 + (g[4] - 'A') * 24 + (g[5] - 'A');
}

int grid6_number25(std::string_view g) {
  const int s5 = g.size() >= 6 ? g[4] - 'A' : 24;
  const int s6 = g.size() >= 6 ? g[5] - 'A' : 24;
  return (g[0] - 'A') * 1125000 + (g[1] - 'A') * 62500 + (g[2] - '0') * 6250 +
         (g[3] - '0') * 625 + s5 * 25 + s6;
}

}  // namespace c77

namespace {
// Splits n into digits by the given divisors (most significant first) and
// checks each against its limit.
template <int K>
bool grid_digits(int n, const int (&div)[K], const int (&lim)[K], int (&d)[K]) {
  if (n < 0) return false;
  for (int k = 0; k < K; ++k) {
    d[k] = n / div[k];
    n %= div[k];
    if (d[k] < 0 || d[k] > lim[k]) return false;
  }
  return true;
}

// Letters "A" + value in places 1, 2, 5, 6, digits "0" + value in 3, 4.
std::string grid_text(const int* d, int n) {
  std::string g(static_cast<std::size_t>(n), ' ');
  for (int k = 0; k < n; ++k)
    g[static_cast<std::size_t>(k)] = static_cast<char>((k == 2 || k == 3 ? '0' : 'A') + d[k]);
  return g;
}
}  // namespace

void to_grid4(int n, fstr<4>& grid4, bool& ok) {
  static constexpr int div[4] = {1800, 100, 10, 1};
  static constexpr int lim[4] = {17, 17, 9, 9};
  int d[4];
  ok = grid_digits(n, div, lim, d);
  if (!ok) return;
  grid4 = grid_text(d, 4);
}

void to_grid6(int n, fstr<6>& grid6, bool& ok) {
  static constexpr int div[6] = {1036800, 57600, 5760, 576, 24, 1};
  static constexpr int lim[6] = {17, 17, 9, 9, 23, 23};
  int d[6];
  ok = grid_digits(n, div, lim, d);
  if (!ok) return;
  grid6 = grid_text(d, 6);
}

void to_grid(int n, fstr<6>& grid6, bool& ok) {
  static constexpr int div[6] = {1125000, 62500, 6250, 625, 25, 1};
  static constexpr int lim[6] = {17, 17, 9, 9, 24, 24};
  int d[6];
  ok = grid_digits(n, div, lim, d);
  if (!ok) return;
  grid6 = grid_text(d, (d[4] == 24 && d[5] == 24) ? 4 : 6);
}

}  // namespace zv
