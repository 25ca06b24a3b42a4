// FT4 time and frequency search of one candidate: which segments it hands
// to the decoding passes, on noiseless frames built tone by tone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ft4/ft4_search.h"
#include "ft4_test_util.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

// Adds the frame of the tones to dd4: tone 0 at f [Hz], symbol 1 at
// 0.5 + dt s, peak amplitude amp.  With sync_only the data symbols are
// left silent.
void add_frame(const tones& t, float f, float dt, float amp, bool sync_only = false) {
  std::vector<cfloat> cwave(kNwaveSub);
  gen_ft4wave(t.data(), kNsym, kNsps, 12000.0f, f, cwave.data(), nullptr, 1, kNwaveSub);
  // Wave sample 1 lies one symbol before symbol 1.
  const long start = std::lround((0.5f + dt) * 12000.0f) - kNsps;
  for (int n = 1; n <= kNwaveSub; ++n) {
    const int k = (n - 1) / kNsps;  // symbol of the sample (0: rising end)
    const bool sync = k <= 4 || (k >= 34 && k <= 37) || (k >= 67 && k <= 70) || k >= 100;
    if (sync_only && !sync) continue;
    const long i = start + n;
    if (i >= 1 && i <= kNmax) ft4_mod1.dd4(i) += amp * cwave[static_cast<std::size_t>(n - 1)].real();
  }
}

struct offer {
  float f1;
  int itbest;
};

// The segments the search hands on, each reported as failed so that the
// search goes on to the next one.
std::vector<offer> offers(float f0) {
  init_shared();
  std::vector<offer> got;
  int newdata = 1;
  ft4_search_candidate(f0, newdata, 0.0f, false, [&](const bit_metrics&, float f1, int itbest) {
    got.push_back({f1, itbest});
    return false;
  });
  return got;
}

TEST(Ft4Search, RefinedFrequencyStaysInsideTenTo4990Hz) {
  const struct {
    float f0, fsig;
    bool offered;
  } cases[] = {{13.0f, 10.0f, false}, {13.0f, 11.0f, true}, {4987.0f, 4990.0f, false}, {4987.0f, 4989.0f, true}};
  for (const auto& k : cases) {
    ft4_mod1.dd4.fill(0.0f);
    add_frame(tones_of("CQ K1ABC FN42"), k.fsig, 0.0f, 1000.0f);
    const std::vector<offer> got = offers(k.f0);
    EXPECT_EQ(!got.empty(), k.offered) << "signal at " << k.fsig << " Hz";
    if (!got.empty()) {
      EXPECT_EQ(got[0].f1, k.fsig);
    }
  }
}

// The frequency offsets searched reach 16 Hz either way from the
// candidate (coarse offsets to 12 Hz, then 4 Hz around the best): a frame
// 16 Hz from its candidate is handed on at its own frequency, one 17 Hz
// away at the nearest frequency reached.
TEST(Ft4Search, FrequencySearchReachesSixteenHertzEachWay) {
  const struct {
    float f0, f1;
  } cases[] = {{984.0f, 1000.0f}, {983.0f, 999.0f}, {1016.0f, 1000.0f}, {1017.0f, 1001.0f}};
  for (const auto& k : cases) {
    ft4_mod1.dd4.fill(0.0f);
    add_frame(tones_of("CQ K1ABC FN42"), 1000.0f, 0.1f, 1000.0f);
    const std::vector<offer> got = offers(k.f0);
    ASSERT_FALSE(got.empty()) << "candidate at " << k.f0 << " Hz";
    EXPECT_EQ(got[0].f1, k.f1) << "candidate at " << k.f0 << " Hz";
    EXPECT_NEAR(got[0].itbest, 400, 1) << "candidate at " << k.f0 << " Hz";
  }
}

// A frame (symbol 1 at baseband sample 400) is handed on only when at
// least 20 of its 32 hard-decided sync bits are right.  Both bits of a sync symbol are wrong with tone ^ 2, one
// of them with tone ^ 1.
TEST(Ft4Search, TwentyOfTheThirtyTwoSyncBitsMustBeRight) {
  const struct {
    int both_wrong;  // symbols with both bits wrong
    int one_wrong;
    bool offered;
  } cases[] = {{6, 0, true}, {6, 1, false}, {5, 2, true}, {5, 3, false}};
  const int sync_symbols[] = {1, 34, 67, 100, 2, 35, 68, 101, 3, 36, 69};
  for (const auto& k : cases) {
    tones t = tones_of("CQ K1ABC FN42");
    int n = 0;
    for (int i = 0; i < k.both_wrong; ++i) t(sync_symbols[n++]) ^= 2;
    for (int i = 0; i < k.one_wrong; ++i) t(sync_symbols[n++]) ^= 1;
    ft4_mod1.dd4.fill(0.0f);
    add_frame(t, 1000.0f, 0.1f, 1000.0f);
    // Other segments may hand on a misaligned copy: only the frame's own
    // start counts here.
    bool at_start = false;
    for (const offer& o : offers(1002.0f)) at_start = at_start || std::abs(o.itbest - 400) <= 2;
    EXPECT_EQ(at_start, k.offered) << 32 - 2 * k.both_wrong - k.one_wrong << " sync bits right";
  }
}

// Segments are searched in the order 1 (around the nominal start), 2
// (late), 3 (early).  When segment 1 is handed on and fails, a later
// segment is tried only when it correlates at least as well.
TEST(Ft4Search, LaterSegmentMustCorrelateAsWellAsTheFirst) {
  const struct {
    float amp_first, amp_early;
    std::size_t noffers;
  } cases[] = {{1000.0f, 700.0f, 1}, {700.0f, 1000.0f, 2}};
  for (const auto& k : cases) {
    ft4_mod1.dd4.fill(0.0f);
    // Segment 1: sync groups alone (its passes fail); segment 3: a whole
    // frame whose sync groups fall where the first one is silent.
    add_frame(tones_of("CQ K1ABC FN42"), 1000.0f, 0.3f, k.amp_first, true);
    add_frame(tones_of("K1ABC W9XYZ -12"), 1000.0f, -0.45f, k.amp_early);
    const std::vector<offer> got = offers(1000.0f);
    ASSERT_EQ(got.size(), k.noffers) << k.amp_first << " / " << k.amp_early;
    EXPECT_NEAR(got[0].itbest, (0.3f + 0.5f) * 666.67f, 2.0f);
    if (got.size() > 1) {
      EXPECT_NEAR(got[1].itbest, (-0.45f + 0.5f) * 666.67f, 2.0f);
    }
  }
}

}  // namespace
}  // namespace zv
