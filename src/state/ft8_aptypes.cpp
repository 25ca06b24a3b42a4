#include "state/ft8_aptypes.h"

namespace zv {

namespace {

// One type per group of three passes (5-7, 8-10, ..., 29-31), per QSO
// progress row 0..5; the three passes of a group share it.
using groups = int[6][9];

constexpr groups kStd = {
    {0, 0, 0, 0, 2, 1, 31, 36, 35},  {3, 0, 0, 0, 0, 1, 31, 36, 35},
    {3, 0, 0, 0, 0, 1, 31, 36, 35},  {3, 6, 5, 4, 0, 0, 31, 36, 35},
    {3, 6, 5, 4, 2, 0, 31, 36, 35},  {0, 0, 0, 0, 2, 1, 31, 36, 35}};
constexpr groups kMyNonstd = {
    {0, 0, 0, 0, 40, 1, 31, 36, 35},   {41, 0, 0, 0, 0, 1, 31, 36, 35},
    {41, 0, 0, 0, 0, 1, 31, 36, 35},   {41, 44, 43, 42, 0, 0, 31, 36, 35},
    {41, 44, 43, 42, 40, 0, 31, 36, 35}, {0, 0, 0, 0, 40, 1, 31, 36, 35}};
constexpr groups kHound = {
    {0, 0, 0, 0, 0, 1, 0, 0, 111},  {21, 22, 0, 0, 0, 31, 0, 36, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},     {21, 22, 23, 24, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 0, 0, 0, 0, 0}};

// The partner-nonstandard table is the standard one with the partner
// types 3, 6, 5, 4 renamed 11, 14, 13, 12.
int dx_nonstd_type(int t) {
  switch (t) {
    case 3: return 11;
    case 4: return 12;
    case 5: return 13;
    case 6: return 14;
    default: return t;
  }
}

void expand(const groups& g, ft8_aptypes_t::table& t, int (*rename)(int)) {
  t.fill(0);
  for (int row = 0; row <= 5; ++row)
    for (int col = 1; col <= 27; ++col) t(row, col) = rename(g[row][(col - 1) / 3]);
}

int same(int t) { return t; }

}  // namespace

ft8_aptypes_t::ft8_aptypes_t() {
  expand(kStd, naptypes, same);
  expand(kStd, ndxnsaptypes, dx_nonstd_type);
  expand(kMyNonstd, nmycnsaptypes, same);
  expand(kHound, nhaptypes, same);
}

const ft8_aptypes_t ft8_aptypes;

}  // namespace zv
