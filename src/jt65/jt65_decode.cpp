#include "jt65/jt65_decode.h"

namespace zv {

// The JT65 decoder is still to come: decode nothing yet.
void jt65_decoder::decode(jt65_callback cb, int, int, int, int, int, int, int, bool,
                          const fstr<12>&, const fstr<12>&, const fstr<6>&, int, bool, bool,
                          bool, int, int, bool, int, int, int, bool) {
  callback = cb;
}

}  // namespace zv
