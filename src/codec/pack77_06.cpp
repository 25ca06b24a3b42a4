// Beacon messages: A "CALL GRID4 POWER", B "PFX/CALL POWER" or
// "CALL/SFX POWER", C "<CALL> GRID" (only on request).
#include "codec/packjt77_detail.h"
#include "support/fmath.h"

namespace zv::c77 {

namespace {

// Packs three beacon layouts that share i3 = 0 and n3 = 6. The word count and the lengths choose
// the layout, its fields are written, and finish adds the common tail. A refusal before finish
// leaves i3 and n3 unset, so pack77 goes on to other types even if some bits were already written.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

// Power in dBm (one or two digits) to its 5-bit code.
int power_code(std::string_view digits) {
  int p = 0;
  for (char c : digits) p = 10 * p + (c - '0');
  if (p > 60) return 18;
  // For example, 37 dBm gives 11.1 and so code 11; the cap of 18 above equals the code for 60.
  return nint(0.3f * static_cast<float>(p));
}

int d36(char c) { return alpha_index(apfx, c); }

// Prefix or suffix code; negative when a character it uses is outside the
// alphabet.  A suffix of four or more characters is sent as code 0.
int affix_code(std::string_view a, bool suffix) {
  const std::size_t n = a.size();
  if (n <= 3)
    for (char c : a)
      if (d36(c) < 0) return -1;
  if (!suffix) {
    if (n == 1) return d36(a[0]);
    if (n == 2) return 36 * d36(a[0]) + d36(a[1]);
    return 1296 * d36(a[0]) + 36 * d36(a[1]) + d36(a[2]);
  }
  int v = 0;
  if (n == 1) v = d36(a[0]);
  else if (n == 2) v = 36 * d36(a[0]) + d36(a[1]);
  else if (n == 3) v = 360 * d36(a[0]) + 10 * d36(a[1]) + d36(a[2]);
  // Prefixes of up to three base-36 places use the codes below 36^3 = 46656, so suffix codes start
  // there and the two ranges stay apart.
  return 46656 + v;
}

void finish(fstr<77>& c77, int& i3, int& n3) {
  i3 = 0;
  n3 = 6;
  put_bits(c77, 51, 21, 0);
  put_bits(c77, 72, 3, n3);
  put_bits(c77, 75, 3, i3);
}

}  // namespace

void pack77_06(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int i3_0,
               int n3_0, int ntxsave) {
  if (nwords != 2 && nwords != 3) return;
  const int l1 = w(1).len_trim(), l2 = w(2).len_trim();

  if (nwords == 3) {
    const int l3 = w(3).len_trim();
    if (l1 < 3 || l1 > 6 || l2 != 4 || !is_grid4(w(2).sub(1, 4))) return;
    if (l3 < 1 || l3 > 2 || !all_digits(w(3).sub(1, l3))) return;
    fstr<13> call = w(1);
    int n28 = -1;
    pack28(call, n28, ntxsave);
    if (!put_bits(c77, 1, 28, n28)) return;
    put_bits(c77, 29, 15, grid4_number(w(2).sub(1, 4)));
    put_bits(c77, 44, 5, power_code(w(3).sub(1, l3)));
    // Bit 50 is 1 only in the slash layout, where bit 49 belongs to the power. With bit 50 at 0,
    // bit 49 separates this layout (0) from the hashed one (1).
    c77(49) = '0';
    c77(50) = '0';
    finish(c77, i3, n3);
    return;
  }

  if (l1 >= 5 && l1 <= 10 && l2 <= 2) {
    const int islash = w(1).index("/");
    if (islash < 2 || islash == l1) return;
    if (!all_digits(w(2).sub(1, l2))) return;
    const int nafter = l1 - islash;
    // The code of a three-character suffix gives its last place only ten values, so that character
    // must be a digit.
    if (nafter == 3 && !is_digit(w(1)(l1))) return;
    fstr<6> bc;
    bool ok = false;
    chkcall(w(1), bc, ok);
    if (!ok) return;
    // A slash in the first four places marks a prefix, a later one a suffix: in "K1ABC/7" it is
    // sixth, so "7" is coded as a suffix.
    const int code = islash <= 4 ? affix_code(w(1).sub(1, islash - 1), false)
                                 : affix_code(w(1).sub(islash + 1, l1), true);
    fstr<13> call = bc;
    int n28 = -1;
    pack28(call, n28, ntxsave);
    if (!put_bits(c77, 1, 28, n28) || !put_bits(c77, 29, 16, code)) return;
    put_bits(c77, 45, 5, power_code(w(2).sub(1, l2)));
    c77(50) = '1';
    finish(c77, i3, n3);
    return;
  }

  // Without an explicit request, a bracketed call with a grid is left to the later types.
  if (i3_0 != 0 || n3_0 != 6) return;
  if (l2 > 6 || l1 < 5 || l1 > 12) return;
  if (w(1).index("<") == 0 || w(1).index(">") == 0) return;
  const std::string_view g = w(2).sub(1, l2);
  if (!is_grid4(g) && !is_grid6(g)) return;
  fstr<13> call = w(1);
  int n28 = -1;
  pack28(call, n28, ntxsave);
  // For a bracketed call pack28 returns NTOKENS plus the 22-bit hash, so the subtraction leaves
  // the bare hash.
  if (!put_bits(c77, 1, 22, static_cast<long long>(n28) - NTOKENS)) return;
  put_bits(c77, 23, 25, grid6_number25(g));
  put_bits(c77, 48, 3, 2);
  finish(c77, i3, n3);
}

}  // namespace zv::c77
