// The period audio with several FT8 sections, driven through the real
// subtraction: what the sections remove in a pass stays in their own
// copies until they meet, and then reaches the shared audio from every
// section, the last included; a subtraction a section hands to the meeting
// (its neighbour's signal) is made there exactly when the signal's owner
// did not already subtract the same tones nearby.  A subtraction lost
// leaves a strong signal over the weak ones under it in the later passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "ft8/section_audio.h"
#include "ft8b_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

using period = farray<float, 1, ft8::kNdd8>;

class SectionAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    init_tables();
    ft8_mod1.dd8.fill(0.0f);
    ft8_mod1.lagcc = false;
    forget_all_sections();
  }
  void TearDown() override { forget_all_sections(); }

  // No section keeps a copy, a record or a handed-over subtraction from
  // an earlier test.
  static void forget_all_sections() {
    for (int k = 1; k <= ft8::kNsections; ++k) ft8::section_audio_begin(k, true, 0, -1);
    ft8::section_audio_end();
  }

  // The calling thread acts as section k of the sub-band nfa..nfb.
  static void be_section(int k, int nfa, int nfb) { ft8::section_audio_begin(k, true, nfa, nfb); }

  // The meeting point as the decoder holds it: every section's removals
  // merged, each section merging its own slice of samples, then the
  // handed-over subtractions.
  static void meet(int n) {
    const int slice = ft8::kNdd8 / n + 1;
    for (int k = 1; k <= n; ++k) ft8::section_audio_merge(n, (k - 1) * slice, k * slice - 1);
    ft8::section_audio_end();
    ft8::section_audio_run_deferred(n);
    forget_all_sections();
  }

  // What is left of the audio, relative to `before`, in dB.
  static double residual_db(const period& before) {
    double e0 = 0.0, e1 = 0.0;
    for (int i = 1; i <= ft8::kNdd8; ++i) {
      e0 += static_cast<double>(before(i)) * before(i);
      e1 += static_cast<double>(ft8_mod1.dd8(i)) * ft8_mod1.dd8(i);
    }
    return 10.0 * std::log10(e1 / e0);
  }
};

TEST_F(SectionAudio, EverySectionsSubtractionsReachTheAudioAtTheMeeting) {
  // Each section removes the strong signal of its own sub-band; the
  // shared audio keeps them all until the meeting and then loses them
  // all, the top sub-band's too.
  const unsigned seed = 7301;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int n : {2, 4}) {
    SCOPED_TRACE(testing::Message() << n << " sections");
    const int width = 2800 / n;
    std::vector<farray<int, 1, 79>> tones;
    ft8_mod1.dd8.fill(0.0f);
    for (int k = 1; k <= n; ++k) {
      tones.push_back(random_tones(rng));
      add_signal(ft8_mod1.dd8.span(), tones.back(), 200.0f + (k - 0.5f) * width, 0.3f + 0.2f * k, 100.0f);
    }
    const auto before = std::make_unique<period>(ft8_mod1.dd8);
    for (int k = 1; k <= n; ++k) {
      be_section(k, 200 + (k - 1) * width, 200 + k * width - 1);
      subtractft8(tones[k - 1], 200.0f + (k - 0.5f) * width, 0.3f + 0.2f * k, 20.0f, false);
      EXPECT_TRUE(ft8::section_audio_private());
    }
    ft8::section_audio_end();
    for (int i = 1; i <= ft8::kNdd8; i += 97) ASSERT_EQ(ft8_mod1.dd8(i), (*before)(i)) << i;
    meet(n);
    const double db = residual_db(*before);
    std::printf("%d sections: %.1f dB left after the meeting\n", n, db);
    EXPECT_LT(db, -30.0);
  }
}

TEST_F(SectionAudio, HandedOverSubtractionMadeOnceAtTheMeeting) {
  // Section 1 holds 200..999 Hz, section 2 1000..1999 Hz (the top one),
  // and the signal at 1005 Hz belongs to section 2.  Section 1 decodes it
  // too, across the edge, and hands its subtraction to the meeting.
  struct signal {
    int tones;  // 0: the signal's tones, 1: another message's
    float f0, xdt;
  };
  struct subtraction {
    int section;
    signal s;
  };
  struct row {
    const char* what;
    std::vector<signal> on_air;
    std::vector<subtraction> decoded;  // who subtracts what in the pass
    double most_db;  // left of the audio; a signal kept or put back leaves -3 dB or more
  };
  const signal it = {0, 1005.0f, 0.5f};
  const signal copy_60hz_up = {0, 1065.0f, 1.1f};  // the same message sent twice
  const signal other_10hz_up = {1, 1015.0f, 1.7f};
  const row rows[] = {
      {"both neighbours decode it", {it}, {{1, it}, {2, it}}, -30.0},
      {"only the neighbour below decodes it", {it}, {{1, it}}, -30.0},
      {"the owner removes the same tones 60 Hz away", {it, copy_60hz_up}, {{1, it}, {2, copy_60hz_up}}, -30.0},
      // Overlapping signals are removed less cleanly.
      {"the owner removes another message 10 Hz away", {it, other_10hz_up}, {{1, it}, {2, other_10hz_up}}, -12.0},
  };
  const unsigned seed = 7302;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const farray<int, 1, 79> tones[2] = {random_tones(rng), random_tones(rng)};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    ft8_mod1.dd8.fill(0.0f);
    for (const signal& s : r.on_air) add_signal(ft8_mod1.dd8.span(), tones[s.tones], s.f0, s.xdt, 100.0f);
    const auto before = std::make_unique<period>(ft8_mod1.dd8);
    for (const subtraction& d : r.decoded) {
      be_section(d.section, d.section == 1 ? 200 : 1000, d.section == 1 ? 999 : 1999);
      subtractft8(tones[d.s.tones], d.s.f0, d.s.xdt, 20.0f, false);
      EXPECT_EQ(ft8::section_audio_private(), d.section == 2);  // the neighbour only hands on
    }
    meet(2);
    const double db = residual_db(*before);
    std::printf("%-52s %.1f dB left\n", r.what, db);
    EXPECT_LT(db, r.most_db);
  }
}

}  // namespace
}  // namespace zv
