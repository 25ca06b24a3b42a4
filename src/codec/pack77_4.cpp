// Nonstandard call: <CALL1> CALL2 [REPLY], CALL1 <CALL2> [REPLY], CQ CALL2.
// The full call travels as an 11-character base-38 number, the other as
// its 12-bit hash.
#include "codec/packjt77_detail.h"

namespace zv::c77 {

namespace {

fstr<13> without_brackets(const fstr<13>& w) {
  if (w(1) != '<') return w;
  return fstr<13>(w.sub(2, w.len_trim() - 1));
}

// The call right-adjusted in 11 characters as a base-38 number; -1 when it
// is longer than 11 characters or holds a character outside the alphabet,
// which no field value could stand for.
long long call_number(const fstr<13>& call) {
  const int n = call.len_trim();
  if (n > 11) return -1;
  long long v = 0;
  for (int i = 1; i <= 11; ++i) {
    const int k = i - (11 - n);
    const int d = k >= 1 ? alpha_index(acall, call(k)) : 0;
    if (d < 0) return -1;
    v = 38 * v + d;
  }
  return v;
}

}  // namespace

void pack77_4(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords != 2 && nwords != 3) return;
  const fstr<13> call1 = without_brackets(w(1)), call2 = without_brackets(w(2));
  fstr<6> bc1, bc2;
  bool ok1 = false, ok2 = false;
  chkcall(call1, bc1, ok1);
  chkcall(call2, bc2, ok2);
  if (ok1 && ok2 && call1 == bc1 && call2 == bc2) return;

  int icq = 0, iflip = 0, nrpt = 0;
  int n12 = -1, n10 = 0, n22 = 0;
  fstr<13> full;
  if (w(1) == "CQ") {
    if (w(2).len_trim() <= 4) return;
    icq = 1;
    save_hash_txcall(w(2), n10, n12, n22, ntxsave);
    full = call2;
  } else if (w(1)(1) == '<') {
    save_hash_txcall(w(1), n10, n12, n22, ntxsave);
    full = call2;
  } else if (w(2)(1) == '<') {
    iflip = 1;
    save_hash_txcall(w(2), n10, n12, n22, ntxsave);
    full = call1;
  } else {
    // Neither call is hashed: nothing would fill the hash and call fields.
    return;
  }
  // A call the hash tables reject leaves the hash unset: not sent.
  if (n12 < 0) return;
  const long long n58 = call_number(full);
  if (n58 < 0) return;

  if (icq == 0 && nwords == 3) {
    if (w(3) == "RRR") nrpt = 1;
    else if (w(3) == "RR73") nrpt = 2;
    else if (w(3) == "73") nrpt = 3;
  }
  i3 = 4;
  if (icq == 0 && ok1 && ok2) n3 = 0;
  put_bits(c77, 1, 12, n12);
  put_bits(c77, 13, 58, n58);
  put_bits(c77, 71, 1, iflip);
  put_bits(c77, 72, 2, nrpt);
  put_bits(c77, 74, 1, icq);
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
