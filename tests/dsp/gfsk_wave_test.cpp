// Phase accumulation of the GFSK synthesiser: the turn wrap taken without
// the library remainder must give the remainder's result bit for bit, so
// that waveforms (and the lines decoded after subtracting them) do not
// change with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/gfsk_wave.h"
#include "support/cfloat.h"

namespace zv {
namespace {

constexpr float kTwopi = 6.2831855f;

// The accumulator as plainly written: remainder after every step.
std::vector<cfloat> reference_wave(const std::vector<float>& dphi, const std::vector<cfloat>& ctab) {
  std::vector<cfloat> out(dphi.size());
  const float scale = 65536.0f / kTwopi;
  float phi = 0.0f;
  for (std::size_t k = 0; k < dphi.size(); ++k) {
    int i = static_cast<int>(phi * scale);
    if (i < 0) i += 65536;
    out[k] = ctab[static_cast<std::size_t>(std::min(i, 65535))];
    phi = std::fmod(phi + dphi[k], kTwopi);
  }
  return out;
}

bool same_bits(const std::vector<cfloat>& a, const std::vector<cfloat>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(cfloat)) == 0;
}

TEST(GfskPhase, TurnWrapMatchesTheRemainderBitForBit) {
  std::vector<cfloat> ctab(65537);
  for (int k = 0; k <= 65535; ++k) {
    const float x = static_cast<float>(k) * kTwopi * (1.0f / 65536.0f);
    ctab[static_cast<std::size_t>(k)] = cfloat(std::cos(x), std::sin(x));
  }
  ctab[65536] = ctab[65535];

  const unsigned seed = 2612;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  struct step_kind {
    const char* name;
    float lo, hi;  // steps drawn uniformly from [lo, hi)
  };
  // Small steps wrap rarely, steps near a turn on almost every sample;
  // negative and multi-turn steps leave the shortcut for the remainder.
  const step_kind kinds[] = {{"small", 0.0f, 0.05f},
                             {"audio carrier", 0.5f, 1.6f},
                             {"just below a turn", kTwopi - 1e-3f, kTwopi},
                             {"negative", -0.3f, 0.0f},
                             {"more than a turn", kTwopi, 3.5f * kTwopi}};
  for (const step_kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::uniform_real_distribution<float> step(kind.lo, kind.hi);
    std::vector<float> dphi(20000);
    for (float& d : dphi) d = step(rng);
    dphi[7] = kTwopi;  // a step of exactly one turn
    const std::vector<cfloat> want = reference_wave(dphi, ctab);
    std::vector<cfloat> got(dphi.size());
    gfsk_phase_to_cwave(dphi.data(), static_cast<int>(dphi.size()), ctab.data(), kTwopi, got.data());
    EXPECT_TRUE(same_bits(got, want));

    // A carrier handed over separately is added to each step as the
    // increment builder would have added it.
    const float carrier = 0.7853982f;
    std::vector<float> folded(dphi);
    for (float& d : folded) d += carrier;
    std::vector<cfloat> split(dphi.size());
    gfsk_phase_to_cwave(dphi.data(), static_cast<int>(dphi.size()), ctab.data(), kTwopi,
                        split.data(), carrier);
    EXPECT_TRUE(same_bits(split, reference_wave(folded, ctab)));
  }
}

}  // namespace
}  // namespace zv
