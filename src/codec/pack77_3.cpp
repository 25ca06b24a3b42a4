// RTTY contest exchange: [TU;] CALL1 CALL2 [R] 5X9 EXCHANGE.
#include <algorithm>

#include "codec/packjt77_detail.h"
#include "support/freeread.h"

namespace zv::c77 {

// Packs a contest exchange of two calls, a signal report and either a serial number or a
// multiplier. A leading "TU;" moves the position of both calls by one word. The last word is the
// exchange, and i3 and n3 are set only after all checks, so a refusal lets pack77 try other types.
void pack77_3(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords < 4 || nwords > 6) return;
  const int itu = w(1) == "TU;" ? 1 : 0;
  const int ic1 = 1 + itu, ic2 = 2 + itu;
  fstr<6> bc;
  bool ok1 = false, ok2 = false;
  chkcall(w(ic1), bc, ok1);
  chkcall(w(ic2), bc, ok2);
  if (!ok1 || !ok2) return;

  const std::string_view c3 = w(nwords - 1).sub(1, 3);
  if (c3.find_first_of("-+") != std::string_view::npos) return;
  int nserial = 0;
  if (c3[0] == '5' && c3[1] >= '2' && c3[1] <= '9' && c3[2] == '9') {
    const auto s = read_int(w(nwords).view());
    if (s) nserial = *s;
  }
  int imult = 0;
  for (int k = 1; k <= kNmult; ++k)
    if (w(nwords) == cmult(k)) {
      imult = k;
      break;
    }
  // Serial numbers from 8000 on would read back as multipliers (or not fit).
  if (imult == 0 && (nserial <= 0 || nserial >= 8000)) return;
  // Both kinds share one 13-bit field: serial 12 is sent as 12, the third multiplier as 8003. If
  // both readings succeed, the multiplier wins.
  const int nexch = imult > 0 ? 8000 + imult : nserial;

  fstr<13> call1 = w(ic1), call2 = w(ic2);
  int n28a = -1, n28b = -1;
  pack28(call1, n28a, ntxsave);
  pack28(call2, n28b, ntxsave);
  if (n28a < 0 || n28b < 0) return;

  int ir = 0, irpt_word = ic2 + 1;
  if (w(ic2 + 1) == "R") {
    ir = 1;
    irpt_word = ic2 + 2;
  }
  if (irpt_word > nwords) return;
  const auto rpt = read_int(w(irpt_word).view());
  if (!rpt) return;
  // Only the middle digit of the report survives: 529 gives 2 - 2 = 0 and 599 gives 9 - 2 = 7.
  const int code = std::clamp((*rpt - 509) / 10 - 2, 0, 7);

  i3 = 3;
  n3 = 0;
  put_bits(c77, 1, 1, itu);
  put_bits(c77, 2, 28, n28a);
  put_bits(c77, 30, 28, n28b);
  put_bits(c77, 58, 1, ir);
  put_bits(c77, 59, 3, code);
  put_bits(c77, 62, 13, nexch);
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
