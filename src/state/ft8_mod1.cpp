#include "state/ft8_mod1.h"

namespace zv {

namespace {
// Taps 1..32 of the candidate decoder's low-pass (an unwindowed sinc of
// 63 taps with cut-off 0.0205 of the sample rate); taps 33..63 mirror
// 31..1 and tap 64 is 0.
constexpr float kRfiltHalf[32] = {
    -0.0077234809f, -0.007016737f, -0.0061409911f, -0.0050973152f, -0.00388875f,
    -0.0025203121f, -0.00099897198f, 0.00066638598f, 0.0024650369f, 0.004384506f,
    0.0064106788f, 0.0085279476f, 0.010719361f, 0.012966801f, 0.015251176f,
    0.017552625f, 0.019850738f, 0.022124777f, 0.024353908f, 0.026517447f,
    0.028595077f, 0.030567097f, 0.032414641f, 0.0341199f, 0.035666328f,
    0.037038825f, 0.038223937f, 0.039209995f, 0.039987255f, 0.040548019f,
    0.040886723f, 0.041000001f};
}  // namespace

ft8_mod1_t::ft8_mod1_t() {
  // Slice limits of msgincall per section: 0, 30, 45, 55, ..., 85, then
  // steps of 5 up to 175.
  static constexpr int head[7] = {0, 30, 45, 55, 65, 75, 85};
  for (int k = 0; k <= 6; ++k) maskincallthr(k) = head[k];
  for (int k = 7; k <= ft8::kNsections; ++k) maskincallthr(k) = 90 + 5 * (k - 7);
  nfspecial.fill(-4);
  n10special.fill(-4);
  nispecial.fill(-4);
  for (int i = 1; i <= 32; ++i) rfilt(i) = kRfiltHalf[i - 1];
  for (int d = 1; d <= 31; ++d) rfilt(32 + d) = rfilt(32 - d);
  rfilt(64) = 0.0f;
}

ft8_mod1_t ft8_mod1;

}  // namespace zv
