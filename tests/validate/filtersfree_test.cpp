// Free-text filter and tone contrast: the words decide for every caller,
// the JT65 candidate's tone contrast only where one stands behind the text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "validate/jt65_filters.h"
#include "state/jt65_mod2.h"

namespace zv {
namespace {

bool implausible(const char* text, free_text_signal signal) {
  bool lbad = false;
  filtersfree(text, lbad, signal);
  return lbad;
}

TEST(Filtersfree, WordsDecide) {
  struct text_case {
    const char* text;
    bool bad;
  };
  const text_case cases[] = {
      {"TNX FOR QSO", false},    // common QSO words pass at once
      {"73 ES GL", false},
      {"PSE QSY 14076", false},
      {"NEW ANT ...73", false},  // closing 73 at the end of the field
      {"WWW.XYZ.COM", false},    // web address of a call-book site
      {"ABCD -05", false},       // report from position 5 on
      {"5EL YAGI", false},       // leading digit only before EL
      {"HELLO WORLD", false},
      {"ABC -05", false},        // report too early, but nothing odd either
      {"/ANYTHING", true},
      {"ABCDEFGHIJKLM", true},   // one long word
      {"A BCD EF", true},        // one-character first word
      {"50W DIPOLE", true},
      {"A.B.C DE", true},        // two dots
      {"ABC DE.F", true},        // letter, dot, letter
      {"ABC 12/34", true},       // digit, slash, digit
      {"-0ABC DE", true},
      {"HI ABC+ DE", true},      // a plus not followed by a digit 1..8
      {"ABCD EFGHI 12", true},   // two final digits other than 55, 73, 88
      {"ABCD EFGHI 88", false},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(implausible(c.text, free_text_signal::none), c.bad);
  }
}

void fill_store(float decoded_power, float other_power) {
  for (int j = 1; j <= 63; ++j) {
    jt65_mod2.correct(j) = j == 1 ? 0 : (j == 9 ? 63 : (7 * j) % 64);
    for (int t = 1; t <= 64; ++t) jt65_mod2.s3(t, j) = other_power;
  }
  for (int j = 1; j <= 63; ++j) jt65_mod2.s3(jt65_mod2.correct(j) + 1, j) = decoded_power;
}

TEST(Datacor, ContrastOfTheDecodedTones) {
  float sigsum = 0.0f, corratio = 0.0f;
  fill_store(10.0f, 1.0f);
  datacor(sigsum, corratio);
  EXPECT_FLOAT_EQ(sigsum, 630.0f);
  EXPECT_FLOAT_EQ(corratio, 10.0f);
  fill_store(1.0f, 1.0f);
  datacor(sigsum, corratio);
  EXPECT_FLOAT_EQ(corratio, 1.0f);
  fill_store(0.0f, 0.0f);
  datacor(sigsum, corratio);
  EXPECT_TRUE(std::isnan(corratio));
}

// Only the JT65 path measures the signal: a flat spectrum rejects a text
// that its words let pass, and a text from FT8/FT4 is never judged by
// whatever another decoder left in the store.
TEST(Filtersfree, SignalBehindTheText) {
  fill_store(1.0f, 1.0f);  // corratio 1.0
  EXPECT_TRUE(implausible("ABC -05", free_text_signal::jt65_candidate));
  EXPECT_FALSE(implausible("ABC -05", free_text_signal::none));
  EXPECT_FALSE(implausible("ABCD -05", free_text_signal::jt65_candidate));  // passes before the measure
  fill_store(10.0f, 1.0f);
  EXPECT_FALSE(implausible("ABC -05", free_text_signal::jt65_candidate));
  fill_store(0.0f, 0.0f);  // no neighbour power: not a number, the test passes
  EXPECT_FALSE(implausible("ABC -05", free_text_signal::jt65_candidate));
}

}  // namespace
}  // namespace zv
