#include "jt9/jt9_hints.h"

namespace zv::jt9 {

// No hint decoder yet: nothing is accepted.
void run_hint_chain(const hint_settings&, bool, const sym69_t&, const sym69_t&, const s3_t&,
                    fstr<22>&, bool& lhinted, sym69_t&) {
  lhinted = false;
}

}  // namespace zv::jt9
