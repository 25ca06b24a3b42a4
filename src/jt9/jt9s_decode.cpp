#include "jt9/jt9s_decode.h"

namespace zv {

// The JT9 decoder of mode 9 is still to come: decode nothing yet.
void jt9s_decoder::decode(jt9s_callback cb, int, int, int, int, int, int, int, bool, bool, int,
                          bool, int, bool, bool, int, const fstr<12>&, const fstr<12>&,
                          const fstr<6>&) {
  callback = cb;
}

}  // namespace zv
