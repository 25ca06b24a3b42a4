#include "ft8/ft8.h"

namespace zv {

// Tables still to come.
void cwfilter() {}

}  // namespace zv
