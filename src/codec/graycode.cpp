// Gray code of channel symbols and its inverse.
#include "codec/packjt.h"

namespace zv {

int igray(int n, int idir) {
  if (idir > 0) return n ^ (n >> 1);
  // Inverse: fold in every right shift, doubling the shift each time.
  int r = n;
  for (int sh = 1; sh < 32; sh *= 2) {
    const int s = r >> sh;
    if (s == 0) break;
    r ^= s;
  }
  return r;
}

void graycode(const int* ia, int n, int idir, int* ib) {
  for (int i = 0; i < n; ++i) ib[i] = igray(ia[i], idir);
}

void graycode65(int* isym, int n, int idir) {
  for (int i = 0; i < n; ++i) isym[i] = igray(isym[i], idir);
}

}  // namespace zv
