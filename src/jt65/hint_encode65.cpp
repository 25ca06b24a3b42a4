/*
 * Turns message text into channel tones: the normalised text is packed into 12 symbols,
 * Reed-Solomon coding expands them to 63, and these are interleaved, then Gray coded, in place.
 */
#include "jt65/hint_encode65.h"

#include <cstdint>

#include "codec/packjt.h"
#include "fec/fec.h"

namespace zv::jt65 {

fstr<22> join_hint_text(std::initializer_list<std::string_view> parts) { return fstr<22>(cat(parts)); }

template <class Sym>
bool encode_hint65(fstr<22>& text, Sym* tones) {
  int iz = 0;
  fmtmsg(text, iz);
  int dgen[12];
  int itype = 0;
  if (!packmsg(text, dgen, itype)) return false;
  int sent[63];
  rs_encode(dgen, sent);
  interleave63(sent, 1);
  graycode(sent, 63, 1, sent);
  for (int j = 0; j < 63; ++j) tones[j] = static_cast<Sym>(sent[j]);
  return true;
}

// The template body is visible only here, so each tone type in use needs its instantiation.
template bool encode_hint65<int>(fstr<22>&, int*);
template bool encode_hint65<std::int8_t>(fstr<22>&, std::int8_t*);

}  // namespace zv::jt65
