// Candidate classification and bit metrics on crafted basebands and
// spectra: the CQ test on the fine spectrum of the first data symbols,
// the time and frequency tolerance of the stored-signal search, and the
// half whose metrics bits 88-90 keep.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "candidate_call_util.h"

namespace zv {
namespace {

using ft8test::candidate_call;

class CandidateMetrics : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::quiet_contact_state();
    c_.call.ibest = 100;
    // Data symbols whose strongest tone is 5: no CQ shape in the hard
    // decisions, so only the fine spectrum can call it a CQ.
    c_.work->s8.fill(1.0f);
    for (int k = 1; k <= 79; ++k) c_.work->s8(5, k) = 2.0f;
  }
  void TearDown() override {
    for (int r = 1; r <= 2; ++r) ft8_mod1.evencq(r, 1).freq = 6000.0f;
  }
  // Baseband holding steady tones (offset [Hz] from tone 0, amplitude).
  void tones_in_baseband(std::initializer_list<std::pair<float, float>> tones) {
    for (int n = -800; n <= 4000; ++n) {
      cfloat z(0.0f, 0.0f);
      for (const auto& [df, amp] : tones)
        z += amp * std::polar(1.0f, static_cast<float>(2.0 * std::numbers::pi * df * n / 200.0));
      c_.work->cd0(n) = z;
    }
  }
  candidate_call c_;
};

TEST_F(CandidateMetrics, CqIsASteadyToneZeroInTheFineSpectrum) {
  // Bins of 0.78125 Hz; tone 0 itself lands in bin 4 (position 5).
  constexpr float bin = 0.78125f;
  struct Case {
    const char* what;
    std::initializer_list<std::pair<float, float>> tones;
    bool lcqcand;
  };
  const Case cases[] = {
      {"on tone 0: bin 4", {{0.0f, 1.0f}}, true},
      {"one bin low: bin 3, strongest of all 27", {{-bin, 1.0f}}, true},
      {"one bin high: bin 5, strongest of all 27", {{bin, 1.0f}}, true},
      {"two bins low", {{-2.0f * bin, 1.0f}}, false},
      {"two bins high", {{2.0f * bin, 1.0f}}, false},
      {"bin 3, but bin 12 stronger", {{-bin, 0.5f}, {8.0f * bin, 1.0f}}, false},
      {"bin 4, and bin 12 stronger", {{0.0f, 0.5f}, {8.0f * bin, 1.0f}}, true},
  };
  for (const Case& k : cases) {
    tones_in_baseband(k.tones);
    c_.call.classify();
    EXPECT_EQ(c_.call.lcqcand, k.lcqcand) << k.what;
  }
}

TEST_F(CandidateMetrics, StoredSignalMatchesWithin2HzAnd50Ms) {
  tones_in_baseband({{0.0f, 1.0f}});  // a CQ: the CQ list is searched
  struct Case {
    float df, ddt;
    bool first_empty;
    int nrounds;  // 5 with a stored signal, 3 without
  };
  const Case cases[] = {
      {0.0f, 0.04f, false, 5},  {0.0f, -0.04f, false, 5}, {0.0f, 0.06f, false, 3},
      {0.0f, -0.06f, false, 3}, {1.9f, 0.0f, false, 5},   {-1.9f, 0.0f, false, 5},
      {2.1f, 0.0f, false, 3},   {0.0f, 0.0f, true, 3},  // the list ends at an empty record
  };
  auto& list = ft8_mod1.evencq;
  for (const Case& k : cases) {
    const int r = k.first_empty ? 2 : 1;
    list(1, 1).freq = 6000.0f;
    list(2, 1).freq = 6000.0f;
    list(r, 1).freq = c_.args.f1 + k.df;
    list(r, 1).dt = c_.args.xdt + k.ddt;
    list(r, 1).csymb.fill(cfloat(1.0f, 0.0f));
    c_.call.classify();
    ASSERT_TRUE(c_.call.lcqcand);
    EXPECT_EQ(c_.call.nrounds, k.nrounds) << "df " << k.df << " Hz, ddt " << k.ddt << " s, first empty "
                                          << k.first_empty;
  }
}

TEST_F(CandidateMetrics, BitsOfSymbol44OverwriteThoseOfSymbol37) {
  // Every symbol clearly on one tone: tone 3 (3-bit value 2), except
  // symbol 37 on tone 0 (value 0) and symbol 44 on tone 7 (value 7).  The
  // first half's 2- and 3-symbol groups reach into symbol 37 and write
  // bits 88-90 first; the second half's first group, on symbol 44,
  // writes them again.
  auto& cs = c_.work->cs;
  for (int k = 1; k <= 79; ++k) {
    const int tone = k == 37 ? 0 : k == 44 ? 7 : 3;
    for (int t = 0; t <= 7; ++t) cs(t, k) = cfloat(t == tone ? 10.0f : 0.1f, 0.0f);
  }
  c_.call.ftsratio = 3.0f;  // no shaping
  ft8::llr174 a, b, c, d;
  c_.call.round_metrics(1, a, b, c, d);
  for (int bit = 88; bit <= 90; ++bit) {
    EXPECT_GT(a(bit), 0.0f) << bit;
    EXPECT_GT(b(bit), 0.0f) << bit;
    EXPECT_GT(c(bit), 0.0f) << bit;
    EXPECT_GT(d(bit), 0.0f) << bit;
  }
  // Next to them, value 2 (bits 0 1 0) from tone 3.
  EXPECT_LT(b(85), 0.0f);
  EXPECT_GT(b(86), 0.0f);
  EXPECT_LT(b(87), 0.0f);
  EXPECT_LT(c(91), 0.0f);
  EXPECT_GT(c(92), 0.0f);
}

}  // namespace
}  // namespace zv
