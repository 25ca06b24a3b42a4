// Placeholder hint stage: no hint decoders yet, so nothing is ever found
// and no soft decode is confirmed by the call list.
#include "jt65/jt65_hints.h"

namespace zv::jt65 {

bool hint_stage(const hint_request&, fstr<22>&) { return false; }

void chkftrsd(const int*, const int*, const fstr<22>&, bool&) {}

}  // namespace zv::jt65
