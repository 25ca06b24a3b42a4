// Normalisation of a 22-character message before it is packed.
#include "codec/packjt.h"

namespace zv {

void fmtmsg(fstr<22>& msg, int& iz) {
  iz = 22;  // stays 22 for an all-blank text
  for (int i = 1; i <= 22; ++i) {
    if (msg(i) >= 'a' && msg(i) <= 'z') msg(i) = static_cast<char>(msg(i) - 'a' + 'A');
    if (msg(i) != ' ') iz = i;
  }

  // Close up at most five doubled blanks inside the text; a longer run
  // of blanks keeps the rest.
  for (int pass = 1; pass <= 5; ++pass) {
    int ib = 0;  // second blank of the first pair within 1..iz
    for (int i = 1; i + 1 <= iz; ++i) {
      if (msg(i) == ' ' && msg(i + 1) == ' ') {
        ib = i + 1;
        break;
      }
    }
    if (ib == 0) break;
    const std::string rest(msg.sub(ib + 1, 22));  // empty when ib is 22
    msg.set(ib, 22, rest);
    --iz;
  }
}

}  // namespace zv
