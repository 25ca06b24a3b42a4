/*
 * Sets ppsum to zero without reading the array it is given.
 */
#include "jt65/getpp.h"

#include "jt65/jt65_mod2.h"

namespace zv {

void getpp(const int*, float& ppsum) { ppsum = 0.0f; }

}  // namespace zv
