// Fine sync metric on the baseband of synthesised signals: the score
// peaks at the true start, the pass groups and switches select the parts
// they name, and the earlier-decode references are the section's own.
#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <vector>
#include <random>
#include <string>

#include "ft8/ft8_synth.h"
#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

struct bb {
  ft8_baseband cd0, cd0p, cd0m;
};

// Baseband of a period holding one message at f0, starting at t0 [s].
std::unique_ptr<bb> baseband_of(const farray<int, 1, 79>& tones, float f0, float t0, float snr, unsigned seed) {
  ft8_mod1.dd8.fill(0.0f);
  add_signal(ft8_mod1.dd8.span(), tones, f0, t0, amplitude_for(snr));
  add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
  auto b = std::make_unique<bb>();
  int newdat = 1, nsub = 0;
  bool lsub = false, lfirst = false;
  farray<float, 1, 200> freqsub{};
  ft8_downsample(newdat, f0, 1, b->cd0, b->cd0p, b->cd0m, false, lsub, nsub, freqsub, 3000, lfirst,
                 false, 1.0f, t0 - 0.5f);
  return b;
}

farray<int, 1, 79> tones_of(const char* msg) {
  fstr<77> c77;
  fstr<37> sent;
  farray<int, 1, 79> t;
  std::string error;
  EXPECT_TRUE(ft8::synth_message(msg, c77, sent, t, error)) << error;
  return t;
}

farray<cfloat, 1, 32> ones() {
  farray<cfloat, 1, 32> c;
  c.fill(cfloat(1.0f, 0.0f));
  return c;
}

float score(const ft8_baseband& cd0, int i0, int itwk, int ipass, bool lpower = false, int nmsgref = 0,
            bool lsdcq = false, bool lqsoref = false, bool lcqcand = false) {
  float s = -1.0f;
  sync8d(cd0, i0, ones(), itwk, s, ipass, lpower, nmsgref, lsdcq, lqsoref, lcqcand);
  return s;
}

class Sync8d : public ::testing::Test {
 protected:
  void SetUp() override { init_tables(); }
};

TEST_F(Sync8d, PeaksAtTheTrueStartInEveryPassGroup) {
  const unsigned seed = 5107;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const auto tones = tones_of("K1ABC W9XYZ EN37");
  const auto b = baseband_of(tones, 1421.9f, 0.8f, -10.0f, seed);  // true i0 = 160
  for (int ipass : {1, 2, 3}) {
    SCOPED_TRACE(ipass);
    int best = 0;
    float sbest = -1.0f;
    for (int i0 = 60; i0 <= 260; ++i0) {
      const float s = score(b->cd0, i0, 0, ipass);
      if (s > sbest) {
        sbest = s;
        best = i0;
      }
    }
    EXPECT_EQ(best, 160);
  }
}

TEST_F(Sync8d, PassGroupsAndSwitches) {
  const auto tones = tones_of("CQ W9XYZ EN37");
  const auto b = baseband_of(tones, 1000.0f, 0.5f, 0.0f, 5108);
  const ft8_baseband& c = b->cd0;
  const int i0 = 100;
  // Passes 1, 5, 9 / 2, 6, 7 / 3, 4, 8 measure alike.
  EXPECT_EQ(score(c, i0, 1, 1, false, 1, false, false, true), score(c, i0, 1, 5, false, 1, false, false, true));
  EXPECT_EQ(score(c, i0, 1, 1, false, 1, false, false, true), score(c, i0, 1, 9, false, 1, false, false, true));
  EXPECT_EQ(score(c, i0, 0, 2), score(c, i0, 0, 6));
  EXPECT_EQ(score(c, i0, 0, 2), score(c, i0, 0, 7));
  EXPECT_EQ(score(c, i0, 0, 3), score(c, i0, 0, 4));
  EXPECT_EQ(score(c, i0, 0, 3), score(c, i0, 0, 8));
  EXPECT_NE(score(c, i0, 0, 1), score(c, i0, 0, 2));
  // itwk 2 is no tweak at all.
  EXPECT_EQ(score(c, i0, 2, 1), score(c, i0, 0, 1));
  // The CQ part needs the tweak switch, the CQ mark and reference 1; it
  // lifts a real CQ message's score.
  const float costas = score(c, i0, 1, 1);
  EXPECT_EQ(score(c, i0, 0, 1, false, 1, false, false, true), score(c, i0, 0, 1));
  EXPECT_EQ(score(c, i0, 1, 1, false, 1, false, false, false), costas);
  EXPECT_GT(score(c, i0, 1, 1, false, 1, false, false, true), costas * 1.2f);
  // ... and is still added with lpower, which drops the message parts.
  EXPECT_GT(score(c, i0, 1, 1, true, 1, false, false, true), score(c, i0, 1, 1, true));
  EXPECT_EQ(score(c, i0, 1, 2, true, 2, false, true, false), score(c, i0, 1, 2, true));
  // The QSO reference needs lqsoref; the earlier decode ignores it.
  EXPECT_EQ(score(c, i0, 1, 1, false, 2, false, false, false), costas);
  // Passes outside 1..9 score the Costas arrays in the pair form only.
  EXPECT_EQ(score(c, i0, 1, 12, false, 1, false, false, true), score(c, i0, 1, 3, false, 0));
}

TEST_F(Sync8d, EarlierDecodeReferencesAreTheSectionsOwn) {
  const auto tones = tones_of("G4ABC DL1XX JO62");
  const auto b = baseband_of(tones, 800.0f, 0.5f, 0.0f, 5109);
  const int i0 = 100;
  // The section's reference: the message's own call-field symbols and,
  // for the CQ form, its 58 data symbols (here the message itself).
  auto wave = std::make_unique<farray<cfloat, 1, 2528>>();
  gen_ft8cwave(std::as_const(tones).span(), 79, 32, 0.0f, wave->span(), 2528);
  const int sec = 3;
  for (int s = 1; s <= 19; ++s)
    for (int j = 1; j <= 32; ++j) ft8_mod1.csyncsd(sec)(s, j) = (*wave)(32 * (6 + s) + j);
  for (int s = 1; s <= 58; ++s) {
    const int sym = s <= 29 ? s + 6 : s + 13;
    for (int j = 1; j <= 32; ++j) ft8_mod1.csyncsdcq(sec)(s, j) = (*wave)(32 * sym + j);
  }
  const float costas = score(b->cd0, i0, 1, 1);
  ft8::this_section = sec;
  const float with_calls = score(b->cd0, i0, 1, 1, false, 4, false, false, false);
  const float with_cq = score(b->cd0, i0, 1, 1, false, 4, true, false, false);
  ft8::this_section = 4;  // another section: its tables are empty
  const float other = score(b->cd0, i0, 1, 1, false, 4, false, false, false);
  ft8::this_section = 1;
  EXPECT_GT(with_calls, costas * 1.5f);
  EXPECT_GT(with_cq, with_calls);
  EXPECT_EQ(other, costas);
}

TEST_F(Sync8d, CandidateToBasebandRoundTrip) {
  // Search a period of a real message, cut the best candidate's baseband,
  // refine its start and frequency with the fine sync metric and read the
  // tones back.
  const unsigned seed = 5120;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const char* msg = "CQ K1ABC FN42";
  const float f_true = 1234.5f, dt_true = 0.23f;
  std::vector<float> audio;
  std::string error;
  ASSERT_TRUE(ft8::synth_period({{f_true, dt_true, -12.0f, msg}}, seed, true, audio, error)) << error;
  for (int n = 1; n <= ft8::kNdd8; ++n) ft8_mod1.dd8(n) = audio[n - 1];
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 3000;
  search_args a;
  ft8_candidates cand;
  const int ncand = run_sync8(a, cand);
  ASSERT_GE(ncand, 1);
  const float f1 = cand(1, 1), xdt = cand(2, 1);
  EXPECT_NEAR(f1, f_true, 3.125f);
  EXPECT_NEAR(xdt, dt_true, 0.04f);

  auto b = std::make_unique<bb>();
  float best = -1.0f, fbest = 0.0f;
  int ibest = 0;
  for (int q = -6; q <= 6; ++q) {  // 0.25-Hz steps around the candidate
    const float f0 = f1 + 0.25f * static_cast<float>(q);
    int newdat = 1, nsub = 0;
    bool lsub = false, lfirst = false;
    farray<float, 1, 200> freqsub{};
    ft8_downsample(newdat, f0, 1, b->cd0, b->cd0p, b->cd0m, false, lsub, nsub, freqsub, 3000, lfirst,
                   false, 1.0f, xdt);
    const int i0c = static_cast<int>(std::lround((xdt + 0.5f) * 200.0f));
    for (int i0 = i0c - 10; i0 <= i0c + 10; ++i0) {
      const float s = score(b->cd0, i0, 0, 1);
      if (s > best) {
        best = s;
        ibest = i0;
        fbest = f0;
      }
    }
  }
  EXPECT_NEAR(fbest, f_true, 0.5f);
  EXPECT_NEAR(ibest, (dt_true + 0.5f) * 200.0f, 1.0f);

  int newdat = 1, nsub = 0;
  bool lsub = false, lfirst = false;
  farray<float, 1, 200> freqsub{};
  ft8_downsample(newdat, fbest, 1, b->cd0, b->cd0p, b->cd0m, false, lsub, nsub, freqsub, 3000, lfirst, false,
                 1.0f, xdt);
  const auto tones = tones_of(msg);
  int errors = 0;
  for (int k = 1; k <= 79; ++k) {
    int tbest = 0;
    double pbest = -1.0;
    for (int t = 0; t < 8; ++t) {
      std::complex<double> z = 0.0;
      for (int j = 0; j < 32; ++j)
        z += std::complex<double>(b->cd0(ibest + 32 * (k - 1) + j)) *
             std::polar(1.0, -2.0 * M_PI * 6.25 * t * j / 200.0);
      if (std::abs(z) > pbest) {
        pbest = std::abs(z);
        tbest = t;
      }
    }
    errors += tbest != tones(k);
  }
  std::printf("round trip at -12 dB: %d of 79 tones wrong\n", errors);
  EXPECT_LE(errors, 8);
}

// Measures and sums of known correlations, computed here in double.
enum class meas { mag, power, l1 };
double measure_of(meas m, std::complex<double> z) {
  switch (m) {
    case meas::mag: return std::abs(z);
    case meas::power: return std::norm(z);
    case meas::l1: return std::fabs(z.real()) + std::fabs(z.imag());
  }
  return 0.0;
}
double single_sum(const std::vector<std::complex<double>>& z, meas m) {
  double s = 0.0;
  for (const auto& v : z) s += measure_of(m, v);
  return s;
}
double pair_sum(const std::vector<std::complex<double>>& z, meas m) {
  const size_t n = z.size();
  double s = 0.0;
  for (size_t i = 0; i + 1 < n; ++i) s += measure_of(m, 0.5 * (z[i] + z[i + 1]));
  return s + measure_of(m, 0.5 * (z[n - 2] + z[n - 1]));  // the last pair counts twice
}

TEST_F(Sync8d, MeasuresAndFormsOfEachPassGroup) {
  // A baseband holding known multiples a(k) of the reference rows makes
  // every correlation known: a(k) times the row's energy.  Array A carries
  // the Costas rows, symbols 7..25 the QSO-pair rows; B and C are empty.
  ft8_mod1_t& m = ft8_mod1;
  for (int s = 1; s <= 19; ++s)
    for (int j = 1; j <= 32; ++j) m.csynce(s, j) = m.csig8((s - 1) % 8 + 1, j);
  const int i0 = 40;
  auto cd0 = std::make_unique<ft8_baseband>();
  cd0->fill(cfloat(0.0f, 0.0f));
  std::vector<std::complex<double>> zc, zm;
  for (int k = 1; k <= 7; ++k) {
    const cfloat a(0.5f * static_cast<float>(k), 2.0f - static_cast<float>(k));
    double e = 0.0;
    for (int j = 1; j <= 32; ++j) {
      (*cd0)(i0 + 32 * (k - 1) + j - 1) = a * m.csync(k, j);
      e += std::norm(std::complex<double>(m.csync(k, j)));
    }
    zc.push_back(std::complex<double>(a) * e);
  }
  for (int s = 1; s <= 19; ++s) {
    const cfloat a(1.0f + 0.1f * static_cast<float>(s), -0.3f * static_cast<float>(s % 5));
    double e = 0.0;
    for (int j = 1; j <= 32; ++j) {
      (*cd0)(i0 + 224 + 32 * (s - 1) + j - 1) = a * m.csynce(s, j);
      e += std::norm(std::complex<double>(m.csynce(s, j)));
    }
    zm.push_back(std::complex<double>(a) * e);
  }
  struct row {
    int ipass;
    bool lpower;
    double costas, message;  // expected parts; message -1: not added
  };
  const row rows[] = {
      {1, false, single_sum(zc, meas::mag), single_sum(zm, meas::mag)},
      {1, true, single_sum(zc, meas::power), -1.0},
      {2, false, single_sum(zc, meas::power), pair_sum(zm, meas::power)},
      {3, false, pair_sum(zc, meas::l1), single_sum(zm, meas::l1)},
      {3, true, pair_sum(zc, meas::power), -1.0},
      {0, false, pair_sum(zc, meas::l1), -1.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "ipass " << r.ipass << " lpower " << r.lpower);
    const double want = r.costas + std::max(0.0, r.message);
    const float got = score(*cd0, i0, 0, r.ipass, r.lpower, 2, false, true, false);
    EXPECT_NEAR(got, want, 1e-5 * want);
  }
  m.csynce.fill(cfloat(0.0f, 0.0f));
}

TEST_F(Sync8d, SilenceAndTheEdgesOfTheBaseband) {
  auto z = std::make_unique<ft8_baseband>();
  z->fill(cfloat(0.0f, 0.0f));
  for (int ipass = 0; ipass <= 10; ++ipass)
    for (int nmsgref = 0; nmsgref <= 4; ++nmsgref)
      for (int i0 : {-800, 0, 1473}) {
        EXPECT_EQ(score(*z, i0, 1, ipass, false, nmsgref, nmsgref == 4, true, true), 0.0f);
        EXPECT_EQ(score(*z, i0, 0, ipass, true, nmsgref, false, true, true), 0.0f);
      }
}

}  // namespace
}  // namespace zv
