#include "ft8/ft8.h"

namespace zv {

// The a-priori patterns and known-message tone tables belong to the
// candidate decoder and the known-message decoders, which are still to
// come: these do nothing yet.
void ft8apset(int) {}
void tone8() {}
void tone8myc() {}

}  // namespace zv
