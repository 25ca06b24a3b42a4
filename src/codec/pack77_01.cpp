// DXpedition message: CALL1 RR73; CALL2 <CALL3> REPORT.
#include <algorithm>

#include "codec/packjt77_detail.h"
#include "support/freeread.h"

namespace zv::c77 {

// Packs two plain calls, a bracketed call's 10-bit hash and a report into one message. The words
// are checked first, then the calls are packed, and the bits are written last. Any refusal returns
// with i3 and n3 untouched, which lets pack77 try the next type.
void pack77_01(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords != 5 || !(w(2) == "RR73;") || w(4)(1) != '<') return;
  if (w(4).index(">") == 0 || !in_call_alphabet(between_brackets(w(4)).view())) return;
  const auto r = read_int(w(5).view());
  if (!r || *r == -99) return;
  fstr<6> bc;
  bool ok1 = false, ok3 = false;
  chkcall(w(1), bc, ok1);
  chkcall(w(3), bc, ok3);
  if (!ok1 || !ok3) return;

  fstr<13> call1 = w(1), call2 = w(3);
  int n28a = -1, n28b = -1;
  pack28(call1, n28a, ntxsave);
  pack28(call2, n28b, ntxsave);
  if (n28a < 0 || n28b < 0) return;
  int n10 = 0, n12 = 0, n22 = 0;
  save_hash_txcall(w(4), n10, n12, n22, ntxsave);
  n10 = ihashcall(between_brackets(w(4)).view(), 10);
  // Reports travel in steps of two in 5 bits: -11 gives 19 / 2 = 9, the same code as -12.
  const int code = (std::clamp(*r, -30, 32) + 30) / 2;

  i3 = 0;
  n3 = 1;
  put_bits(c77, 1, 28, n28a);
  put_bits(c77, 29, 28, n28b);
  put_bits(c77, 57, 10, n10);
  put_bits(c77, 67, 5, code);
  put_bits(c77, 72, 3, n3);
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
