// The polar code, its transforms and the payload hash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cmath>
#include <random>
#include <vector>

#include "state/sfox_mod.h"
#include "superfox/pdf_sums.h"
#include "superfox/superfox.h"

namespace zv {
namespace {

// The expected values follow from the arguments: 2^7 = 128 tones, 127 + 24 = 151 symbols, 24 *
// 1024 sync samples and 151 * 1024 = 154624 in all; 12000 / 1024 gives the baud rate, and 128
// times that the bandwidth.
TEST(SfoxInit, ReceiverParametersGiveTheFrameGeometry) {
  sfox_init(7, 127, 50, 12000.0f, 24);
  const sfox_mod_t& m = sfox_mod;
  EXPECT_EQ(m.nq, 128);
  EXPECT_EQ(m.nds, 151);
  EXPECT_EQ(m.nsps, 1024);
  EXPECT_EQ(m.nsync, 24576);
  EXPECT_EQ(m.nz, 154624);
  EXPECT_FLOAT_EQ(m.baud, 11.71875f);
  EXPECT_FLOAT_EQ(m.bw, 1500.0f);
}

// The count alone would accept fifty wrong positions, so single positions of both kinds are
// checked too.
TEST(QpcCode, InformationPositionsAreTheFiftyOfTheTable) {
  int count = 0;
  for (int p = 0; p < 128; ++p) count += qpccode.mask[static_cast<std::size_t>(p)];
  EXPECT_EQ(count, 50);
  for (int p : {1, 28, 32, 38, 40, 42, 44, 48, 49, 64, 69, 72, 80, 96}) EXPECT_EQ(qpccode.mask[static_cast<std::size_t>(p)], 1) << p;
  for (int p : {0, 29, 31, 39, 43, 70, 127}) EXPECT_EQ(qpccode.mask[static_cast<std::size_t>(p)], 0) << p;
}

// Naive definitions the fast routines must agree with.
void naive_wht(const float* x, float* y, int n) {
  // The sign of x[i] is the parity of the bits that i and k share: for i = 5 and k = 3 only bit 0
  // is common, so x[5] is subtracted. Summing in double keeps the reference's own rounding far
  // below the tolerance.
  for (int k = 0; k < n; ++k) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += (__builtin_popcount(static_cast<unsigned>(i & k)) & 1) ? -x[i] : x[i];
    y[k] = static_cast<float>(s);
  }
}

TEST(QpcTransforms, WalshHadamardAndXorConvolutionMatchTheirDefinitions) {
  const unsigned seed = 18;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  float a[128], b[128], want[128], got[128];
  for (int i = 0; i < 128; ++i) a[i] = u(rng), b[i] = u(rng);
  // The routines take the destination first and the source second.
  struct { int n; void (*f)(float*, const float*); } cases[] = {
      {8, qpc_fwht8}, {16, qpc_fwht16}, {32, qpc_fwht32}, {64, qpc_fwht64}, {128, qpc_fwht128}};
  for (const auto& c : cases) {
    naive_wht(a, want, c.n);
    c.f(got, a);
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << c.n << " " << i;
  }
  pdf_conv(got, a, b);
  // The convolution's own transform path agrees to the bit with the
  // composition of the public transforms.
  float ha[128], hb[128], prod[128], ref[128];
  qpc_fwht128(ha, a);
  qpc_fwht128(hb, b);
  for (int i = 0; i < 128; ++i) prod[i] = ha[i] * hb[i];
  qpc_fwht128(ref, prod);
  // Applying the transform twice multiplies by 128, hence the factor 1/128. The comparison is
  // exact because reference_sc below builds its convolutions from the same public transforms.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(got[i], ref[i] * (1.0f / 128.0f)) << i;
  // got[v] sums a[x] * b[x ^ v]: the weight of all symbol pairs whose XOR is v.
  for (int v = 0; v < 128; ++v) {
    double s = 0;
    for (int x = 0; x < 128; ++x) s += static_cast<double>(a[x]) * b[x ^ v];
    EXPECT_NEAR(got[v], s, 1e-3) << v;
  }
}

TEST(QpcDecode, RandomCodewordsComeBackFromNoisyPdfs) {
  const unsigned seed = 7;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sym(0, 127);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (int trial = 0; trial < 20; ++trial) {
    std::uint8_t x[50], y[128];
    for (auto& v : x) v = static_cast<std::uint8_t>(sym(rng));
    qpc_encode(y, x);
    ASSERT_EQ(y[0], 0);
    // Pdfs that favour the sent symbol, with random clutter and every
    // tenth symbol wrong outright.
    qpc_pdfs py;
    for (int j = 0; j < 128; ++j) {
      for (int v = 0; v < 128; ++v) py(v, j) = 0.2f * u(rng);
      // Clutter stays below 0.2, so the entry raised by 1 is the largest of its column. Columns 3,
      // 13, ... 123 get a random symbol instead of the sent one, 13 columns in all. The columns
      // are not normalised.
      py(j % 10 == 3 ? sym(rng) : y[j], j) += 1.0f;
    }
    std::uint8_t xd[50], yd[128];
    qpc_decode(xd, yd, py);
    EXPECT_EQ(std::memcmp(xd, x, 50), 0) << "trial " << trial;
    EXPECT_EQ(std::memcmp(yd, y, 128), 0) << "trial " << trial;
    // The decoder's work stack must be empty again after each call, or repeated decodes would use
    // it up.
    EXPECT_EQ(qpc_stack_in_use(), 0u);
  }
}

TEST(QpcDecode, DegenerateInputs) {
  std::uint8_t xd[50], yd[128];
  qpc_pdfs py;
  // Uniform rows decide every symbol 0, whatever row 0 held; row 0 is
  // overwritten with certainty of 0.
  py.fill(1.0f / 128);
  // A strong vote for symbol 5 in position 0 must have no effect on the result.
  py(5, 0) = 9.0f;
  qpc_decode(xd, yd, py);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(xd[i], 0);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(yd[i], 0);
  // qpc_decode writes to its input: the caller's pdfs for position 0 are lost afterwards.
  for (int v = 0; v < 128; ++v) EXPECT_EQ(py(v, 0), v == 0 ? 1.0f : 0.0f);
  // All-zero rows: every product is empty and becomes uniform.
  py.fill(0.0f);
  qpc_decode(xd, yd, py);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(yd[i], 0);
  EXPECT_EQ(qpc_stack_in_use(), 0u);
}

// The successive-cancellation decode written out plainly: every node's
// pdfs computed, frozen or not, each convolution by the composition of the
// public transforms.  The decoder must give the same symbols on any input.
void reference_sc(std::uint8_t* x, std::uint8_t* y, const float* P, int off, int m) {
  if (m == 1) {
    // The strict comparison gives ties to the lowest symbol, so a uniform pdf decides 0.
    int best = 0;
    for (int v = 1; v < 128; ++v)
      if (P[v] > P[best]) best = v;
    x[off] = static_cast<std::uint8_t>(best);
    // At a frozen position y takes the known value whatever the pdf says, while x keeps the raw
    // decision; x is therefore meaningful only at information positions.
    y[off] = qpccode.mask[static_cast<std::size_t>(off)] ? static_cast<std::uint8_t>(best)
                                                         : qpccode.f[static_cast<std::size_t>(off)];
    return;
  }
  const int h = m / 2;
  // A is a copy because it is multiplied in place below, while P belongs to the caller.
  std::vector<float> A(P, P + h * 128), B(static_cast<std::size_t>(h) * 128);
  for (int k = 0; k < h; ++k) {
    float ha[128], hb[128], prod[128], t[128];
    qpc_fwht128(ha, P + k * 128);
    qpc_fwht128(hb, P + (h + k) * 128);
    for (int v = 0; v < 128; ++v) prod[v] = ha[v] * hb[v];
    qpc_fwht128(t, prod);
    for (int v = 0; v < 128; ++v) B[static_cast<std::size_t>(k * 128 + v)] = t[v] * (1.0f / 128.0f);
  }
  // The upper half must come first: the loop below reads its symbols from y.
  reference_sc(x, y, B.data(), off + h, h);
  for (int k = 0; k < h; ++k) {
    float* a = &A[static_cast<std::size_t>(k * 128)];
    const float* up = P + (h + k) * 128;
    float s = 0.0f;
    for (int v = 0; v < 128; ++v) {
      // Once the upper symbol is known to be d, the lower symbol v goes with the received upper
      // symbol d ^ v. With d = 5, a[3] is multiplied by up[6].
      a[v] = a[v] * up[y[off + h + k] ^ v];
      s += a[v];
    }
    // A product that vanished everywhere carries no information and becomes uniform, which also
    // avoids dividing by zero.
    for (int v = 0; v < 128; ++v) a[v] = s > 0.0f ? a[v] * (1.0f / s) : 1.0f / 128.0f;
  }
  reference_sc(x, y, A.data(), off, h);
  // Turns the upper half's symbols into codeword symbols. It has to wait until the lower half is
  // final, and the level above relies on it being done.
  for (int k = 0; k < h; ++k) y[off + h + k] ^= y[off + k];
}

TEST(QpcDecode, SameSymbolsAsThePlainSuccessiveCancellation) {
  const unsigned seed = 2718;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> sym(0, 127);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Kinds of input: near a codeword, pure clutter, sparse columns whose
  // products vanish, and sharp columns that underflow.
  for (int kind = 0; kind < 4; ++kind)
    for (int trial = 0; trial < 12; ++trial) {
      std::uint8_t x[50], y[128];
      for (auto& v : x) v = static_cast<std::uint8_t>(sym(rng));
      qpc_encode(y, x);
      qpc_pdfs py;
      for (int j = 0; j < 128; ++j)
        for (int v = 0; v < 128; ++v) {
          float p = u(rng);
          // The sent symbol gets its peak with probability 0.7, so about three columns in ten hold
          // clutter only.
          if (kind == 0) p = 0.3f * p + (v == y[j] && u(rng) < 0.7f ? 1.0f : 0.0f);
          if (kind == 2) p = u(rng) < 0.9f ? 0.0f : p;
          // The exponent reaches down to -90, and e^-90 is about 8e-40, below the smallest normal
          // float, so products of such values underflow to zero.
          if (kind == 3) p = std::exp(-90.0f * p);
          py(v, j) = p;
        }
      for (int j = 0; j < 128; ++j) {
        float s = 0.0f;
        for (int v = 0; v < 128; ++v) s += py(v, j);
        // A sparse column can be zero throughout; it is left so, since dividing by its sum would
        // fill it with NaNs.
        if (s > 0.0f)
          for (int v = 0; v < 128; ++v) py(v, j) /= s;
      }
      // The copy is taken before qpc_decode overwrites position 0 in py. reference_sc has no such
      // step, so the certainty of the frozen value is set by hand.
      qpc_pdfs ref = py;
      for (int v = 0; v < 128; ++v) ref(v, 0) = v == qpccode.f[0] ? 1.0f : 0.0f;
      std::uint8_t xr[128], yr[128];
      reference_sc(xr, yr, ref.data(), 0, 128);
      std::uint8_t xd[50], yd[128];
      qpc_decode(xd, yd, py);
      // xd holds the 50 information symbols in payload order, xr one decision for each of the 128
      // positions; xpos maps the first to the second.
      for (int i = 0; i < 50; ++i)
        ASSERT_EQ(xd[i], xr[qpccode.xpos[static_cast<std::size_t>(i)]]) << kind << " " << trial << " " << i;
      ASSERT_EQ(std::memcmp(yd, yr, 128), 0) << kind << " " << trial;
    }
}

// Comparing bits lets a NaN equal itself and tells +0 from -0, neither of which == on floats does.
std::uint32_t bits_of(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The vector routines of the decode control give the plain loops' values,
// bit for bit.
TEST(QpcDecodeControl, DitherAndSumsMatchThePlainLoops) {
  const unsigned seed = 31;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<float> p(128 * 128), draws(128 * 128), got(128 * 128);
  for (std::size_t k = 0; k < p.size(); ++k) {
    p[k] = u(rng) * u(rng);
    draws[k] = u(rng);
  }
  // Values on and around the threshold, extreme draws, a NaN and a zero.
  p[0] = 0.5f, p[1] = std::nextafter(0.5f, 1.0f), p[2] = 1.0f, p[3] = std::nanf(""), p[4] = 0.0f;
  draws[5] = 0.0f, draws[6] = 0.5f, draws[7] = std::nextafter(1.0f, 0.0f);
  for (float damp : {1.0f, 0.3f}) {
    qpc_dither(got.data(), p.data(), draws.data(), 0.5f, damp);
    for (std::size_t k = 0; k < p.size(); ++k) {
      // uu runs from -1 up to just below 1. A draw of 0.75 gives 0.5, so with damp 0.3 the value
      // grows by the factor 1.15; a draw of 0 with damp 1 wipes it out.
      const float uu = p[k] > 0.5f ? 0.0f : 2.0f * (draws[k] - 0.5f);
      const float want = p[k] * (1.0f + damp * uu);
      ASSERT_EQ(bits_of(got[k]), bits_of(want)) << "damp " << damp << " k " << k;
    }
  }
  float sums[8];
  // The sums start at the second column, which keeps the NaN planted in the first out of them.
  // Float addition depends on its order, so equal bits require adding in the order of the plain
  // loop.
  pdf_sums<8>(p.data() + 128, sums);
  for (int j = 0; j < 8; ++j) {
    float want = 0.0f;
    for (int v = 0; v < 128; ++v) want += p[static_cast<std::size_t>((1 + j) * 128 + v)];
    EXPECT_EQ(bits_of(sums[j]), bits_of(want)) << j;
  }
}

TEST(Nhash2, KnownValuesAndTheFrameCheck) {
  EXPECT_EQ(nhash2("", 0, 0), 0xdeadbeefu);
  const char* text = "Four score and seven years ago";
  // The same text with another start value must give another hash.
  EXPECT_EQ(nhash2(text, 30, 0), 0x17770551u);
  EXPECT_EQ(nhash2(text, 30, 1), 0xcd628161u);
  // A received frame: its check symbols are the hash of its payload.
  const std::uint8_t s50[50] = {41, 18, 59, 13, 72, 21, 115, 4,  113, 0,  57, 100, 0,  0,  0,  0,  0,
                                0,  0,  0,  0,  0,  0,   0,  52,  32, 99, 8,  5,   6,  83, 21, 0,  0,
                                0,  0,  0,  0,  0,  0,   26, 80,  0,  0,  0,  0,   0,  108, 18, 117};
  // The low 21 bits are three 7-bit symbols, highest first: 108, 18 and 117, the last three of
  // s50. Only the 47 symbols before them are hashed, with start value 571.
  const std::uint32_t h = nhash2(s50, 47, 571) & 0x1FFFFFu;
  EXPECT_EQ(h, 108u * 16384u + 18u * 128u + 117u);
}

}  // namespace
}  // namespace zv
