#include "ft8/ft8_decode.h"

namespace zv {

// The period driver is still to come: decode nothing yet.
void ft8_decoder::decode(ft8_callback cb, int, int, int, int, int, int, int, int, int, int,
                         bool, bool, bool, int, int, bool, bool, bool, bool, bool) {
  callback = cb;
}

}  // namespace zv
