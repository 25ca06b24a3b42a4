#include "superfox/superfox.h"
namespace zv {
void sfox_remove_ft8() {}
}
