#include "jt65/subtract65.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "dsp/dsp.h"
#include "state/jt65_mod2.h"
#include "state/jt65_mod4.h"
#include "state/jt65_mod6.h"
#include "support/cfloat.h"
#include "support/fmath.h"

namespace zv::jt65 {
namespace {

constexpr int kNdd = 624000;
constexpr int kNwork = 720000;
constexpr int kNfft = 564480;
constexpr int kNspan = 561737;  // 126 symbols of 4458 samples + 25 extra + margin
constexpr float kTwoPi = 6.28318530718f;

// The transform of the normalised smoothing window, made on the first call.
struct subtract65_state_t {
  bool first = true;
  std::vector<cfloat> cw;
};
subtract65_state_t subtract65_state;

// Reference and mixing buffers, kept per thread and reused: a busy period
// subtracts many signals, and fresh zeroed buffers of this size for each
// cost more in page faults than the subtraction itself.
struct subtract65_work {
  std::vector<cfloat> cref;
  std::vector<cfloat> cmix;
};

std::vector<cfloat> work_array() {
  try {
    return std::vector<cfloat>(kNwork);
  } catch (const std::bad_alloc&) {
    std::fputs("Not enough memory\n", stderr);
    std::exit(1);
  }
}

subtract65_work& thread_work() {
  thread_local subtract65_work w{work_array(), work_array()};
  return w;
}

void make_window(int nfilt, std::vector<cfloat>& cw) {
  const int h = nfilt / 2;
  std::vector<float> window(static_cast<std::size_t>(2 * h + 1));
  float s = 0.0f;
  const float pi = 3.14159265358979f;
  for (int n = -h; n <= h; ++n) {
    window[static_cast<std::size_t>(n + h)] =
        std::cos(pi * static_cast<float>(n) / static_cast<float>(nfilt));
    s += window[static_cast<std::size_t>(n + h)];
  }
  cw = work_array();
  for (int n = 0; n <= h; ++n) cw[static_cast<std::size_t>(n)] = window[static_cast<std::size_t>(n + h)] / s;
  for (int n = -h; n <= -1; ++n)
    cw[static_cast<std::size_t>(kNfft + n)] = window[static_cast<std::size_t>(n + h)] / s;
  four2a(cw.data(), kNfft, 1, -1, 1);
}

}  // namespace

void subtract65(float freqa1, float dtx, float a2, int nfilt, const bool* jt65bc) {
  auto& dd = jt65_mod6.dd;
  const auto& prc = jt65_mod4.prc;
  const auto& correct = jt65_mod2.correct;
  subtract65_work& w = thread_work();
  std::vector<cfloat>& cref = w.cref;  // written before it is read
  std::vector<cfloat>& cmix = w.cmix;  // zero wherever no sample is mixed in
  std::fill(cmix.begin(), cmix.begin() + kNfft, cfloat(0.0f, 0.0f));

  const int nstart = nint(dtx * 12000.0f);
  const int mult = jt65bc[1] ? 3 : jt65bc[0] ? 2 : 1;
  // The phase is kept reduced to one turn so that it keeps full
  // single-precision resolution over the 47-s frame.
  float phi = 0.0f;
  int i = 1;     // 1-based index into cref/cmix
  int jdat = 0;  // data symbols so far
  bool ended = false;
  for (int k = 1; k <= 126 && !ended; ++k) {
    const float delta =
        a2 * (static_cast<float>(k) * 4458.2314f + dtx * 12000.0f + 1.0f - 336000.0f) / 672000.0f;
    float f = freqa1 + delta;
    if (!prc(k)) {
      ++jdat;
      f += static_cast<float>(mult) * 2.6916504f * static_cast<float>(correct(jdat) + 2);
    }
    const float dphi = kTwoPi * f / 12000.0f;
    for (int n = 1; n <= 4458; ++n) {
      cref[static_cast<std::size_t>(i - 1)] =
          cfloat(std::cos(phi), std::sin(phi));
      phi = std::fmod(phi + dphi, kTwoPi);
      if (nstart + i > kNdd) {
        ended = true;
        break;
      }
      if (nstart + i >= 1)
        cmix[static_cast<std::size_t>(i - 1)] =
            dd(nstart + i) * std::conj(cref[static_cast<std::size_t>(i - 1)]);
      ++i;
    }
    if (ended) break;
    if (k % 5 == 0) {
      // The extra sample that keeps 126 symbols at their true length: it
      // takes the current phase, which does not advance here.
      if (nstart + i > kNdd) break;
      cref[static_cast<std::size_t>(i - 1)] =
          cfloat(std::cos(phi), std::sin(phi));
      if (nstart + i >= 1)
        cmix[static_cast<std::size_t>(i - 1)] =
            dd(nstart + i) * std::conj(cref[static_cast<std::size_t>(i - 1)]);
      ++i;
    }
  }
  // Reference values exist for samples 1..i-1 only; nothing beyond them is
  // subtracted (their cmix entries are zero as well).
  const int nref = i - 1;

  auto& st = subtract65_state;
  if (st.first) {
    make_window(nfilt, st.cw);
    st.first = false;
  }
  std::vector<cfloat>& cfilt = cmix;  // smoothed in place
  std::fill(cfilt.begin() + kNspan, cfilt.end(), cfloat(0.0f, 0.0f));
  four2a(cfilt.data(), kNfft, 1, -1, 1);
  for (int n = 0; n < kNfft; ++n) cfilt[static_cast<std::size_t>(n)] *= st.cw[static_cast<std::size_t>(n)] / static_cast<float>(kNfft);
  four2a(cfilt.data(), kNfft, 1, 1, 1);
  for (int n = 1; n <= std::min(nref, kNspan); ++n) {
    const int s = nstart + n;
    if (s < 1 || s > kNdd) continue;
    dd(s) -= 2.0f * (cref[static_cast<std::size_t>(n - 1)] * cfilt[static_cast<std::size_t>(n - 1)]).real();
  }
}

}  // namespace zv::jt65
