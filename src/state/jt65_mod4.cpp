#include "state/jt65_mod4.h"

namespace zv {
namespace {

// The pattern as transmitted, one digit per symbol: 1 = sync tone.
constexpr char kPattern[] =
    "100110001111110101000101100100011100111101"
    "101111000110101011001101010100100000011000"
    "000011010010110101010011001001000011111111";

jt65_mod4_t make_mod4() {
  jt65_mod4_t m{};
  for (int k = 1; k <= 126; ++k) m.prc(k) = kPattern[k - 1] == '1';
  return m;
}

}  // namespace

const jt65_mod4_t jt65_mod4 = make_mod4();

}  // namespace zv
