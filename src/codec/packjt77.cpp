// The codec's process-wide call-sign state `packjt77`.
#include "codec/packjt77.h"

namespace zv {

packjt77_t packjt77;

packjt77_t::packjt77_t() {
  ihash22.fill(-1);
  itxhash22.fill(-1);
  nfreq_last_calls.fill(-4);
  i10_last_calls.fill(0);
  nlast_calls.fill(0);
}

}  // namespace zv
