#include "jt9/jt9_decode.h"

namespace zv {

// The dual-mode JT9 decoder is still to come: decode nothing yet.
void jt9_decoder::decode(jt9_callback cb, int, int&, int, int, int, int, int, int, int, int,
                         bool, int, int, bool, bool, int, const fstr<12>&, const fstr<12>&,
                         const fstr<6>&, int) {
  callback = cb;
}

}  // namespace zv
