// The Costas check's table by DT range: the rows for 6 to 13 sync symbols
// above their noise, on the arrays that lie inside the period, with early
// and late signals told apart by the arrays that carry them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "ft8/ft8b_detail.h"

namespace zv {
namespace {

// Per Costas array, the expected tone's strength at its 7 symbols; every
// other value is 1, so a strength v > 1 is a hard hit with ratio v, and a
// miss (0.5) counts nowhere.  The quality count q is then the number of
// positions whose strengths over the judged arrays add up to more than 3
// (three arrays) or 2 (two arrays).
using array7 = std::array<float, 7>;

constexpr float kMiss = 0.5f;

array7 hits(int n, float v, float rest = kMiss) {
  array7 a;
  a.fill(rest);
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = v;
  return a;
}

// Hits of strength 1.4 where `pattern` has an 'x', 0.1 elsewhere: two
// hits at one position stay below the three-array noise (2.9 < 3), three
// rise above it, so q counts the positions hit in all three arrays.
array7 faint(const char* pattern) {
  array7 a;
  for (std::size_t i = 0; i < 7; ++i) a[i] = pattern[i] == 'x' ? 1.4f : 0.1f;
  return a;
}

const array7 kNone = hits(0, 0.0f);
// An array outside the judged ones: seven strong hits that only add to
// the hard-hit count.
const array7 kOutside = hits(7, 20.0f);

ft8_spectra costas(const array7& a1, const array7& a2, const array7& a3) {
  ft8_spectra s8;
  s8.fill(1.0f);
  const array7* arr[3] = {&a1, &a2, &a3};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 7; ++i) s8(ft8::icos7[i], 1 + 36 * a + i) = (*arr[a])[static_cast<std::size_t>(i)];
  return s8;
}

struct Case {
  const char* what;
  float D;  // displayed DT [s]
  array7 a1, a2, a3;
  bool accepted;
};

template <std::size_t N>
void run(const Case (&cases)[N]) {
  for (const Case& k : cases) {
    bool weak = false, rescue = false;
    // Far from the QSO frequency, so that the table decides.
    EXPECT_EQ(ft8::costas_check(costas(k.a1, k.a2, k.a3), k.D, 100.0f, false, false, weak, rescue),
              k.accepted)
        << k.what << " (D " << k.D << ")";
  }
}

TEST(CostasRows, ThreeArraysInside) {
  const Case cases[] = {
      {"c 7: too few", 0.0f, hits(7, 20.0f), kNone, kNone, false},
      {"c 8, mean 5 < 5.5", 0.0f, hits(7, 5.0f), hits(1, 5.0f), kNone, false},
      {"c 8, mean 6: q 7 accepts", 0.0f, hits(7, 6.0f), hits(1, 6.0f), kNone, true},
      {"c 9, mean 5", 0.0f, hits(7, 5.0f), hits(2, 5.0f), kNone, false},
      {"c 9, mean 6", 0.0f, hits(7, 6.0f), hits(2, 6.0f), kNone, true},
      {"c 10, mean 3.5 < 3.63", 0.0f, hits(7, 3.5f), hits(3, 3.5f), kNone, false},
      {"c 10, mean 3.8", 0.0f, hits(7, 3.8f), hits(3, 3.8f), kNone, true},
      // c 11, mean below 5.37: rejected only when arrays 1 and 3 are both
      // weak; otherwise accepted at once.
      {"c 11, arrays 1 and 3 weak", 0.0f, hits(4, 4.0f), hits(7, 5.0f), kNone, false},
      // The faint ones have q 0, which the q rules would reject: the row
      // itself accepts them.
      {"c 11, array 1 has 5 (q 0)", 0.0f, faint("xxxxx.."), faint("xxxxxx."), faint("......."), true},
      {"c 12, arrays 1 and 3 below 4", 0.0f, hits(4, 3.5f), hits(7, 4.5f), hits(1, 3.5f), false},
      {"c 12, array 1 has 5 (q 0)", 0.0f, faint("xxxxx.."), faint("xxxxxxx"), faint("......."), true},
      {"c 13, all weak", 0.0f, hits(4, 4.0f), hits(5, 4.0f), hits(4, 4.0f), false},
      {"c 13, array 3 has 5 (q 0)", 0.0f, faint("xxxx..."), faint("xx..xx."), faint("..xxxxx"), true},
      // From 14 on only the q rules decide: two positions above the noise
      // and no array of six strong hits.
      {"c 14, q 2", 0.0f, faint("xxxxxx."), faint("xxxx..."), faint("xx..xx."), false},
  };
  run(cases);
}

TEST(CostasRows, LateSignalOnArraysOneAndTwo) {
  const float D = 2.5f;
  const Case cases[] = {
      {"c 5", D, hits(5, 20.0f), kNone, kOutside, false},
      {"c 6, q 6", D, hits(6, 3.0f), kNone, kOutside, true},
      {"c 6, q 5, array 1 mean 6: q rules reject", D, hits(5, 6.0f), hits(1, 6.0f), kOutside, false},
      {"c 6, q 5, array 1 mean 11: q rules accept", D, hits(5, 11.0f), hits(1, 11.0f), kOutside, true},
      {"c 6, q 5, array 1 mean 11, array 2 sum 3: q rules accept", D, hits(5, 11.0f), hits(1, 3.0f), kOutside, true},
      {"c 7, array 1 mean 3, array 2 sum 4.5", D, hits(4, 3.0f), hits(3, 1.5f), kOutside, false},
      // Seven faint hits on array 1 (q 4): both arrays below 5.5 reject
      // before the count of seven could accept.
      {"c 7, array 1 mean 2.3, array 2 empty", D, array7{3, 3, 3, 3, 1.4f, 1.4f, 1.4f}, kNone, kOutside, false},
      {"c 7, array 1 mean 3, array 2 sum 12", D, hits(4, 3.0f), hits(3, 4.0f), kOutside, true},
      {"c 8, both weak", D, hits(4, 3.0f), hits(4, 1.5f), kOutside, false},
      {"c 8, array 2 sum 8", D, hits(4, 3.0f), hits(4, 2.0f), kOutside, true},
      {"c 9, both weak", D, hits(5, 3.0f), hits(4, 1.6f), kOutside, false},
      {"c 9, array 1 mean 6.6", D, hits(5, 6.6f), hits(4, 1.6f), kOutside, true},
  };
  run(cases);
}

TEST(CostasRows, EarlySignalOnArraysTwoAndThree) {
  const float D = -1.0f;
  const Case cases[] = {
      {"c 5", D, kOutside, kNone, hits(5, 20.0f), false},
      {"c 6, q 6", D, kOutside, kNone, hits(6, 3.0f), true},
      {"c 6, q 5, array 2 sum 6: q rules reject", D, kOutside, hits(1, 6.0f), hits(5, 6.0f), false},
      {"c 6, q 5, array 3 mean 11: q rules accept", D, kOutside, hits(1, 6.0f), hits(5, 11.0f), true},
      {"c 6, q 5, array 2 sum 11, array 3 mean 2: q rules accept", D, kOutside, hits(1, 11.0f), hits(5, 2.0f), true},
      {"c 7, array 2 sum 4.5, array 3 mean 3", D, kOutside, hits(3, 1.5f), hits(4, 3.0f), false},
      {"c 7, array 2 empty, array 3 mean 2.3", D, kOutside, kNone, array7{3, 3, 3, 3, 1.4f, 1.4f, 1.4f}, false},
      {"c 7, array 2 sum 4.5, array 3 mean 11", D, kOutside, hits(3, 1.5f), hits(4, 11.0f), true},
      {"c 8, both weak", D, kOutside, hits(4, 1.5f), hits(4, 3.0f), false},
      {"c 8, array 3 mean 6.7", D, kOutside, hits(4, 1.5f), hits(4, 6.7f), true},
      {"c 9, both weak", D, kOutside, hits(4, 1.6f), hits(5, 3.0f), false},
      {"c 9, array 3 mean 6.6", D, kOutside, hits(4, 1.6f), hits(5, 6.6f), true},
  };
  run(cases);
}

// The same spectra judged at three DTs: a signal whose first array is
// missing passes when it is early (array 1 lies before the period) and
// fails when it is late (array 3 lies after it), and the other way round.
TEST(CostasRows, EarlyAndLateAreToldApartByTheirArrays) {
  const ft8_spectra no_first = costas(kNone, hits(3, 20.0f), hits(7, 20.0f));
  const ft8_spectra no_last = costas(hits(7, 20.0f), hits(3, 20.0f), kNone);
  bool weak = false, rescue = false;
  auto ok = [&](const ft8_spectra& s8, float D) {
    return ft8::costas_check(s8, D, 100.0f, false, false, weak, rescue);
  };
  EXPECT_TRUE(ok(no_first, -1.0f));
  EXPECT_FALSE(ok(no_first, 2.5f));
  EXPECT_TRUE(ok(no_last, 2.5f));
  EXPECT_FALSE(ok(no_last, -1.0f));
  // Inside the period all three count: both pass.
  EXPECT_TRUE(ok(no_first, 0.0f));
  EXPECT_TRUE(ok(no_last, 0.0f));
  // The range limits themselves belong to the three-array row.
  EXPECT_FALSE(ok(costas(kNone, hits(3, 20.0f), hits(4, 20.0f)), -0.5f));
  EXPECT_TRUE(ok(costas(kNone, hits(3, 20.0f), hits(4, 20.0f)), -0.51f));
  EXPECT_FALSE(ok(costas(hits(4, 20.0f), hits(3, 20.0f), kNone), 2.13f));
  EXPECT_TRUE(ok(costas(hits(4, 20.0f), hits(3, 20.0f), kNone), 2.14f));
}

}  // namespace
}  // namespace zv
