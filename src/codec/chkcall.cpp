// Check of a standard or compound call and its base call.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

void chkcall(const fstr<13>& w, fstr<6>& bc, bool& cok) {
  using c77::is_digit;
  using c77::is_letter;
  cok = true;
  bc = w.sub(1, 6);
  const int n = w.len_trim();
  const std::string_view t = w.sub(1, n);
  if (n > 11 || t.find_first_of(".+-?") != std::string_view::npos) {
    cok = false;
    return;
  }
  const int islash = w.index("/");
  if (n > 6 && islash == 0) {
    cok = false;
    return;
  }
  if (islash > 0) {
    const int nbefore = islash - 1, nafter = n - islash;
    if (nbefore > 6 || nafter > 6) {
      cok = false;
      return;
    }
    // The longer side of the slash is the base call, and a tie goes to the part after it: K1ABC/P
    // has 5 characters before and 1 after, so bc becomes K1ABC.
    if (islash > 1 && islash < n) bc = nafter >= nbefore ? w.sub(islash + 1, n) : w.sub(1, islash - 1);
  }

  const int m = bc.len_trim();
  int k = 0;
  if (is_letter(bc(1))) {
    if (bc(1) == 'Q' && bc.sub(1, 5) != "QU1RK") {
      cok = false;
      return;
    }
    if (is_digit(bc(2))) {
      // k is the position of the last digit before the letter suffix: 2 for K1ABC, 3 for WB9XYZ.
      k = is_digit(bc(3)) ? 3 : 2;
    } else {
      if (!is_digit(bc(3))) {
        cok = false;
        return;
      }
      k = 3;
    }
  } else {
    if (!is_letter(bc(2)) || !is_digit(bc(3))) {
      cok = false;
      return;
    }
    k = 3;
  }
  // One to three characters must follow the digit, so with k = 2 the base call has 3 to 5
  // characters.
  if (m < k + 1 || m > k + 3) {
    cok = false;
    return;
  }
  for (int i = k + 1; i <= m; ++i)
    if (!is_letter(bc(i))) {
      cok = false;
      return;
    }
}

}  // namespace zv
