#include "superfox/sfrx_sub.h"

namespace zv {

// The SuperFox receiver is still to come: decode nothing yet.
void sfrx_sub(int, int, int, int) {}

}  // namespace zv
