// Split of a DXpedition text "CALL1 RR73; CALL2 <CALL3> REPORT" into the
// two messages it stands for.
#include "codec/packjt77.h"

namespace zv {

void msgparser(fstr<37>& msg37, fstr<37>& msg37_2, int& lresolved) {
  // Blanks that end the first five words; a search that finds nothing
  // leaves the position where the previous one stopped.
  int ib[6] = {0, 0, 0, 0, 0, 0};
  for (int k = 1; k <= 5; ++k) {
    const int from = ib[k - 1] + 1;
    const int j = from <= 37 ? text_index(msg37.from(from), " ") : 0;
    ib[k] = ib[k - 1] + j;
  }
  const int i1 = ib[1], i2 = ib[2], i3 = ib[3], i4 = ib[4], i5 = ib[5];
  if (i5 <= 20) return;

  const fstr<12> call1 = msg37.sub(1, i1 - 1);
  const fstr<12> call2 = msg37.sub(i2 + 1, i3 - 1);
  fstr<12> call3;
  const std::string_view word4 = msg37.sub(i3 + 1, i4 - 1);
  if (word4.substr(0, 2) == "<.") {
    call3 = "<...>";
  } else {
    call3 = word4;
    if (call3(1) == '<') call3 = call3.from(2);
    const int j = call3.index(">");
    if (j >= 4) call3(j) = ' ';
    lresolved = 1;
  }
  fstr<6> report;
  if (call3.len_trim() <= 10) {
    report = msg37.sub(i4 + 1, i5 - 1);
  } else {
    report = i4 + 1 > 32 ? msg37.sub(i4 + 1, 37) : msg37.sub(i4 + 1, i4 + 6);
  }
  msg37 = cat({call1.trimmed(), " ", call3.trimmed(), " RR73"});
  msg37_2 = cat({call2.trimmed(), " ", call3.trimmed(), " ", report.trimmed()});
}

}  // namespace zv
