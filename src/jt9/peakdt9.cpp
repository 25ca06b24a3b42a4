// Time-offset search of the JT9-family chains: the lag at which the sync
// symbols stand out most from the data symbols, and the frame cut there.
#include <algorithm>
#include <cmath>

#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

constexpr float kTstep = 864.0f / 1500.0f / 16.0f;  // 0.036 s per baseband sample
constexpr int kLag0 = 123;                           // the lag of a time offset of 0

void peakdt(const baseband_t& c2, frame_t& c3, float& dtsig, bool ldtgiven, float dtgiven,
            const farray<int, 1, kNsym>& isync) {
  int lag = 0;
  if (ldtgiven) {
    // Far outside the interval the frame is empty either way.
    lag = nint(std::clamp(dtgiven / kTstep, -4000.0f, 4000.0f)) + kLag0;
    dtsig = dtgiven;
  } else {
    // p(i): power of the 16 samples ending at baseband sample i.
    farray<float, 0, kNdown - 1> p;
    for (int i = 0; i < kNdown; ++i) {
      cfloat z(0.0f, 0.0f);
      for (int k = std::max(0, i - 15); k <= i; ++k) z += c2(k);
      p(i) = std::norm(z);
    }
    auto power = [&p](int i) { return i >= 0 && i < kNdown ? p(i) : 0.0f; };
    float best = 0.0f;
    for (int l = 39; l <= 291; ++l) {
      float ssync = 0.0f, sdata = 0.0f;
      for (int j = 1; j <= kNsym; ++j) {
        const float pj = power(l - 80 + 16 * (j - 1));
        if (isync(j) != 0)
          ssync += pj;
        else
          sdata += pj;
      }
      // A lag whose data symbols hold no power (an empty stretch of the
      // baseband) gives no ratio and is not taken.
      if (!(sdata > 0.0f)) continue;
      const float sync = (ssync / 16.0f) / (sdata / 69.0f) - 1.0f;
      if (sync > best) {
        best = sync;
        lag = l;
      }
    }
    dtsig = static_cast<float>(lag - kLag0) * kTstep;
  }
  for (int i = 1; i <= kNpts; ++i) {
    const int n = lag - 96 + i;
    c3(i - 1) = n >= 0 && n < kNdown ? c2(n) : cfloat(0.0f, 0.0f);
  }
}

}  // namespace

void peakdt9(const baseband_t& c2, frame_t& c3, float& dtsig, bool ldtgiven, float dtgiven) {
  peakdt(c2, c3, dtsig, ldtgiven, dtgiven, isync9());
}

void peakdt10(const baseband_t& c2, frame_t& c3, float& dtsig, bool ldtgiven, float dtgiven) {
  peakdt(c2, c3, dtsig, ldtgiven, dtgiven, isync10());
}

}  // namespace zv::jt9
