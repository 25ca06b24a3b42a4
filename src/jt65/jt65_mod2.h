// JT65 candidate symbol store `jt65_mod2` (owned by the JT65 decoder;
// filled in by the error-correction work).
#pragma once

namespace zv {
struct jt65_mod2_t {
  int placeholder_;
};
extern jt65_mod2_t jt65_mod2;
}  // namespace zv
