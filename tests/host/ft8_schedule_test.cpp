// FT8 scheduling rules: section count, band split, section order, period
// rotation, the merge of messages to the own call, and the average time
// offset of FT8 and FT4 decodes.
#include <gtest/gtest.h>

#include <memory>

#include "host/avexdt.h"
#include "host/ft8_schedule.h"

namespace zv {
namespace {

TEST(Ft8Sections, CountFromRequestAndProcessors) {
  struct c {
    int nft8threads, nprocs, want;
  };
  for (const auto& k : std::vector<c>{{0, 8, 6},   {0, 1, 1},   {0, 0, 1},   {0, 2, 1},
                                      {0, 4, 3},   {0, 5, 3},   {0, 9, 6},   {0, 15, 12},
                                      {0, 16, 12}, {0, 20, 16}, {0, 21, 16}, {0, 29, 24},
                                      {0, 30, 24}, {0, 256, 24}, {30, 8, 1}, {-1, 8, 1},
                                      {12, 4, 4},  {12, 64, 12}, {24, 64, 24}, {25, 64, 1}}) {
    EXPECT_EQ(ft8_section_count(k.nft8threads, k.nprocs), k.want)
        << "nft8threads " << k.nft8threads << " processors " << k.nprocs;
  }
}

TEST(Ft8Sections, SubBandExamples) {
  auto b = ft8_subbands(200, 3000, 3);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].lo, 200);
  EXPECT_EQ(b[0].hi, 1133);
  EXPECT_EQ(b[1].lo, 1134);
  EXPECT_EQ(b[1].hi, 2066);
  EXPECT_EQ(b[2].lo, 2067);
  EXPECT_EQ(b[2].hi, 3000);

  // Half a hertz rounds away from zero; the last boundary is capped below nfb.
  b = ft8_subbands(200, 201, 2);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].lo, 200);
  EXPECT_EQ(b[0].hi, 200);
  EXPECT_EQ(b[1].lo, 201);
  EXPECT_EQ(b[1].hi, 201);

  b = ft8_subbands(1500, 1700, 1);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].lo, 1500);
  EXPECT_EQ(b[0].hi, 1700);
}

TEST(Ft8Sections, SubBandsTileTheBandForEveryCount) {
  for (int n = 2; n <= kMaxSections; ++n) {
    const auto b = ft8_subbands(200, 4000, n);
    ASSERT_EQ(static_cast<int>(b.size()), n);
    EXPECT_EQ(b.front().lo, 200);
    EXPECT_EQ(b.back().hi, 4000);
    for (int k = 1; k < n; ++k) EXPECT_EQ(b[k].lo, b[k - 1].hi + 1) << n << " " << k;
  }
}

TEST(Ft8Sections, OrderOffersTheMiddleFirst) {
  EXPECT_EQ(ft8_section_order(1), (std::vector<int>{1}));
  EXPECT_EQ(ft8_section_order(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(ft8_section_order(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ft8_section_order(4), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_EQ(ft8_section_order(5), (std::vector<int>{3, 2, 4, 1, 5}));
  EXPECT_EQ(ft8_section_order(7), (std::vector<int>{4, 3, 5, 2, 6, 1, 7}));
  EXPECT_EQ(ft8_section_order(8), (std::vector<int>{4, 5, 3, 6, 2, 7, 1, 8}));
  EXPECT_EQ(ft8_section_order(13), (std::vector<int>{6, 7, 5, 8, 4, 9, 3, 10, 2, 11, 1, 12, 13}));
  for (int n = 1; n <= kMaxSections; ++n) {
    auto o = ft8_section_order(n);
    std::sort(o.begin(), o.end());
    for (int k = 1; k <= n; ++k) EXPECT_EQ(o[static_cast<std::size_t>(k - 1)], k) << n;
  }
}

class Ft8History : public ::testing::Test {
 protected:
  // The shared state is large: one per fixture, on the heap.
  std::unique_ptr<ft8_mod1_t> s = std::make_unique<ft8_mod1_t>();
  void decode_into(farray<ft8::period_msg, 1, ft8::kNmsgHistory>& t, int i, const char* msg) {
    t(i).flag = 1;
    t(i).msg = msg;
  }
};

TEST_F(Ft8History, RotationKeepsPreviousPeriodOfSameParity) {
  bool firstsd = true;
  decode_into(s->even, 1, "STALE");
  ft8_rotate_periods(*s, 0, firstsd);  // 12:00:00
  EXPECT_FALSE(firstsd);
  EXPECT_EQ(s->evencopy(1).flag, 0);   // the stale record was cleared first
  decode_into(s->even, 1, "CQ K1ABC FN42");
  ft8_rotate_periods(*s, 15, firstsd);  // 12:00:15
  decode_into(s->odd, 1, "CQ W9XYZ EN37");
  ft8_rotate_periods(*s, 30, firstsd);  // 12:00:30
  EXPECT_EQ(s->evencopy(1).flag, 1);
  EXPECT_EQ(s->evencopy(1).msg, "CQ K1ABC FN42");
  EXPECT_EQ(s->even(1).flag, 0);
  EXPECT_EQ(s->odd(1).flag, 1);  // odd history waits for second 45

  ft8_rotate_periods(*s, 7, firstsd);  // off the quarter minute: everything goes
  EXPECT_EQ(s->even(1).flag, 0);
  EXPECT_EQ(s->odd(1).flag, 0);
  EXPECT_EQ(s->evencopy(1).flag, 0);
  EXPECT_EQ(s->oddcopy(1).flag, 0);
}

TEST_F(Ft8History, IncallMergeTakesOnlyEachSlice) {
  for (int i = 1; i <= 30; ++i) s->incall(i).msg.blank();
  // Section 1 (slice 1..29) reports 2; section 24 (slice 171..174) claims 6.
  s->nincallthr.fill(0);
  s->nincallthr(1) = 2;
  s->msgincall(1) = "A1";
  s->msgincall(2) = "A2";
  s->xdtincall(2) = 0.2f;
  s->nincallthr(24) = 6;
  for (int i = 171; i <= 174; ++i) s->msgincall(i) = "Z" + std::to_string(i);
  s->msgincall(170) = "NOT MINE";
  ft8_merge_incall(*s, 24);
  EXPECT_EQ(s->incall(1).msg, "Z174");
  EXPECT_EQ(s->incall(4).msg, "Z171");
  EXPECT_EQ(s->incall(5).msg, "A2");
  EXPECT_FLOAT_EQ(s->incall(5).dt, 0.2f);
  EXPECT_EQ(s->incall(6).msg, "A1");
  EXPECT_TRUE(s->incall(7).msg.is_blank());
}

TEST(AverageOffset, MiddleValueRule) {
  EXPECT_FLOAT_EQ(med3(0.1f, 0.3f, 0.2f), 0.2f);
  EXPECT_FLOAT_EQ(med3(0.1f, 0.2f, 0.2f), 0.1f);  // second and third equal
  EXPECT_FLOAT_EQ(med3(0.2f, 0.2f, 0.1f), 0.2f);
  EXPECT_FLOAT_EQ(med3(0.5f, 0.5f, 0.5f), 0.5f);
}

TEST(AverageOffset, Ft4Rule) {
  EXPECT_FLOAT_EQ(avexdt_ft4(0.1f, 2, 0.6f), 0.15f);
  EXPECT_FLOAT_EQ(avexdt_ft4(0.1f, 1, 0.6f), 0.1f);
  EXPECT_FLOAT_EQ(avexdt_ft4(0.0f, 6, 1.2f), 0.1f);
}

TEST(AverageOffset, WeightsForThreeToFiveDecodes) {
  // Distinct offsets, so that the last two middle values must repeat the
  // one before them.  a = 0.2 throughout.
  struct c {
    std::vector<float> x;
    float ft8, ft4;  // new average by each rule (FT4 takes the plain sum)
  };
  const std::vector<c> cases = {
      // m = 0.3, 0.3, 0.3: s = 0.9
      {{0.1f, 0.5f, 0.3f}, (0.2f * 1.35f + 0.9f * 0.65f / 3) * 0.5f,
       (0.2f * 1.35f + 0.9f * 0.65f / 3) * 0.5f},
      // m = 0.3, 0.5, 0.5, 0.5: s = 1.8; plain sum 1.8
      {{0.1f, 0.5f, 0.3f, 0.9f}, 0.29375f, 0.29375f},
      // m = 0.3, 0.5, 0.3, 0.3, 0.3: s = 1.7; plain sum 1.4
      {{0.1f, 0.5f, 0.3f, 0.9f, -0.4f}, 0.263f, (0.22f + 1.4f * 0.9f / 5) * 0.5f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.x.size());
    avexdt_ft8_state st;
    float a = 0.2f;
    update_avexdt_ft8(a, st, k.x.data(), static_cast<int>(k.x.size()), false, 0.0f, 0, 0);
    EXPECT_NEAR(a, k.ft8, 1e-6f);
    float sum = 0.0f;
    for (float v : k.x) sum += v;
    EXPECT_NEAR(avexdt_ft4(0.2f, static_cast<int>(k.x.size()), sum), k.ft4, 1e-6f);
  }
}

TEST(AverageOffset, ForcedOffsetWithDecodesBlendsAndIgnoresClockJumps) {
  avexdt_ft8_state st;
  st.nintcount = 1;
  float a = 0.4f;
  const float one[] = {0.8f};
  update_avexdt_ft8(a, st, one, 1, true, -3.0f, 500, 9);
  EXPECT_FLOAT_EQ(a, (0.4f * 1.75f + 0.8f * 0.25f) * 0.5f);
  EXPECT_EQ(st.nintcount, 3);
  EXPECT_EQ(st.ntoffsetold, 9);
}

TEST(AverageOffset, Ft8Rule) {
  avexdt_ft8_state st;
  float a = 0.0f;
  const float three[] = {0.1f, 0.3f, 0.2f};
  EXPECT_EQ(update_avexdt_ft8(a, st, three, 3, false, 0.0f, 0, 0), 3);
  EXPECT_FLOAT_EQ(a, 0.065f);

  // A reset (countdown 2) followed by twelve decodes: the plain mean.
  st.nintcount = 2;
  a = 0.0f;
  float twelve[12];
  for (int i = 0; i < 12; ++i) twelve[i] = 0.1f;
  update_avexdt_ft8(a, st, twelve, 12, false, 0.0f, 0, 0);
  EXPECT_EQ(st.nintcount, 1);
  EXPECT_NEAR(a, 0.1f, 1e-6);
  // The same with a clock jump: countdown restarts, the blend halves.
  st.nintcount = 2;
  a = 0.0f;
  update_avexdt_ft8(a, st, twelve, 12, false, 0.0f, 250, 7);
  EXPECT_EQ(st.nintcount, 2);
  EXPECT_EQ(st.ntoffsetold, 7);
  EXPECT_NEAR(a, 0.05f, 1e-6);

  // Forced offset without decodes takes the forced value.
  a = 0.3f;
  EXPECT_EQ(update_avexdt_ft8(a, st, twelve, 0, true, -6.43f, 0, 0), 0);
  EXPECT_FLOAT_EQ(a, -6.43f);
  EXPECT_EQ(st.nintcount, 3);

  // One and two decodes.
  a = 0.4f;
  const float one[] = {0.8f};
  update_avexdt_ft8(a, st, one, 1, false, 0.0f, 0, 0);
  EXPECT_FLOAT_EQ(a, (0.4f * 1.75f + 0.8f * 0.25f) * 0.5f);
}

}  // namespace
}  // namespace zv
