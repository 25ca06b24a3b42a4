// Candidate search on synthesised periods: every signal down to about
// -20 dB must be among the candidates, in every spectrum kind of the pass
// cycle and with the gain-compensated metric; noise alone still yields
// candidates; odd band edges never break the search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <array>
#include <memory>
#include <thread>

#include "ft8/ft8_synth.h"
#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

struct planted {
  float f0, dt, snr;  // dt relative to 0.5 s, as candidates report it
  const char* msg;
};

constexpr planted kSignals[] = {
    {412.5f, 0.00f, -12.0f, "CQ K1ABC FN42"},     {805.0f, 0.31f, -16.0f, "K1ABC W9XYZ -12"},
    {1190.6f, -0.42f, -18.0f, "CQ DX G4ABC IO91"}, {1612.0f, 1.07f, -20.0f, "W9XYZ K1ABC R-09"},
    {2033.3f, 0.56f, -14.0f, "CQ VK2AB QF56"},     {2500.0f, -0.13f, -19.0f, "G4ABC DL1XX RR73"},
};

class Sync8Period : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_tables();
    const unsigned seed = 8101;
    std::printf("synthesised period seed %u\n", seed);
    std::vector<ft8::synth_signal> sigs;
    for (const auto& s : kSignals) sigs.push_back({s.f0, s.dt, s.snr, s.msg});
    std::vector<float> audio;
    std::string error;
    ASSERT_TRUE(ft8::synth_period(sigs, seed, true, audio, error)) << error;
    for (int n = 1; n <= ft8::kNdd8; ++n) ft8_mod1.dd8(n) = audio[n - 1];
    ft8_mod1.nfawide = 200;
    ft8_mod1.nfbwide = 3000;
    ft8_mod1.lagcc = false;
    ft8_mod1.lagccbail = false;
  }
};

void expect_all_found(const ft8_candidates& cand, int ncand) {
  for (const auto& s : kSignals) {
    bool found = false;
    for (int k = 1; k <= ncand; ++k) {
      if (std::fabs(cand(1, k) - s.f0) <= 3.125f && std::fabs(cand(2, k) - s.dt) <= 0.0401f) {
        found = true;
        // The nine data symbols a plain CQ message fixes raise its sync.
        if (std::string(s.msg).rfind("CQ ", 0) == 0) {
          EXPECT_EQ(cand(4, k), 2.0f) << s.msg;
        }
      }
    }
    EXPECT_TRUE(found) << "signal at " << s.f0 << " Hz, dt " << s.dt << " s, " << s.snr << " dB";
  }
}

TEST_F(Sync8Period, FindsEverySignalInEveryPassKind) {
  // Passes 1, 2, 3 cover magnitudes, powers and |Re|+|Im|; pass 2 in
  // listening mode the larger of |Re| and |Im|.
  for (int ipass : {1, 2, 3}) {
    for (bool lswl : {false, true}) {
      if (lswl && ipass != 2) continue;
      SCOPED_TRACE(testing::Message() << "ipass " << ipass << " lswl " << lswl);
      search_args a;
      a.ipass = ipass;
      a.lswl = lswl;
      a.syncmin = lswl ? 1.1f : 1.5f;
      ft8_candidates cand;
      const int ncand = run_sync8(a, cand);
      ASSERT_GE(ncand, 6);
      ASSERT_LE(ncand, 460);
      expect_all_found(cand, ncand);
      for (int k = 1; k <= ncand; ++k) {
        EXPECT_GE(cand(1, k), 200.0f - 3.2f);
        EXPECT_LE(cand(1, k), 3000.0f + 3.2f);
      }
    }
  }
}

TEST_F(Sync8Period, GainCompensatedMetricFindsTheStrongSignals) {
  ft8_mod1.lagcc = true;
  for (int ipass : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "ipass " << ipass);
    search_args a;
    a.ipass = ipass;
    ft8_candidates cand;
    const int ncand = run_sync8(a, cand);
    for (const auto& s : kSignals) {
      if (s.snr < -16.0f) continue;
      bool found = false;
      for (int k = 1; k <= ncand; ++k)
        if (std::fabs(cand(1, k) - s.f0) <= 3.125f && std::fabs(cand(2, k) - s.dt) <= 0.0401f) {
          found = true;
          // The CQ data symbols count from pass 2 on only.
          if (ipass >= 2 && std::string(s.msg).rfind("CQ ", 0) == 0) {
            EXPECT_EQ(cand(4, k), 2.0f) << s.msg;
          }
        }
      EXPECT_TRUE(found) << s.f0 << " Hz";
    }
    if (ipass == 1) {
      for (int k = 1; k <= ncand; ++k) ASSERT_EQ(cand(4, k), 0.0f) << k;
    }
  }
  ft8_mod1.lagcc = false;
}

TEST_F(Sync8Period, GainCompensationThatGaveUpUsesTheStandardMetric) {
  search_args a;
  a.ipass = 2;
  ft8_candidates standard, bailed;
  const int nstd = run_sync8(a, standard);
  ft8_mod1.lagcc = true;
  ft8_mod1.lagccbail = true;
  const int nbail = run_sync8(a, bailed);
  ft8_mod1.lagcc = false;
  ft8_mod1.lagccbail = false;
  ASSERT_EQ(nbail, nstd);
  for (int k = 1; k <= nstd; ++k)
    for (int f = 1; f <= 4; ++f) ASSERT_EQ(bailed(f, k), standard(f, k)) << k << "," << f;
}

TEST_F(Sync8Period, SectionsOfTheBandShareOneNormalisation) {
  // A section sees only its own sub-band, yet finds the same signals with
  // the same sync values as a search over the whole band.
  search_args whole;
  ft8_candidates all;
  const int nall = run_sync8(whole, all);
  search_args part = whole;
  part.nfa = 1000;
  part.nfb = 1700;
  ft8_candidates sub;
  const int nsub = run_sync8(part, sub);
  ASSERT_GT(nsub, 0);
  for (int k = 1; k <= nsub; ++k) {
    EXPECT_GE(sub(1, k), 1000.0f - 3.2f);
    EXPECT_LE(sub(1, k), 1700.0f + 3.2f);
    bool same = false;
    for (int q = 1; q <= nall; ++q)
      if (all(1, q) == sub(1, k) && all(2, q) == sub(2, k) && all(3, q) == sub(3, k)) same = true;
    EXPECT_TRUE(same) << sub(1, k);
  }
}

TEST(Sync8Ends, FramesCutByThePeriodEndsAreScoredFromTheirOtherArrays) {
  // One signal starts 1.2 s before the period (its first Costas array
  // lies wholly before step 1), another so late that its last array lies
  // after step 372: each is found from the arrays inside, with both
  // metrics and in both spectrum kinds.
  init_tables();
  const unsigned seed = 5105;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  ft8_mod1.dd8.fill(0.0f);
  // Lag j puts symbol 0 at (j + 11) * 0.04 s; candidates report (j - 1) * 0.04 s.
  struct sig {
    float f0;
    int lag;
  };
  const sig sigs[] = {{900.0f, -41}, {1800.0f, 75}};
  for (const sig& s : sigs)
    add_signal(ft8_mod1.dd8.span(), random_tones(rng), s.f0, 0.04f * static_cast<float>(s.lag + 11),
               amplitude_for(-8.0f));
  add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 3000;
  for (bool lagcc : {false, true}) {
    for (int ipass : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "lagcc " << lagcc << " ipass " << ipass);
      ft8_mod1.lagcc = lagcc;
      search_args a;
      a.ipass = ipass;
      a.jzb = -62;
      a.jzt = 86;
      ft8_candidates cand;
      const int ncand = run_sync8(a, cand);
      for (const sig& s : sigs) {
        bool found = false;
        for (int k = 1; k <= ncand; ++k)
          found = found || (std::fabs(cand(1, k) - s.f0) <= 3.125f &&
                            std::fabs(cand(2, k) - 0.04f * static_cast<float>(s.lag - 1)) <= 0.0401f);
        EXPECT_TRUE(found) << s.f0 << " Hz";
      }
    }
  }
  ft8_mod1.lagcc = false;
}

TEST(Sync8Noise, PureNoiseYieldsCandidates) {
  init_tables();
  const unsigned seed = 4242;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  ft8_mod1.dd8.fill(0.0f);
  add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 3000;
  search_args a;
  a.syncmin = 1.1f;
  ft8_candidates cand;
  const int ncand = run_sync8(a, cand);
  EXPECT_GT(ncand, 0);
  for (int k = 1; k <= ncand; ++k) {
    EXPECT_TRUE(std::isfinite(cand(3, k)));
    EXPECT_GE(cand(2, k), -0.04f * 50);
    EXPECT_LE(cand(2, k), 0.04f * 75);
  }
}

TEST(Sync8Edges, OddBandsAndWindowsStayInsideTheSpectrogram) {
  // Inverted, empty and out-of-range bands from the request, a silent
  // period and lag windows beyond the period: no crash, no NaN, only the
  // markers where nothing can be selected.
  init_tables();
  ft8_mod1.dd8.fill(0.0f);
  struct band_case {
    int nfawide, nfbwide, nfa, nfb, jzb, jzt;
  };
  const band_case cases[] = {
      {3000, 200, 3000, 200, -62, 62},   // inverted
      {1500, 1500, 1500, 1500, -62, 62}, // empty
      {-500, 9000, -500, 9000, -62, 62}, // beyond 0..5000 Hz
      {200, 3000, 200, 3000, 400, 500},  // window after the period
      {200, 3000, 200, 3000, 10, -10},   // inverted window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nfawide << ".." << c.nfbwide << " lags " << c.jzb << ".." << c.jzt);
    ft8_mod1.nfawide = c.nfawide;
    ft8_mod1.nfbwide = c.nfbwide;
    search_args a;
    a.nfa = c.nfa;
    a.nfb = c.nfb;
    a.jzb = c.jzb;
    a.jzt = c.jzt;
    a.nfqso = 1500;
    a.lqsothread = true;
    ft8_candidates cand;
    const int ncand = run_sync8(a, cand);
    ASSERT_GE(ncand, 2);
    EXPECT_EQ(cand(2, 1) + cand(2, 2), 0.0f);  // the two markers
    for (int k = 1; k <= ncand; ++k) EXPECT_TRUE(std::isfinite(cand(3, k)));
  }
}

TEST(Sync8Threads, ConcurrentSearchesSubtractionsAndCarrierRemoval) {
  // Sections search, downsample and subtract while one of them removes a
  // carrier from the audio: results stay sane, and the race checker (in
  // its build) sees every access of dd8 ordered.
  init_tables();
  const unsigned seed = 77;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  ft8_mod1.dd8.fill(0.0f);
  std::vector<farray<int, 1, 79>> tones;
  for (int s = 0; s < 4; ++s) {
    tones.push_back(random_tones(rng));
    add_signal(ft8_mod1.dd8.span(), tones.back(), 500.0f + 600.0f * s, 0.5f, amplitude_for(0.0f));
  }
  for (int n = 1; n <= ft8::kNdd8; ++n)
    ft8_mod1.dd8(n) += 3.0f * std::cos(2.0f * 3.1415927f * 2903.0f * static_cast<float>(n) / 12000.0f);
  add_noise(ft8_mod1.dd8.span(), 1.0f, seed);
  ft8_mod1.nfawide = 200;
  ft8_mod1.nfbwide = 3000;
  constexpr int kThreads = 12;
  std::vector<std::thread> th;
  std::vector<int> counts(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    th.emplace_back([&, t] {
      const int band = t / 3;  // four sub-bands of 700 Hz
      if (t % 3 == 0) {
        search_args a;
        a.nfa = 200 + 700 * band;
        a.nfb = a.nfa + 699;
        ft8_candidates cand;
        counts[t] = run_sync8(a, cand);
      } else if (t % 3 == 1) {
        subtractft8(tones[band], 500.0f + 600.0f * band, 0.5f, 0.0f, false);
        counts[t] = 1;
      } else {
        auto b = std::make_unique<std::array<ft8_baseband, 3>>();
        int newdat = 1, nsub = 0;
        bool lsub = false, lfirst = true;
        farray<float, 1, 200> freqsub{};
        const float f0 = band == 3 ? 2900.0f : 500.0f + 600.0f * band;
        ft8_downsample(newdat, f0, 1, (*b)[0], (*b)[1], (*b)[2], false, lsub, nsub, freqsub, 2900, lfirst,
                       band == 3, 1.0f, 0.0f);
        counts[t] = (band == 3 && lfirst) ? 0 : 1;  // the QSO section used its removal
      }
    });
  }
  for (auto& x : th) x.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_GT(counts[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace zv
