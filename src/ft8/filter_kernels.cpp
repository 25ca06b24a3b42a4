#include "ft8/ft8_dsp.h"

namespace zv::ft8 {

// Still to come.
void build_filter_kernels() {}

}  // namespace zv::ft8
