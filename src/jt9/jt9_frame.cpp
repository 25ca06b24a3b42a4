/*
 * Builds the transmitted frame in two steps: gray_symbols turns twelve message words into 69
 * Gray-coded symbols, then channel_tones threads them in order between the 16 sync symbols that
 * isync_table marks.
 */
#include "jt9/jt9_frame.h"

#include <cstdint>

#include "codec/packjt.h"
#include "fec/fec.h"

namespace zv::jt9 {

farray<int, 1, kNsym> isync_table(bool jt10) {
  farray<int, 1, kNsym> t;
  t.fill(0);
  for (int k = 1; k <= kNsync; ++k) {
    const auto u = static_cast<std::size_t>(k - 1);
    t(kSyncPos[u]) = jt10 && !kSyncTone0[u] ? 2 : 1;
  }
  return t;
}

void gray_symbols(const int* msgwords, int* isymgray) {
  std::uint8_t bytes[13];
  entail(msgwords, bytes);
  std::int8_t code[207];
  encode232(bytes, 206, code);
  std::int8_t il[207];
  interleave9(code, 1, il);
  il[206] = 0;  // the 207th bit fills the last symbol
  int sym[kNdata];
  packbits(il, kNdata, 3, sym);
  graycode(sym, kNdata, 1, isymgray);
}

// Gray value 3 becomes tone 4 in JT9 and tone 5 in JT10, because the lowest one or two tones carry
// sync.
void channel_tones(const int* isymgray, bool jt10, int* itone85) {
  const auto& isync = jt10 ? isync10() : isync9();
  const int base = jt10 ? 2 : 1;
  int m = 0;
  for (int j = 1; j <= kNsym; ++j) {
    if (isync(j) == 0)
      itone85[j - 1] = base + isymgray[m++];
    else
      itone85[j - 1] = isync(j) - 1;
  }
}

}  // namespace zv::jt9
