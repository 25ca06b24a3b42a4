// SuperFox decode control: sync search with widening windows, then polar
// decoding over small time offsets, smoothings of the symbol spectra and a
// fixed sequence of dithered probability sets, until the payload hash
// matches its check symbols.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "dsp/dsp.h"
#include "superfox/pdf_sums.h"
#include "superfox/simd4.h"
#include "superfox/superfox.h"

namespace zv {

namespace {

constexpr int kMaxdither[8] = {20, 50, 100, 200, 500, 1000, 2000, 5000};
constexpr float kRdt[15] = {0.0f,    -0.001f, 0.001f,  -0.002f, 0.002f,  -0.003f, 0.003f, -0.004f,
                            0.004f,  -0.005f, 0.005f,  -0.006f, 0.006f,  -0.007f, 0.007f};
// Any fixed value: it only makes every dither sequence the same.
constexpr std::uint64_t kNseed = 0x5f0c1a2b3d4e6f70ULL;
constexpr float kMinSync = 4.0f;
constexpr float kMinSnr = -16.5f;

struct decode2_work {
  std::vector<cfloat> c2 = std::vector<cfloat>(sfox::kNpts);
  sfox_s2 s2;
  sfox_s3 s3, s3demod;
  qpc_pdfs py, py2;
  std::array<float, 128 * 128> draws;  // uniform values of one dithered set
};

// Every column of py2 scaled to unit sum (or zeroed when it has none).
void normalise_columns(qpc_pdfs& py2) {
  for (int j0 = 0; j0 <= 127; j0 += 8) {
    float s[8];
    pdf_sums<8>(&py2(0, j0), s);
    for (int j = 0; j < 8; ++j) {
      float* col = &py2(0, j0 + j);
      if (s[j] > 0.0f) {
        for (int v = 0; v <= 127; ++v) col[v] /= s[j];
      } else {
        std::fill(col, col + 128, 0.0f);
      }
    }
  }
}

}  // namespace

// p2 = p * (1 + damp * u): u = 2 * (draw - 0.5) where p <= dth, else 0
// (p kept), four values at a time.
void qpc_dither(float* p2, const float* p, const float* draws, float dth, float damp) {
  using simd4::i4;
  using simd4::v4;
  const v4 th = {dth, dth, dth, dth}, dm = {damp, damp, damp, damp};
  const v4 half = {0.5f, 0.5f, 0.5f, 0.5f}, two = {2.0f, 2.0f, 2.0f, 2.0f};
  const v4 one = {1.0f, 1.0f, 1.0f, 1.0f};
  for (int k = 0; k < 128 * 128; k += 4) {
    const v4 pv = simd4::load(p + k), d = simd4::load(draws + k);
    const i4 above = pv > th;  // all ones where p > dth
    const v4 u = (v4)((i4)(two * (d - half)) & ~above);
    simd4::store(p2 + k, pv * (one + dm * u));
  }
}

void smo121a(float* x, int nz, float a, float b) {
  if (nz < 3) return;
  const float w1 = b / (a + 2.0f * b), w0 = a / (a + 2.0f * b);
  float prev = x[0];
  for (int i = 1; i < nz - 1; ++i) {
    const float cur = x[i];
    x[i] = w1 * (prev + x[i + 1]) + w0 * cur;
    prev = cur;
  }
}

void qpc_likelihoods2(qpc_pdfs& py, const sfox_s3& s3, float EsNo, float No) {
  const float norm = EsNo / (1.0f + EsNo) / No;
  for (int j = 0; j <= 127; ++j) {
    float x[128];
    float mx = 0.0f;
    for (int v = 0; v <= 127; ++v) {
      x[v] = norm * s3(v, j);
      mx = std::max(mx, x[v]);
    }
    float sum = 0.0f;
    for (int v = 0; v <= 127; ++v) {
      x[v] = std::exp(x[v] - mx);
      sum += x[v];
    }
    for (int v = 0; v <= 127; ++v) py(v, j) = x[v] / sum;
  }
}

void qpc_snr(const sfox_s3& s3, const std::uint8_t* ydec, float& snr) {
  float p = 0.0f;
  for (int j = 1; j <= 127; ++j) p += s3(ydec[j], j);
  p /= 127.0f;
  snr = db(p) - db(127.0f) - 4.0f;
}

void qpc_decode2(const cfloat* c0, float fsync, float ftol, std::uint8_t* xdec, int ndepth,
                 float dth, float damp, int& crc_ok, float& snrsync, float& fbest, float& tbest,
                 float& snr) {
  crc_ok = 0;
  const float fsample = 12000.0f;
  const int* isync = sfox::isync.data();
  float f0 = 0.0f, t0 = 0.0f;
  // The windows widen over one spectrum.
  qpc_sync_spectrum sp;
  qpc_sync_spectrum_of(c0, sp);
  qpc_sync(sp, fsample, isync, fsync, 10.0f, f0, t0, snrsync);
  if (snrsync < kMinSync) qpc_sync(sp, fsample, isync, fsync, ftol, f0, t0, snrsync);
  if (snrsync < kMinSync) qpc_sync(sp, fsample, isync, fsync, 750.0f, f0, t0, snrsync);
  fbest = f0 + 1500.0f;
  tbest = t0;
  if (ndepth <= 0 || ndepth > 8 || snrsync < kMinSync) return;

  const int maxd = kMaxdither[ndepth - 1];
  int nr = 3;
  const float a = 1500.0f - (fbest + 11.71875f);
  auto w = std::make_unique<decode2_work>();
  std::uint8_t ydec[128];

  // The shift is the same for every time offset: made once.
  twkfreq2(c0, w->c2.data(), sfox::kNpts, fsample, a);
  for (int d = 0; d < 15; ++d) {
    if (d >= 1) nr = 1;
    const float t = tbest + kRdt[d];
    // Each smoothing starts again from the same spectra: demodulated once.
    sfox_demod(w->c2.data(), 1500.0f, t, isync, w->s2, w->s3demod);
    for (int r = 1; r <= nr; ++r) {
      w->s3 = w->s3demod;
      if (r >= 2) {
        const float b = r == 2 ? 0.4f : 0.5f;
        for (int j = 0; j <= 127; ++j) smo121a(&w->s3(0, j), 128, 1.0f, b);
      }
      float xmed = 1.0f;
      pctile(w->s3.data(), 128 * 128, 50, xmed);
      if (xmed > 0.0f)
        for (float& v : w->s3) v /= xmed;
      qpc_likelihoods2(w->py, w->s3, 3.16f, 1.0f);
      ran_uniform.seed(kNseed);
      std::copy(w->s3.begin(), w->s3.end(), w->py2.begin());
      for (int i = 1; i <= maxd; ++i) {
        normalise_columns(w->py2);
        qpc_decode(xdec, ydec, w->py2);
        std::reverse(xdec, xdec + 50);
        const std::uint32_t h = nhash2(xdec, 47, 571) & 0x1FFFFFu;
        const std::uint32_t check = static_cast<std::uint32_t>(xdec[47]) * 16384u +
                                    static_cast<std::uint32_t>(xdec[48]) * 128u + xdec[49];
        crc_ok = h == check ? 1 : 0;
        if (crc_ok == 1) {
          qpc_snr(w->s3, ydec, snr);
          if (snr < kMinSnr) crc_ok = 0;
          return;
        }
        if (i == 1) {
          w->py2 = w->py;
        } else {
          // Drawn in storage order: tone index fastest.
          ran_uniform.fill(w->draws.data(), w->draws.size());
          qpc_dither(w->py2.data(), w->py.data(), w->draws.data(), dth, damp);
        }
      }
    }
  }
}

}  // namespace zv
