// The decode history across intervals: message splitting into the tables,
// the receive-frequency tracking, ageing and the interval clock.
#include <gtest/gtest.h>

#include "jt65/history.h"
#include "state/jt65_mod8.h"

namespace zv::jt65 {
namespace {

class Jt65History : public ::testing::Test {
 protected:
  void SetUp() override {
    history_init(1000);
    jt65_mod8.ninterval = 100;
    jt65_mod8.freq = 1234.0f;
  }
  static int used(const auto& table) {
    int n = 0;
    for (const auto& r : table) n += r.ninterval >= 0;
    return n;
  }
};

TEST_F(Jt65History, SplitmsgClassifiesTwoCallMessages) {
  const struct {
    const char* text;
    int nlastrx;
    const char* grid2;
  } cases[] = {
      {"AA1AAA ZZ1ZZZ -15", 2, "HQ01"}, {"AA1AAA ZZ1ZZZ R-15", 3, "HQ01"},
      {"AA1AAA ZZ1ZZZ RR73", 4, "HQ01"}, {"AA1AAA ZZ1ZZZ 73", 4, "HQ01"},
      {"AA1AAA ZZ1ZZZ RRR", 4, "HQ01"},  {"AA1AAA ZZ1ZZZ EN37", 1, "EN37"},
  };
  for (const auto& c : cases) {
    history_init(1000);
    splitmsg(fstr<22>(c.text), fstr<12>("K9ABC"), 0.4f, false);
    const dynhint_rec_t& r = jt65_mod8.dynhint(1);
    EXPECT_EQ(r.ninterval, 100) << c.text;
    EXPECT_EQ(r.call1, "AA1AAA") << c.text;
    EXPECT_EQ(r.call2, "ZZ1ZZZ") << c.text;
    EXPECT_EQ(r.nlastrx, c.nlastrx) << c.text;
    EXPECT_EQ(r.grid2, c.grid2) << c.text;
    EXPECT_FLOAT_EQ(r.freq, 1234.0f);
    EXPECT_FLOAT_EQ(r.dt, 0.4f);
    EXPECT_EQ(used(jt65_mod8.rxfreq), 0);
  }
}

TEST_F(Jt65History, MessagesToMeOrOfOddShapeStoreNoHint) {
  splitmsg(fstr<22>("AA1AAA ZZ1ZZZ -15"), fstr<12>("AA1AAA"), 0.0f, false);
  splitmsg(fstr<22>("AB ZZ1ZZZ -15"), fstr<12>("K9ABC"), 0.0f, true);
  splitmsg(fstr<22>("AAA ZZ ZZ1ZZZ"), fstr<12>("K9ABC"), 0.0f, true);
  EXPECT_EQ(used(jt65_mod8.dynhint), 0);
  EXPECT_EQ(used(jt65_mod8.rxfreq), 0);
  splitmsg(fstr<22>("AA1AAA ZZ1ZZZ -15"), fstr<12>("AA1AAA"), 0.0f, true);
  EXPECT_EQ(used(jt65_mod8.dynhint), 0);
  ASSERT_EQ(used(jt65_mod8.rxfreq), 1);
  EXPECT_EQ(jt65_mod8.rxfreq(1).callsign, "ZZ1ZZZ");
  EXPECT_EQ(jt65_mod8.rxfreq(1).direction, "00");
}

TEST_F(Jt65History, CqMessagesKeepDirectionCallAndGrid) {
  splitmsgcq(fstr<22>("CQ ZZ1ZZZ EN37"), 0.1f);
  splitmsgcq(fstr<22>("CQ DX ZZ1ZZZ EN37"), 0.2f);
  splitmsgcq(fstr<22>("CQ DX ZZ1ZZZZZ EN37"), 0.3f);  // call too long: not stored
  ASSERT_EQ(used(jt65_mod8.dynhintcq), 2);
  const auto& a = jt65_mod8.dynhintcq(1);
  const auto& b = jt65_mod8.dynhintcq(2);
  EXPECT_EQ(a.direction, "01");
  EXPECT_EQ(a.callsign, "ZZ1ZZZ");
  EXPECT_EQ(a.grid, "EN37");
  EXPECT_EQ(b.direction, "DX");
  EXPECT_EQ(b.callsign, "ZZ1ZZZ");
  EXPECT_EQ(b.grid, "EN37");
  // On the receive frequency the CQ's direction goes with the caller.
  splitmsg(fstr<22>("CQ DX ZZ1ZZZ EN37"), fstr<12>("K9ABC"), 0.2f, true);
  EXPECT_EQ(jt65_mod8.rxfreq(1).direction, "DX");
  EXPECT_EQ(jt65_mod8.rxfreq(1).callsign, "ZZ1ZZZ");
}

TEST_F(Jt65History, DuplicateRuleCallsAreTheSenders) {
  fstr<6> c = "AAAAAA";
  splitdupecq(fstr<22>("CQ ZZ1ZZZ EN37"), c);
  EXPECT_EQ(c, "ZZ1ZZZ");
  splitdupecq(fstr<22>("CQ DX W9XYZ EN37"), c);
  EXPECT_EQ(c, "W9XYZ");
  c = "BBBBBB";
  splitmsgdupe(fstr<22>("AA1AAA ZZ1ZZZ R-15"), c);
  EXPECT_EQ(c, "ZZ1ZZZ");
  splitmsgdupe(fstr<22>("CQ K1ABC FN42"), c);
  EXPECT_EQ(c, "ZZ1ZZZ");  // CQ texts leave it alone
}

TEST_F(Jt65History, ReceiveFrequencyChangeIsTrackedInsideTheRange) {
  auto& c = jt65_mod8.rxfchg;
  jt65_mod8.ninterval = 101;
  history_rx_update(1500, 2000);
  EXPECT_EQ(c.changed, 1);
  EXPECT_EQ(c.rxfreq, 1500);
  EXPECT_EQ(c.ninterval, 101);
  jt65_mod8.ninterval = 108;  // more than six intervals on: no longer recent
  history_rx_update(1500, 2000);
  EXPECT_EQ(c.changed, 0);

  history_init(1000);
  jt65_mod8.ninterval = 101;
  history_rx_update(1500, 1400);  // outside the decode range
  EXPECT_EQ(c.changed, 0);
  EXPECT_EQ(c.rxfreq, 1500);
}

TEST_F(Jt65History, PruningAndAgeing) {
  jt65_mod8.freq = 1000.0f;
  splitmsg(fstr<22>("AA1AAA ZZ1ZZZ -15"), fstr<12>("K9ABC"), 0.0f, true);
  history_prune(1004);
  EXPECT_EQ(used(jt65_mod8.rxfreq), 1);
  history_prune(1005);  // 5 Hz away: forgotten
  EXPECT_EQ(used(jt65_mod8.rxfreq), 0);

  history_init(1000);
  jt65_mod8.ninterval = 100;
  splitmsg(fstr<22>("AA1AAA ZZ1ZZZ -15"), fstr<12>("K9ABC"), 0.0f, true);
  splitmsgcq(fstr<22>("CQ ZZ1ZZZ EN37"), 0.0f);
  jt65_mod8.ninterval = 102;
  history_age();
  EXPECT_EQ(used(jt65_mod8.dynhint), 1);
  EXPECT_EQ(used(jt65_mod8.dynhintcq), 1);
  jt65_mod8.ninterval = 103;
  history_age();
  EXPECT_EQ(used(jt65_mod8.dynhint), 0);
  EXPECT_EQ(used(jt65_mod8.dynhintcq), 0);
  EXPECT_EQ(used(jt65_mod8.rxfreq), 1);
  jt65_mod8.ninterval = 99;  // a record from the future is dropped too
  history_age();
  EXPECT_EQ(used(jt65_mod8.rxfreq), 0);
}

TEST(Jt65IntervalClock, CountsEveryMidnight) {
  interval_clock c;
  int prev = -1;
  // Calls at 23:58 and 00:03 on each of 20 days: the interval number keeps
  // growing by 5 minutes over each midnight and never falls back.
  for (int day = 0; day < 20; ++day) {
    for (int nutc : {2358, 3}) {
      const int n = c.next(nutc);
      if (prev >= 0) {
        EXPECT_GT(n, prev) << "day " << day << " utc " << nutc;
      }
      prev = n;
      c.nint_prev = n;
    }
  }
  EXPECT_EQ(prev, 20 * 1440 + 3);
  // The same interval decoded again keeps its number.
  EXPECT_EQ(c.next(3), prev);
  // A gap that skips the small hours is no midnight seen.
  interval_clock g;
  g.nint_prev = g.next(2200);
  EXPECT_EQ(g.next(1000), 600);
}

}  // namespace
}  // namespace zv::jt65
