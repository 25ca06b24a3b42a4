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

// The tone contrast a JT65 free text needs: 1.55.
TEST(Filtersfree, ToneContrastThreshold) {
  const struct { float decoded; bool bad; } cases[] = {{1.52f, true}, {1.58f, false}};
  for (const auto& c : cases) {
    fill_store(c.decoded, 1.0f);
    float sigsum = 0.0f, corratio = 0.0f;
    datacor(sigsum, corratio);
    ASSERT_NEAR(corratio, c.decoded, 1e-4f);
    EXPECT_EQ(implausible("ABC -05", free_text_signal::jt65_candidate), c.bad) << c.decoded;
  }
}

// Each text is judged three ways: by its words alone (FT8/FT4), and for a
// JT65 candidate with flat symbol spectra (corratio 1, below 1.55) and with
// strong decoded tones (corratio 10).  A text accepted by a pattern passes
// all three; a text that gets past every word rule fails only on the flat
// spectra; a text a word rule rejects fails all three.  The texts are
// chosen so that one rule alone decides each.
TEST(Filtersfree, RuleEdges) {
  enum verdict { passes, fails_on_flat_spectra, fails };
  struct text_case {
    const char* text;
    verdict v;
  };
  const text_case cases[] = {
      // Reports from position 5: blank, sign, digit 0..2.
      {"ABCD -05", passes},
      {"ABCD -25", passes},
      {"ABCD +15", passes},
      {"ABCD -35", fails_on_flat_spectra},  // digit 3: no report
      {"ABCD +35", fails_on_flat_spectra},
      {"ABCD -95", fails_on_flat_spectra},
      {"ABCDE-15 X", fails_on_flat_spectra},  // no blank before the sign
      {"ABC -05", fails_on_flat_spectra},     // position 4
      // Blank, "R", sign, digit 0..2; otherwise a blank and a letter before
      // a sign reject the text.
      {"ABCD R-05", passes},
      {"ABCD R+25", passes},
      {"ABCD R-35", fails},
      {"ABCD R+35", fails},
      {"ABC R-05", fails},  // position 4
      // A leading digit 1..9 only before "EL"; a leading 0 only before ".".
      {"1AB CDE", fails},
      {"9AB CDE", fails},
      {"1EL CDE", fails_on_flat_spectra},
      {"9EL CDE", fails_on_flat_spectra},
      {"1EX CDE", fails},
      {"1XL CDE", fails},
      {"0.5 CDE", fails_on_flat_spectra},
      {"0AB CDE", fails},
      // A closing 73 at positions 11..12 or 12..13 passes before the
      // leading slash is looked at; elsewhere it does not.
      {"/ABC DEFG 73", passes},
      {"/ABC DEFGH 73", passes},
      {"/ABC 73 DEFG", fails},
      // One of each kind of punctuation is allowed, two are not ("?" counts
      // as sign and as slash).
      {"AB. CDE", fails_on_flat_spectra},
      {"AB. CD. EF", fails},
      {"AB- CDE", fails_on_flat_spectra},
      {"AB- CD- EF", fails},
      {"AB/C DEF", fails_on_flat_spectra},
      {"AB/C DE/F", fails},
      {"AB? CDE", fails_on_flat_spectra},
      {"AB? CD-E", fails},
      {"AB? CD/E", fails},
      // A plus after a character only before a digit 1..8.
      {"AB+1 CD", fails_on_flat_spectra},
      {"AB+8 CD", fails_on_flat_spectra},
      {"AB+0 CD", fails},
      {"AB+9 CD", fails},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(implausible(c.text, free_text_signal::none), c.v == fails);
    fill_store(10.0f, 1.0f);
    EXPECT_EQ(implausible(c.text, free_text_signal::jt65_candidate), c.v == fails);
    fill_store(1.0f, 1.0f);
    EXPECT_EQ(implausible(c.text, free_text_signal::jt65_candidate), c.v != passes);
  }
}

}  // namespace
}  // namespace zv
