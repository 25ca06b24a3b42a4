#include "state/prog_args.h"

namespace zv {
prog_args_t prog_args;
patience_t patience;
}  // namespace zv
