#include "ft4/ft4_decode.h"

namespace zv {

// The FT4 decoder is still to come: decode nothing yet.
void ft4_decoder::decode(ft4_callback cb, int, int, int, int, int, bool, bool, int) {
  callback = cb;
}

}  // namespace zv
