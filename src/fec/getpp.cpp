// Power metric of a candidate JT65 codeword.
#include "fec/getpp.h"

#include "codec/packjt.h"
#include "fec/fec.h"
#include "state/jt65_mod2.h"

namespace zv {

void getpp(const int* cword, float& ppsum) {
  // Codec order back to the channel symbols the transmitter would send.
  int t[63];
  for (int i = 0; i < 63; ++i) t[i] = cword[62 - i];
  interleave63(t, 1);
  graycode(t, 63, 1, t);
  ppsum = 0.0f;
  for (int j = 1; j <= 63; ++j) ppsum += jt65_mod2.s3a(t[j - 1] + 1, j);
}

}  // namespace zv
