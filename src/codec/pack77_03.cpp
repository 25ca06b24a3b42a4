// Field Day message: CALL1 CALL2 [R] NC SECTION.
#include "codec/packjt77_detail.h"
#include "support/freeread.h"

namespace zv::c77 {

// Packs two calls, a transmitter count with class letter, and a section into one message. All
// words are checked before pack28 runs, and i3 and n3 are set only once both calls are packed, so
// a refusal leaves them for the next type.
void pack77_03(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords != 4 && nwords != 5) return;
  fstr<6> bc;
  bool ok1 = false, ok2 = false;
  chkcall(w(1), bc, ok1);
  chkcall(w(2), bc, ok2);
  if (!ok1 || !ok2) return;

  const fstr<13>& last = w(nwords);
  int isec = 0;
  for (int k = 1; k <= 85; ++k)
    if (text_eq(last.sub(1, 3), csec_pack[k - 1])) {
      isec = k;
      break;
    }
  if (isec == 0) return;
  if (nwords == 5 && !(w(3) == "R")) return;

  const fstr<13>& nc = w(nwords - 1);
  const int lnc = nc.len_trim();
  if (lnc < 2) return;
  const auto ntx = read_int(nc.sub(1, lnc - 1));
  if (!ntx || *ntx < 1 || *ntx > 32) return;
  const int nclass = nc(lnc) - 'A';
  // The class field holds A to H only; any other class cannot be sent.
  if (nclass < 0 || nclass > 7) return;
  // Only three characters were compared with the section table, so a longer word that merely
  // begins like a section is refused here.
  const int nlast = last.len_trim();
  if (nlast < 2 || nlast > 3) return;

  fstr<13> call1 = w(1), call2 = w(2);
  int n28a = -1, n28b = -1;
  pack28(call1, n28a, ntxsave);
  pack28(call2, n28b, ntxsave);
  if (n28a < 0 || n28b < 0) return;

  i3 = 0;
  n3 = *ntx <= 16 ? 3 : 4;
  // The count has 4 bits, and n3 tells the two halves apart: 16 gives n3 = 3 with 15, and 20 gives
  // n3 = 4 with 3.
  const int intx = *ntx <= 16 ? *ntx - 1 : *ntx - 17;
  put_bits(c77, 1, 28, n28a);
  put_bits(c77, 29, 28, n28b);
  put_bits(c77, 57, 1, w(3) == "R" ? 1 : 0);
  put_bits(c77, 58, 4, intx);
  put_bits(c77, 62, 3, nclass);
  put_bits(c77, 65, 7, isec);
  put_bits(c77, 72, 3, n3);
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
