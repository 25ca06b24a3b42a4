// FT4 channel tones of a 77-bit message: scramble, encode, Gray-map the
// bit pairs and put the sync groups around the three data blocks.
#include "fec/fec.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"

namespace zv::ft4 {

void get_ft4_tones_from_77bits(message_bits& msgbits, tones& itone) {
  for (int i = 1; i <= 77; ++i) msgbits(i) = static_cast<std::int8_t>((msgbits(i) + scramble_bit(i)) % 2);
  farray<std::int8_t, 1, 174> codeword;
  encode174_91(msgbits.data(), codeword.data());
  for (int g = 0; g < 4; ++g)
    for (int j = 0; j < 4; ++j) itone(kSyncStart[static_cast<std::size_t>(g)] + j) = sync_tone(g, j);
  for (int j = 1; j <= 87; ++j) {
    const int v = 2 * codeword(2 * j - 1) + codeword(2 * j);
    itone(data_symbol(j)) = kGraymap[static_cast<std::size_t>(v)];
  }
}

}  // namespace zv::ft4
