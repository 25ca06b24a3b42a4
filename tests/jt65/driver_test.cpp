// The JT65 driver's own rules: the set-up and skips of the passes, the
// duplicate rules, the receive windows, and a decode-again request that
// reports again without adding to the history.
#include <gtest/gtest.h>

#include "jt65/driver_rules.h"
#include "jt65_test_util.h"
#include "state/jt65_mod8.h"

namespace zv::jt65test {
namespace {

using jt65::dec_record;
using jt65::pass_plan;

// Each row is one call of plan_pass, which returns the set-up of a pass and also updates the hint
// switch through its last argument. The rows sit in pairs on either side of a limit, so moving a
// limit by one breaks a row.
TEST(Jt65Driver, PassSetUpAndSkips) {
  const struct {
    const char* what;
    // Passes 2 and 3 run at 17 or fewer candidates and are skipped at 18, unless lkeephint lets
    // pass 2 run with hints off. Passes 1, 8 and 9 have rows with 30 that still run.
    int ipass, ncandth25;
    bool lhint, lkeephint;
    // This matters to passes 4 to 6: at 3 Hz they are skipped, at 4 Hz they run.
    int nfqso;
    bool hint_before;
    float thresh0;
    int nfdistort;
    bool skip, hint_after;
  } cases[] = {
      {"first pass, magnitude spectra", 1, 30, true, false, 1500, true, 2.3f, 2, false, true},
      {"pass 2, 17 strong candidates", 2, 17, true, false, 1500, true, 1.5f, 1, false, true},
      {"pass 2, busy band: skipped, hints off", 2, 18, true, false, 1500, true, 1.5f, 1, true, false},
      {"pass 2, busy band, hints kept: runs without hints", 2, 18, true, true, 1500, true, 1.5f, 1, false, false},
      {"pass 3 turns hints back on", 3, 0, true, false, 1500, false, 1.5f, 3, false, true},
      {"pass 3 without hints asked", 3, 0, false, false, 1500, false, 1.5f, 3, false, false},
      {"pass 3, busy band: skipped", 3, 18, true, false, 1500, false, 1.5f, 3, true, false},
      {"pass 4 at the receive frequency, no hints", 4, 0, true, false, 4, true, 1.2f, 1, false, false},
      {"pass 4, receive frequency at 3 Hz: skipped", 4, 0, true, false, 3, true, 1.2f, 1, true, true},
      {"pass 5, receive frequency at 3 Hz: skipped", 5, 0, true, false, 3, true, 1.2f, 3, true, true},
      {"pass 6, receive frequency at 3 Hz: skipped", 6, 0, true, false, 3, true, 1.2f, 2, true, true},
      {"pass 6 runs at 4 Hz", 6, 0, true, false, 4, false, 1.2f, 2, false, false},
      {"pass 7 turns hints back on", 7, 0, true, false, 1500, false, 1.5f, 1, false, true},
      {"pass 8", 8, 30, true, false, 1500, true, 1.5f, 3, false, true},
      {"pass 9", 9, 30, false, false, 1500, false, 1.3f, 2, false, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, since plan_pass changes it in place and one row's result must not
    // leak into the next.
    bool hint_on = c.hint_before;
    const pass_plan p =
        jt65::plan_pass(c.ipass, c.ncandth25, c.lhint, c.lkeephint, c.nfqso, pass_plan{}, hint_on);
    EXPECT_EQ(p.thresh0, c.thresh0) << c.what;
    EXPECT_EQ(p.nfdistort, c.nfdistort) << c.what;
    EXPECT_EQ(p.skip, c.skip) << c.what;
    // Checked for skipped passes too, because the switch outlives the pass. Pass 2 skipped at 18
    // candidates leaves it off, while pass 4 skipped at 3 Hz leaves it on, though running at 4 Hz
    // would turn it off.
    EXPECT_EQ(hint_on, c.hint_after) << c.what;
  }
  // Beyond pass 9 the last pass's set-up holds.
  bool hint_on = true;
  const pass_plan p9 = jt65::plan_pass(9, 0, true, false, 1500, pass_plan{}, hint_on);
  // The earlier plan goes in as the sixth argument, and a pass without a set-up of its own hands
  // its values on: 1.3 and variant 2 from pass 9.
  const pass_plan p10 = jt65::plan_pass(10, 0, true, false, 1500, p9, hint_on);
  EXPECT_EQ(p10.thresh0, 1.3f);
  EXPECT_EQ(p10.nfdistort, 2);
  EXPECT_FALSE(p10.skip);
}

TEST(Jt65Driver, RepeatsOfAnEarlierDecodeInTheInterval) {
  // Filled from index 1. The last argument of repeats_a_decode says how many records count.
  farray<dec_record, 1, 200> dec;
  dec(1) = dec_record{1000.0f, "AA1AAA ZZ1ZZZ R-15", ' ', false};
  // The first ten characters are "K1ABC W9XY", so "K1ABC W9XYZ -12" matches and "K1ABC W8XYZ -12"
  // differs at the eighth. The distance limit includes its edge: 1490 Hz is 10 Hz off and a
  // repeat, 1510.5 Hz is not. An identical text repeats at any distance tried here, even 1000 Hz.
  dec(2) = dec_record{1500.0f, "K1ABC W9XYZ EN37", ' ', false};
  // The true flag marks free text, whose words are not taken as calls; hence the hinted CQ of
  // YY1YYY is no repeat, while that of ZZ1ZZZ from the first record is, 400 Hz away.
  dec(3) = dec_record{2000.0f, "TNX YY1YYY 73 GL", ' ', true};
  const struct {
    const char* what;
    const char* decoded;
    bool hinted;
    float freq;
    bool dupe;
  } cases[] = {
      {"the same text", "K1ABC W9XYZ EN37", false, 2500.0f, true},
      {"hinted CQ of a station already decoded", "CQ ZZ1ZZZ EN37", true, 600.0f, true},
      {"plain CQ of a station already decoded", "CQ ZZ1ZZZ EN37", false, 600.0f, false},
      {"hinted CQ of a station heard only in free text", "CQ YY1YYY EN37", true, 600.0f, false},
      {"hinted, same first ten characters, 5 Hz away", "K1ABC W9XYZ -12", true, 1505.0f, true},
      {"hinted, same first ten characters, 10 Hz away", "K1ABC W9XYZ -12", true, 1490.0f, true},
      {"hinted, same first ten characters, 10.5 Hz away", "K1ABC W9XYZ -12", true, 1510.5f, false},
      {"plain, same first ten characters, 5 Hz away", "K1ABC W9XYZ -12", false, 1505.0f, false},
      {"hinted, another message 5 Hz away", "K1ABC W8XYZ -12", true, 1505.0f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jt65::repeats_a_decode(c.decoded, c.hinted, c.freq, dec, 3), c.dupe) << c.what;
  // The matching record is still in the array, so this shows that the count, not the contents,
  // bounds the search.
  EXPECT_FALSE(jt65::repeats_a_decode("K1ABC W9XYZ EN37", false, 1500.0f, dec, 0))
      << "nothing decoded yet";
}

// Both windows include their edges, 50 Hz for the filter and 25 Hz for QSO-only. With both set the
// narrower one decides: 1530 Hz passes the filter but is dropped.
TEST(Jt65Driver, ReceiveWindowsAroundTheQsoFrequency) {
  const struct {
    int nfreq;
    bool lfilter, lqsoonly, dropped;
  } cases[] = {
      {1550, true, false, false}, {1551, true, false, true},  {1450, true, false, false},
      {1449, true, false, true},  {1525, false, true, false}, {1526, false, true, true},
      {1475, false, true, false}, {1474, false, true, true},  {1530, true, true, true},
      {3000, false, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jt65::outside_rx_window(c.nfreq, 1500, c.lfilter, c.lqsoonly), c.dropped)
        << c.nfreq << " filter " << c.lfilter << " qso-only " << c.lqsoonly;
}

// A doubtful decode ('?') is shown but neither subtracted nor remembered:
// its tones may not be there, and a false call in the history would steer
// later hints.
TEST(Jt65Driver, DoubtfulDecodesAreNeitherSubtractedNorRemembered) {
  // A repeat loses its subtraction only when it is also hinted. A plain repeat is a real signal
  // that can hide a weaker one, so it is still taken out.
  const struct {
    char isfalse;
    bool hinted, repeat, subtracted;
  } subtract_cases[] = {
      {' ', false, false, true}, {' ', false, true, true},  {' ', true, false, true},
      {' ', true, true, false},  {'?', false, false, false}, {'?', true, false, false},
  };
  for (const auto& c : subtract_cases)
    EXPECT_EQ(jt65::subtracts_decode(c.isfalse, c.hinted, c.repeat), c.subtracted)
        << "mark '" << c.isfalse << "' hinted " << c.hinted << " repeat " << c.repeat;

  // Each of the last three rows changes one condition of the first, so every condition is shown to
  // block the record by itself.
  const struct {
    bool freemsg, new_interval;
    char isfalse;
    bool remembered;
  } history_cases[] = {
      {false, true, ' ', true},
      {false, true, '?', false},
      {true, true, ' ', false},
      {false, false, ' ', false},
  };
  for (const auto& c : history_cases)
    EXPECT_EQ(jt65::enters_history(c.freemsg, c.new_interval, c.isfalse), c.remembered)
        << "free " << c.freemsg << " new interval " << c.new_interval << " mark '" << c.isfalse
        << "'";
}

// Counts the used slots of all three history tables; a negative ninterval means the slot is
// unused.
int history_records() {
  int n = 0;
  for (const dynhint_rec_t& r : jt65_mod8.dynhint) n += r.ninterval >= 0 ? 1 : 0;
  for (const dynhintcq_rec_t& r : jt65_mod8.dynhintcq) n += r.ninterval >= 0 ? 1 : 0;
  for (const rxfreq_rec_t& r : jt65_mod8.rxfreq) n += r.ninterval >= 0 ? 1 : 0;
  return n;
}

// The front end's decode-again request repeats the interval: its decodes
// are reported again but are not added to the history a second time (the
// hint decoders would otherwise count one transmission twice).
TEST(Jt65Driver, DecodeAgainReportsAgainButAddsNoHistory) {
  // The history is global, so records left by earlier tests would otherwise be counted below.
  jt65_mod8 = jt65_mod8_t{};
  load_period({{1000.0f, 0.2f, -15.0f, "K1JRW G4XRT IO91"}}, 71);
  collecting_decoder d;
  settings s;
  s.nutc = 1317;
  const auto first = decode(d, s);
  ASSERT_EQ(first.size(), 1u);
  const int recorded = history_records();
  // Without at least one record, the later check for an unchanged count would pass with nothing
  // ever stored.
  EXPECT_GE(recorded, 1);

  // Decoding subtracts the signals it finds from the audio, so the same period is loaded again.
  // The decoder and settings stay as they were, with nutc still 1317.
  load_period({{1000.0f, 0.2f, -15.0f, "K1JRW G4XRT IO91"}}, 71);
  const auto again = decode(d, s);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].msg, first[0].msg);
  EXPECT_EQ(history_records(), recorded);

  // The next interval does add its decodes.
  load_period({{1000.0f, 0.2f, -15.0f, "K1JRW G4XRT IO91"}}, 72);
  s.nutc = 1318;
  ASSERT_EQ(decode(d, s).size(), 1u);
  // The count spans three tables, so the check asks for growth, not for a certain number of new
  // records.
  EXPECT_GT(history_records(), recorded);
}

}  // namespace
}  // namespace zv::jt65test
