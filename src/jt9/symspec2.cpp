// Symbol spectra of the JT9 chain: the power of every tone in every
// symbol of the corrected frame, the sync check, the SNR estimate and the
// soft bits; the data-tone part is shared with JT10.
#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "support/fmath.h"

namespace zv::jt9 {

namespace {

// Soft bit of a power difference: x 10, rounded, within -127..127 (a
// difference that is not a number carries no information).
std::int8_t soft_bit(float d) {
  const float v = 10.0f * d;
  if (!(v == v)) return 0;
  return static_cast<std::int8_t>(nint(std::clamp(v, -127.0f, 127.0f)));
}

// Index t (0..7) of the strongest of the tones of data symbol m not equal
// to `skip`; `keep` when none has power above zero.
int strongest(const s3_t& s3, int m, int skip, int keep) {
  float best = 0.0f;
  int k = keep;
  for (int t = 0; t <= 7; ++t) {
    if (t == skip) continue;
    if (s3(t + 1, m) > best) {
      best = s3(t + 1, m);
      k = t;
    }
  }
  return k;
}

}  // namespace

float data_tones(s3_t& s3, sym69_t& ibest, sym69_t& i2nd, scrambled_t& scrambled) {
  int kbest = 1, k2nd = 1;
  for (int m = 1; m <= kNdata; ++m) {
    kbest = strongest(s3, m, -1, kbest);
    k2nd = strongest(s3, m, kbest, k2nd);
    ibest(m) = kbest;
    i2nd(m) = k2nd;
  }
  float smax = 0.0f, srest = 0.0f;
  for (int m = 1; m <= kNdata; ++m) {
    float top = s3(1, m), sum = 0.0f;
    for (int i = 1; i <= 8; ++i) {
      top = std::max(top, s3(i, m));
      sum += s3(i, m);
    }
    smax += top;
    srest += sum - top;
  }
  // Without power beside the peaks (an empty frame) there is nothing to
  // scale by: the powers stay as they are, zero for silence.
  const float ave = srest / 483.0f;
  if (ave != 0.0f)
    for (float& v : s3) v /= ave;
  for (int m = 1; m <= kNdata; ++m) {
    auto x = [&](int t) { return s3(t + 1, m); };
    auto mx = [&](int a, int b, int c, int d) { return std::max({x(a), x(b), x(c), x(d)}); };
    // The three bits of the value whose Gray code is the tone index.
    scrambled(3 * (m - 1) + 1) = soft_bit(mx(4, 5, 6, 7) - mx(0, 1, 2, 3));
    scrambled(3 * (m - 1) + 2) = soft_bit(mx(2, 3, 4, 5) - mx(0, 1, 6, 7));
    scrambled(3 * (m - 1) + 3) = soft_bit(mx(1, 2, 4, 7) - mx(0, 3, 5, 6));
  }
  return smax;
}

void chkss2(const stone9_t& stone, float& synchk) {
  float ave = 0.0f;
  for (float v : stone) ave += v;
  ave /= 765.0f;
  // An empty frame has no sync.
  if (ave == 0.0f) {
    synchk = 0.0f;
    return;
  }
  const auto& isync = isync9();
  float s = 0.0f;
  for (int j = 1; j <= kNsym; ++j)
    if (isync(j) == 1) s += stone(1, j) / ave - 1.0f;
  synchk = s / 16.0f;
}

void symspec2(frame_t& c5, float fsdown, float& snrest, float& synchk, scrambled_t& scrambled,
              sym69_t& ibest, sym69_t& i2nd, s3_t& s3) {
  const auto& isync = isync9();
  stone9_t stone;
  const float down[3] = {-1500.0f / 864.0f, 0.0f, 0.0f};
  for (int k = 0; k <= 8; ++k) {
    if (k > 0) twkfreq(c5.data(), c5.data(), kNpts, fsdown, down);
    int m = 0;
    for (int j = 1; j <= kNsym; ++j) {
      cfloat z(0.0f, 0.0f);
      for (int n = 16 * (j - 1); n <= 16 * j - 1; ++n) z += c5(n);
      stone(k + 1, j) = std::norm(z);
      if (isync(j) == 0) {
        ++m;
        if (k > 0) s3(k, m) = stone(k + 1, j);
      }
    }
  }
  chkss2(stone, synchk);
  const float smax = data_tones(s3, ibest, i2nd, scrambled);
  snrest = db(std::max(smax / 69.0f - 1.0f, 1.0f)) - 61.3f;
}

}  // namespace zv::jt9
