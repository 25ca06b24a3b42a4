// FT4 candidate search: average power spectrum of 123 overlapping
// four-symbol blocks, smoothed over one signal width, divided by a fitted
// noise baseline; every local maximum that reaches the threshold is a
// candidate.
#include <cmath>
#include <vector>

#include "dsp/dsp.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"
#include "state/ft4_mod1.h"
#include "support/fmath.h"

namespace zv::ft4 {

namespace {

constexpr int kNfft = 2560;   // block length: four symbols and two 128-sample skirts
constexpr int kNh = 1280;     // bins 1..1280 of 4.6875 Hz
constexpr int kNblocks = 123;
constexpr int kNskirt = 128;
constexpr float kDf = 4.6875f;  // 12000 / 2560

// Taper of the block skirts: sqrt((1 + cos(i pi/256))/2), i = 1..256.
struct taper_table {
  farray<float, 1, 256> window;
  taper_table() {
    const float pi = 3.1415927f;
    for (int i = 1; i <= 256; ++i)
      window(i) = std::sqrt((1.0f + std::cos(static_cast<float>(i) * pi / 256.0f)) / 2.0f);
  }
};

const taper_table& taper() {
  static const taper_table t;
  return t;
}

}  // namespace

void ft4_baseline(float* s_, int ia, int ib, float* sbase_) {
  fspan<float> s(s_, 1, kNh), sbase(sbase_, 1, kNh);
  constexpr int kNseg = 10, kNpct = 10, kMaxpts = 1000;
  const int iaa = std::max(ia, 43);
  const int ibb = std::min(ib, kNh);
  if (ibb < iaa) return;
  for (int i = iaa; i <= ibb; ++i) s(i) = 10.0f * std::log10(s(i));
  const int n = ibb - iaa + 1;
  const int nlen = n / kNseg;
  const int i0 = n / 2;

  std::vector<double> x, y;
  x.reserve(kMaxpts);
  y.reserve(kMaxpts);
  for (int g = 1; g <= kNseg; ++g) {
    const int ja = iaa + (g - 1) * nlen;
    float base = 0.0f;
    pctile(s.ptr(ja), nlen, kNpct, base);
    for (int i = ja; i <= ja + nlen - 1; ++i) {
      if (s(i) > base) continue;
      // A full list keeps taking points in its last place.
      if (static_cast<int>(x.size()) == kMaxpts) {
        x.pop_back();
        y.pop_back();
      }
      x.push_back(static_cast<double>(i - i0));
      y.push_back(static_cast<double>(s(i)));
    }
  }
  double a[5] = {0, 0, 0, 0, 0};
  double chisqr = 0;
  polyfit(x.data(), y.data(), y.data(), static_cast<int>(x.size()), 5, 0, a, chisqr);
  for (int i = iaa; i <= ibb; ++i) {
    const double t = static_cast<double>(i - i0);
    const double p = a[0] + a[1] * t + a[2] * t * t + a[3] * t * t * t + a[4] * t * t * t * t;
    const float pdb = static_cast<float>(p + 0.65);
    sbase(i) = std::pow(10.0f, pdb / 10.0f);
  }
}

void getcandidates4(float fa, float fb, float syncmin, int nfqso, int maxcand,
                    candidates& candidate, int& ncand) {
  const farray<float, 1, 256>& window = taper().window;
  const auto& dd4 = ft4_mod1.dd4;
  maxcand = std::min(maxcand, kMaxcand);

  // Average spectrum of the blocks.
  farray<float, 1, kNh> s;
  s.fill(0.0f);
  std::vector<float> x(kNfft + 2);
  const float fac = 1.0f / 300.0f;
  for (int j = 1; j <= kNblocks; ++j) {
    const int ja = kNsps * (j - 1);  // block core starts at dd4(ja + 1)
    for (int k = 1; k <= kNfft; ++k) {
      float v = 0.0f;
      if (k <= kNskirt) {
        if (j > 1) v = dd4(ja - kNskirt + k) * fac * window(k);
      } else if (k <= kNfft - kNskirt) {
        v = dd4(ja + k - kNskirt) * fac;
      } else if (j < kNblocks) {
        v = dd4(ja + k - kNskirt) * fac * window(k - (kNfft - 2 * kNskirt));
      }
      x[static_cast<std::size_t>(k - 1)] = v;
    }
    four2a(x.data(), kNfft, 1, -1, 0);
    for (int i = 1; i <= kNh; ++i) {
      const float re = x[static_cast<std::size_t>(2 * i)];
      const float im = x[static_cast<std::size_t>(2 * i + 1)];
      s(i) += re * re + im * im;
    }
  }
  for (int i = 1; i <= kNh; ++i) s(i) /= static_cast<float>(kNblocks);

  // Smoothed over 17 bins, the window shrunk at the low edge.
  farray<float, 1, kNh> savsm;
  savsm.fill(0.0f);
  for (int i = 1; i <= kNh - 8; ++i) {
    const int lo = i >= 9 ? i - 8 : 1;
    const int hi = i >= 9 ? i + 8 : 2 * i - 1;
    float sum = 0.0f;
    for (int k = lo; k <= hi; ++k) sum += s(k);
    savsm(i) = sum / static_cast<float>(hi - lo + 1);
  }

  const int ia = std::max(1, nint(fa / kDf));
  const int ib = std::min(1047, nint(fb / kDf));
  farray<float, 1, kNh> sbase;
  sbase.fill(0.0f);
  ft4_baseline(s.data(), ia, ib, sbase.data());
  // Below bin 43 the baseline is taken as its value at bin 43, so a band
  // that ends there has none.
  if (ib < 43) return;
  for (int i = std::max(ia, 43); i <= ib; ++i)
    if (!(sbase(i) > 0.0f)) return;

  if (ia <= 42) {
    for (int i = 1; i <= 42; ++i) savsm(i) /= sbase(43);
    for (int i = 43; i <= ib; ++i) savsm(i) /= sbase(i);
  } else {
    for (int i = ia; i <= ib; ++i) savsm(i) /= sbase(i);
  }

  std::vector<float> fcand, hcand;
  for (int i = ia + 1; i <= ib - 1 && static_cast<int>(fcand.size()) < maxcand; ++i) {
    const float a = savsm(i - 1), b = savsm(i), c = savsm(i + 1);
    if (!(b >= a && b >= c && b >= syncmin)) continue;
    const float den = a - 2.0f * b + c;
    const float del = den == 0.0f ? 0.0f : 0.5f * (a - c) / den;
    const float f = (static_cast<float>(i) + del) * kDf - 31.25f;
    if (f > 4910.0f) continue;
    fcand.push_back(f);
    hcand.push_back(b - 0.25f * (a - c) * del);
  }
  ncand = static_cast<int>(fcand.size());

  candidate.fill(0.0f);
  int n = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < ncand; ++k) {
      const bool near = std::abs(fcand[static_cast<std::size_t>(k)] - static_cast<float>(nfqso)) <= 20.0f;
      if (near != (pass == 0)) continue;
      ++n;
      candidate(1, n) = fcand[static_cast<std::size_t>(k)];
      candidate(2, n) = hcand[static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace zv::ft4
