// Normalisation of a message text and its split into words.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

// Compacts msg in place: j never passes i, so each character is read before its cell is
// overwritten. 37 characters hold at most 19 words, the size of w.
void split77(fstr<37>& msg, int& nwords, farray<fstr<13>, 1, 19>& w) {
  const int L = msg.len_trim();
  w.fill(fstr<13>());
  nwords = 0;
  char prev = ' ';
  int j = 0, k = 0;
  for (int i = 1; i <= L; ++i) {
    char c = msg(i);
    if (c == '\0') c = ' ';
    if (c == ' ' && prev == ' ') continue;
    if (c != ' ' && prev == ' ') {
      ++nwords;
      k = 0;
    }
    ++j;
    ++k;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    msg(j) = c;
    if (k <= 13 && c != ' ') w(nwords)(k) = c;
    prev = c;
  }
  if (nwords == 0) return;
  if (j < 37) msg.set(j + 1, 37, "");

  // "CQ DX W9XYZ ..." -> words CQ_DX, W9XYZ, ...
  if (nwords >= 3 && w(1) == "CQ") {
    fstr<6> bc;
    bool ok = false;
    chkcall(w(3), bc, ok);
    if (ok) {
      // Ten characters of the second word fit after "CQ_" in a 13-character word. msg itself keeps
      // the space, so w and msg differ here.
      w(1) = cat({"CQ_", w(2).sub(1, 10)});
      for (int i = 2; i <= 12; ++i) w(i) = w(i + 1);
      w(13).blank();
      --nwords;
    }
  }
}

}  // namespace zv
