// EU VHF contest exchange: <CALL1> <CALL2> [R] RRNNNN GRID6.
#include <algorithm>

#include "codec/packjt77_detail.h"
#include "support/freeread.h"

namespace zv::c77 {

// Packs two bracketed calls as hashes with report, serial and locator; every test precedes the
// first write, so a refusal leaves the outputs untouched.
void pack77_5(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords != 4 && nwords != 5) return;
  if (w(1)(1) != '<' || w(2)(1) != '<') return;
  if (!in_call_alphabet(between_brackets(w(1)).view()) ||
      !in_call_alphabet(between_brackets(w(2)).view()))
    return;
  const auto nx = read_int(w(nwords - 1).view());
  if (!nx || *nx < 520001 || *nx > 594095) return;
  const std::string_view g = trim(w(nwords).sub(1, 6));
  if (!is_grid6(g)) return;

  int n10 = 0, n12 = 0, n22 = 0;
  save_hash_txcall(w(1), n10, n12, n22, ntxsave);
  save_hash_txcall(w(2), n10, n12, n22, ntxsave);
  // Recomputed because the second save overwrites n12, and with ntxsave 0 neither save sets n22.
  n12 = ihashcall(between_brackets(w(1)).view(), 12);
  n22 = ihashcall(between_brackets(w(2)).view(), 22);

  i3 = 5;
  n3 = 0;
  put_bits(c77, 1, 12, n12);
  put_bits(c77, 13, 22, n22);
  put_bits(c77, 35, 1, w(3) == "R" ? 1 : 0);
  put_bits(c77, 36, 3, *nx / 10000 - 52);
  // 594095 leaves 4095, which 11 bits cannot hold; put_bits would then write nothing, hence the
  // cap at 2047.
  put_bits(c77, 39, 11, std::min(*nx % 10000, 2047));
  put_bits(c77, 50, 25, grid6_number24(g));
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
