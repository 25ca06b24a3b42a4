#include "jt9/jt10_decode.h"

namespace zv {

// The JT10 decoder is still to come: decode nothing yet.
void jt10_decoder::decode(jt10_callback cb, int, int, int, int, int, int, int, int, int, bool,
                          int, int, bool, bool, bool, bool, bool, int, const fstr<12>&,
                          const fstr<12>&, const fstr<6>&) {
  callback = cb;
}

}  // namespace zv
