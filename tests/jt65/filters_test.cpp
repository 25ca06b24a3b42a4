// The plausibility rules for many-correction decodes, on the texts that
// show each rule, with and without a call list that knows the calls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ft8/callist.h"
#include "jt65/decode_filters.h"
#include "jt65/extract.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {
namespace {

// Loads a call list holding exactly these calls.
void use_call_list(std::initializer_list<const char*> calls) {
  // The process id keeps test processes that run at once apart.
  const auto path = std::filesystem::temp_directory_path() /
                    ("jt65_filters_calls_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream f(path);
    for (const char* c : calls) f << c << ",\n";
  }
  ft8::load_allcall7(path.string());
  std::filesystem::remove(path);
}

// Spectra in which the decoded tones stand well clear of their neighbours.
void clear_decoded_tones() {
  for (int j = 1; j <= 63; ++j) {
    jt65_mod2.correct(j) = (7 * j) % 64;
    for (int i = 1; i <= 64; ++i) jt65_mod2.s3(i, j) = 1.0f;
    jt65_mod2.s3(jt65_mod2.correct(j) + 1, j) = 10.0f;
  }
}

TEST(Jt65Filters, CompoundCallsInCqDeAndQrzTexts) {
  const struct {
    const char* text;
    bool bad;
  } cases[] = {
      {"CQ ABCD/W9XYZ FN42", false},   // 18 characters
      {"CQ ABCD/W9XYZZ FN42", true},   // 19 with an odd prefix
      {"CQ 3DA0/W9XYZZ FN42", false},
      {"DE ABCD/W9XYZZ FN42", true},
      {"QRZ ABCD/W9XYZ FN42", false},  // exactly 19 is let through
      {"QRZ ABCD/W9XYZZ FN42", true},
  };
  for (const auto& c : cases) {
    bool lbad = false;
    filterscq(fstr<22>(c.text), lbad);
    EXPECT_EQ(lbad, c.bad) << c.text;
  }
}

TEST(Jt65Filters, DeTextsJudgeTheCallAndGrid) {
  const struct {
    const char* text;
    bool bad;
  } cases[] = {
      {"DE QU1RK FN42", true},  // a call cannot begin with Q
      {"DE 0A1BC FN42", true},
      {"DE 22ABC FN42", true},
      {"DE W9XYZ RR73", true},  // RR is no inhabited field
      {"DE W9XYZ PO80", false},
      {"DE W9XYZ PO81", true},
      {"DE W9XYZ FN42", false},
      {"DE W9 FN42", true},
  };
  for (const auto& c : cases) {
    bool lbad = false;
    filtersde(fstr<22>(c.text), lbad);
    EXPECT_EQ(lbad, c.bad) << c.text;
  }
}

TEST(Jt65Filters, ChkfalseLooksUpTheLongerSideOfACompoundCall) {
  const struct {
    const char* text;
    bool with_list;   // W9XYZ known
    bool lfalse;
  } cases[] = {
      {"W9XYZ AA1AAA 73", false, false},  // " 73 " closes the exchange
      {"AB W9XYZ FN42", true, true},      // one- or two-letter first word
      {"W9XYZ AA1AAA FN42", true, false},
      {"W9XYZ AA1AAA FN42", false, true},
      {"PJ4/W9XYZ AA1AAA", true, false},  // looks up W9XYZ, not PJ4
      {"AA1AAA PJ4/W9XYZ", true, false},
      {"AA1AAA W9XYZ/P", true, false},
      {"K1ABC .W9XYZ FN42", true, true},
  };
  for (const auto& c : cases) {
    if (c.with_list)
      use_call_list({"W9XYZ"});
    else
      use_call_list({});
    bool lfalse = false;
    chkfalse(fstr<22>(c.text), fstr<12>(), lfalse);
    EXPECT_EQ(lfalse, c.lfalse) << c.text;
  }
}

TEST(Jt65Filters, StandardMessagesByShapePrefixPowerAndCallList) {
  clear_decoded_tones();
  const fstr<6> mycall = "AA1AAA";
  const struct {
    const char* text;
    float syncpwr;
    bool with_list;  // W9XYZ known
    bool bad;
  } cases[] = {
      {"AB W9XYZ FN42", 500.0f, true, true},
      {"ABC DEF FN42", 500.0f, true, true},
      {"AA1AAA ZZ1ZZZZZ FN42", 500.0f, false, false},  // to me: no further test
      {"K1ABC ZZ1ZZZZZ FN42", 500.0f, true, true},     // too long
      {"QA1ABC W9XYZ FN42", 500.0f, true, true},
      {"1C1ABC W9XYZ FN42", 500.0f, true, true},
      {"W9XYZ K1ABC RR73", 500.0f, false, true},       // RR asks the call list
      {"W9XYZ K1ABC RR73", 500.0f, true, false},
      {"3D2XX K1ABC FN42", 1.0f, false, false},        // listed prefix, no power test
      {"W9XYZ K1ABC FN42", 69.9f, false, true},        // weak sync asks the list
      {"W9XYZ K1ABC FN42", 69.9f, true, false},
      {"W9XYZ K1ABC FN42", 500.0f, false, false},
  };
  for (const auto& c : cases) {
    if (c.with_list)
      use_call_list({"W9XYZ"});
    else
      use_call_list({});
    bool lbad = false;
    filtersstd(fstr<22>(c.text), mycall, lbad, c.syncpwr);
    EXPECT_EQ(lbad, c.bad) << c.text << " syncpwr " << c.syncpwr;
  }
}

TEST(Jt65Filters, StandardMessageWithFlatTonesAsksTheCallList) {
  for (int j = 1; j <= 63; ++j)
    for (int i = 1; i <= 64; ++i) jt65_mod2.s3(i, j) = 1.0f;  // no tone stands out
  use_call_list({});
  bool lbad = false;
  filtersstd(fstr<22>("W9XYZ K1ABC FN42"), fstr<6>("AA1AAA"), lbad, 500.0f);
  EXPECT_TRUE(lbad);
}

TEST(Jt65Filters, SoftDecodeAcceptanceComparesIntegers) {
  const struct {
    int total, ratio_milli, nhard;
    bool ok;
  } cases[] = {
      {81, 870, 49, true}, {82, 0, 0, false}, {0, 880, 0, false}, {0, 871, 0, false},
      {0, 0, 50, false},   {0, 0, 0, true},
  };
  for (const auto& c : cases) {
    const int rsinfo[6] = {1, c.nhard, 0, 0, c.ratio_milli, c.total};
    EXPECT_EQ(soft_decode_acceptable(rsinfo), c.ok)
        << c.total << " " << c.ratio_milli << " " << c.nhard;
  }
}

// A received word that is no codeword, with every reliability zero: the
// soft decoder has nothing to score and leaves its results as they were.
// Those must refuse, or the all-zero codeword it was handed would be
// accepted as a decode.
TEST(Jt65Filters, SoftDecodeWithNoReliabilityAcceptsNothing) {
  const unsigned seed = 17;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> tone(0, 63);
  demod_out d;
  for (int j = 0; j < 63; ++j) {
    d.mrsym[j] = tone(rng);
    d.mr2sym[j] = tone(rng);
    d.mrprob[j] = d.mr2prob[j] = 0;
  }
  int rsinfo[6];
  EXPECT_FALSE(soft_decode(d, 1000, 1, rsinfo)) << "seed " << seed;
  EXPECT_FALSE(soft_decode_acceptable(rsinfo));
}

}  // namespace
}  // namespace zv::jt65
