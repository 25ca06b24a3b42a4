// Tables of the one-time initialiser: the filter kernels (gain, the
// one-sample placement of their taps, the end correction), and the
// constant, template and pattern tables it builds.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

#include "dsp/dsp.h"
#include "fec/fec.h"
#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

struct kernel_row {
  const char* name;
  const cfloat* k;
  int N, A, B;
};

std::vector<kernel_row> kernels() {
  const ft8_mod1_t& m = ft8_mod1;
  return {
      {"cw3500x2", m.cw3500x2.data(), 180000, 1750, 1750}, {"cw3200x2", m.cw3200x2.data(), 180000, 1600, 1600},
      {"cw1800x2", m.cw1800x2.data(), 180000, 900, 900},   {"cw3700", m.cw3700.data(), 153600, 105, 104},
      {"cw4000x2", m.cw4000x2.data(), 153600, 78, 77},     {"cw3920x2", m.cw3920x2.data(), 153600, 119, 118},
      {"cw3890x2", m.cw3890x2.data(), 153600, 119, 118},   {"cw1350w", m.cw1350w.data(), 153600, 121, 120},
      {"cw5500ft70", m.cw5500ft70.data(), 153600, 113, 112},
  };
}

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { init_tables(); }
};

TEST_F(Tables, KernelEndValues) {
  // Bin 0 is the window sum (1) over N; bins +1 and -1 carry the phase of
  // taps placed one sample before zero phase: exp(+-2 pi i / N).
  for (const auto& r : kernels()) {
    SCOPED_TRACE(r.name);
    const double n = r.N;
    EXPECT_NEAR(r.k[0].real() * n, 1.0, 1e-4);
    EXPECT_NEAR(r.k[0].imag() * n, 0.0, 1e-4);
    const double ph_up = std::arg(std::complex<double>(r.k[1]));
    const double ph_down = std::arg(std::complex<double>(r.k[r.A + r.B - 1]));
    EXPECT_NEAR(ph_up, 2.0 * M_PI / n, 2e-6);
    EXPECT_NEAR(ph_down, -2.0 * M_PI / n, 2e-6);
  }
  EXPECT_NEAR(ft8_mod1.ec4000(0), 2.0f, 0.01f);
  EXPECT_EQ(ft8_mod1.ec4000(2000), 1.0f);
  for (int k = 1; k <= 2000; ++k) ASSERT_LE(ft8_mod1.ec4000(k), ft8_mod1.ec4000(k - 1)) << k;
}

TEST_F(Tables, KernelsSmoothWithUnitGainOneSampleEarly) {
  // An impulse filtered through a kernel comes out as the normalised
  // window, centred one sample before the impulse, summing to 1.
  for (const auto& r : kernels()) {
    SCOPED_TRACE(r.name);
    std::vector<cfloat> x(r.N, cfloat(0.0f, 0.0f));
    const int p = r.N / 2;
    x[p] = cfloat(1.0f, 0.0f);
    four2a(x.data(), r.N, 1, -1, 1);
    for (int b = 0; b < r.N; ++b) {
      if (b < r.A) x[b] *= r.k[b];
      else if (b >= r.N - r.B) x[b] *= r.k[r.A + b - (r.N - r.B)];
      else x[b] = 0.0f;
    }
    four2a(x.data(), r.N, 1, 1, 1);
    double sum = 0.0;
    int peak = 0;
    for (int n = 0; n < r.N; ++n) {
      sum += x[n].real();
      if (x[n].real() > x[peak].real()) peak = n;
    }
    EXPECT_NEAR(sum, 1.0, 1e-3);
    EXPECT_EQ(peak, p - 1);
  }
}

TEST_F(Tables, KernelsAreTheTransformsOfTheirWindows) {
  // Each entry against the window's transform evaluated directly in
  // double: tap j (j = -L/2..L/2) sits at position j - 1, so bin m is
  // sum_j w(j)/S exp(-2 pi i m (j - 1) / N), divided by N.
  struct win_row {
    const char* name;
    int L;
    std::function<double(int)> w;  // window at j = -L/2..L/2
  };
  auto cos2 = [](int L) { return [L](int j) { const double c = std::cos(M_PI * j / L); return c * c; }; };
  const std::vector<win_row> wins = {
      {"cw3500x2", 3500, cos2(3500)},
      {"cw3200x2", 3200, cos2(3200)},
      {"cw1800x2", 1800, cos2(1800)},
      {"cw3700", 3700, [](int j) { return std::cos(M_PI * j / 3700); }},
      {"cw4000x2", 4000, cos2(4000)},
      {"cw3920x2", 3920, cos2(3920)},
      {"cw3890x2", 3890, cos2(3890)},
      {"cw1350w", 1350, [](int j) { const double x = j / 675.0; return 1.0 - x * x; }},
      {"cw5500ft70", 5500,
       [](int j) {
         const double z = 2.0 * M_PI * (j + 2750) / 5500.0;
         return 1.0 - 1.90796 * std::cos(z) + 1.07349 * std::cos(2 * z) - 0.18199 * std::cos(3 * z);
       }},
  };
  const auto ks = kernels();
  for (size_t q = 0; q < ks.size(); ++q) {
    const auto& r = ks[q];
    const auto& wr = wins[q];
    SCOPED_TRACE(r.name);
    double S = 0.0;
    for (int j = -wr.L / 2; j <= wr.L / 2; ++j) S += wr.w(j);
    const int stride = r.A > 500 ? 37 : 1;  // the long kernels by sample
    for (int e = 1; e <= r.A + r.B; e += (e < 4 || e > r.A + r.B - 4) ? 1 : stride) {
      const int m = e <= r.A ? e - 1 : e - r.A - r.B - 1;
      std::complex<double> x = 0.0;
      for (int j = -wr.L / 2; j <= wr.L / 2; ++j)
        x += wr.w(j) / S * std::polar(1.0, -2.0 * M_PI * static_cast<double>(m) * (j - 1) / r.N);
      x /= r.N;
      ASSERT_NEAR(r.k[e - 1].real(), x.real(), 2e-4 / r.N) << "entry " << e;
      ASSERT_NEAR(r.k[e - 1].imag(), x.imag(), 2e-4 / r.N) << "entry " << e;
    }
  }
}

// The end correction of the subtraction, sample k from an end: one over
// the share of the 4000-point window that still covers the signal there.
TEST_F(Tables, EndCorrectionIsTheCoveredShareOfTheWindow) {
  const auto w = [](int j) { const double c = std::cos(M_PI * j / 4000.0); return c * c; };
  double S = 0.0;
  for (int j = -2000; j <= 2000; ++j) S += w(j);
  double tail = 0.0;  // w(k) + ... + w(2000)
  for (int k = 2000; k >= 0; --k) {
    tail += w(k);
    ASSERT_NEAR(ft8_mod1.ec4000(k), 1.0 / (1.0 - tail / S), 2e-5) << k;
  }
}

TEST_F(Tables, ConstantAndPatternTables) {
  const ft8_mod1_t& m = ft8_mod1;
  EXPECT_EQ(m.windowc1(0), 1.0f);
  EXPECT_NEAR(m.windowx(200), 0.0f, 1e-12f);
  EXPECT_NEAR(m.windowx(1), 1.0f / 300.0f, 1e-6f);
  EXPECT_EQ(m.twindow(4), 0.0f);
  EXPECT_EQ(m.facx, 1.0f / 300.0f);
  for (int j = 0; j <= 8; ++j) {
    EXPECT_FALSE(m.one(0, j));
    EXPECT_TRUE(m.one(511, j));
  }
  EXPECT_TRUE(m.one(5, 0));
  EXPECT_FALSE(m.one(5, 1));
  EXPECT_TRUE(m.one(5, 2));
  for (int i = 1; i <= 29; ++i) EXPECT_EQ(m.mcq(i), i == 27 ? 1 : -1) << i;
  for (int i = 1; i <= 19; ++i) {
    EXPECT_EQ(std::abs(m.mrrr(i)), 1);
    EXPECT_EQ(std::abs(m.mrr73(i)), 1);
    EXPECT_EQ(std::abs(m.m73(i)), 1);
  }
  // The three tails differ only in their report token.
  EXPECT_EQ(m.mrrr(19), 1);
  EXPECT_EQ(m.mrrr(1), -1);
  EXPECT_EQ(m.ctab(0), cfloat(1.0f, 0.0f));
  EXPECT_EQ(m.ctab(65536), m.ctab(65535));
  for (int n = 1; n <= 32; ++n) {
    EXPECT_EQ(m.ctwkw(4, n), cfloat(1.0f, 0.0f));
    EXPECT_EQ(m.ctwkm(8, n), cfloat(1.0f, 0.0f));
    for (int k = 8; k <= 11; ++k) EXPECT_EQ(m.ctwkw(k, n), cfloat(0.0f, 0.0f));
  }
  // One tweak step of +3 Hz at 200 Hz.
  EXPECT_NEAR(std::arg(m.ctwkw(7, 2)), 3.0 * 2.0 * M_PI / 200.0, 1e-5);
  EXPECT_NEAR(std::arg(m.ctwk256(2)), 3.125 * 2.0 * M_PI / 200.0, 1e-5);
}

TEST_F(Tables, GeneratorsAndReferenceMessages) {
  const ft8_mod1_t& m = ft8_mod1;
  for (int i = 1; i <= 91; ++i)
    for (int j = 1; j <= 91; ++j) ASSERT_EQ(m.gen(i, j), i == j ? 1 : 0) << i << "," << j;
  // Row 1 of the parity part: the first 91 bits of the first generator row.
  const char* g1 = ldpc174_generator_text()[0];
  for (int j = 1; j <= 91; ++j) {
    const int v = std::isdigit(static_cast<unsigned char>(g1[(j - 1) / 4])) ? g1[(j - 1) / 4] - '0'
                                                                             : std::tolower(g1[(j - 1) / 4]) - 'a' + 10;
    EXPECT_EQ(m.gen_dec(1, j), (v >> (3 - (j - 1) % 4)) & 1) << j;
  }
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone25(1, j), 0);
  int nonzero = 0;
  for (int r = 2; r <= 25; ++r)
    for (int j = 1; j <= 58; ++j) {
      ASSERT_GE(m.idtone25(r, j), 0);
      ASSERT_LE(m.idtone25(r, j), 7);
      nonzero += m.idtone25(r, j) != 0;
    }
  EXPECT_GT(nonzero, 24 * 20);
  // A list message that failed to pack would leave its row all zeros.
  for (int r = 2; r <= 25; ++r) {
    bool packed = false;
    for (int j = 1; j <= 58; ++j) packed = packed || m.idtone25(r, j) != 0;
    EXPECT_TRUE(packed) << "row " << r;
  }
  // Every plain CQ message starts its data with eight tone-0 symbols.
  for (int r : {2, 3, 5})
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(m.idtone25(r, j), 0) << r << "," << j;
}

// Tone of one 32-sample template row, by the strongest of the eight tones.
template <typename Table>
int row_tone(const Table& T, int row) {
  int best = -1;
  double pbest = -1.0;
  for (int t = 0; t < 8; ++t) {
    std::complex<double> z = 0.0;
    for (int j = 1; j <= 32; ++j)
      z += std::complex<double>(T(row, j)) * std::polar(1.0, -2.0 * M_PI * 6.25 * t * (j - 1) / 200.0);
    if (std::abs(z) > pbest) {
      pbest = std::abs(z);
      best = t;
    }
  }
  return best;
}

TEST_F(Tables, TemplatesCarryTheirTones) {
  const ft8_mod1_t& m = ft8_mod1;
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(row_tone(m.csync, k), ft8::icos7[k - 1]) << k;
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(row_tone(m.csynccq, k), 0) << k;
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(row_tone(m.csig8, k), k - 1) << k;
  EXPECT_EQ(m.csync(1, 1), cfloat(0.0f, 0.0f));  // the waveform's first sample is ramped to 0
  EXPECT_NEAR(std::abs(m.csync(2, 1)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace zv
