// Locator conversions and the grid field of the 72-bit message.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "codec/packjt.h"

namespace zv {
namespace {

TEST(Grid2deg, WorkedExamples) {
  struct Case {
    const char* grid;
    float dlong, dlat;
  } cases[] = {
      {"EN37", 93.0417f, 47.4792f},      // read at "ll55": 57.5' and 28.75' into the square
      {"en37", 93.0417f, 47.4792f},      // field letters in either case
      {"EN37mm55", 92.9583f, 47.5208f},  // the point the packer uses
      {"EN37MM", 92.9583f, 47.5208f},    // subsquare letters in either case
      {"AA00aa00", 180.0f, -90.0f},      // south-west corner of the world
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    float dlong = 0, dlat = 0;
    grid2deg(c.grid, dlong, dlat);
    EXPECT_NEAR(dlong, c.dlong, 1e-3f);
    EXPECT_NEAR(dlat, c.dlat, 1e-3f);
  }
}

TEST(Grid2deg, ReportTextGivesALatitudeFarBelowTheSouthPole) {
  // Nothing is validated: a report read as a locator still gives numbers.
  float dlong = 0, dlat = 0;
  grid2deg("-15 ", dlong, dlat);
  EXPECT_LT(dlat, -90.0f);
}

TEST(Deg2grid, WorkedExamples) {
  struct Case {
    float dlong, dlat;
    const char* grid;
  } cases[] = {
      {94.0f, 47.0f, "EN37aa"},
      {181.0f, 47.0f, "RN97ma"},  // taken as 179 deg east
      {-180.0f, 0.0f, "SJ00aa"},  // exactly 180 east runs off the alphabet
      {180.0f, -90.0f, "AA00aa"},
      {92.9583f, 47.5208f, "EN37mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    fstr<6> g;
    deg2grid(c.dlong, c.dlat, g);
    EXPECT_EQ(g.view(), c.grid);
  }
}

TEST(Deg2grid, PositionsNoLocatorHasStayDefined) {
  // A NaN or huge position gives some six characters (checked for
  // undefined conversions in the sanitizer builds), never a crash.
  fstr<6> g = "XXXXXX";
  deg2grid(std::numeric_limits<float>::quiet_NaN(), 1e30f, g);
  EXPECT_NE(g.view(), "XXXXXX");
}

TEST(Packgrid, WorkedExamples) {
  struct Case {
    const char* word;
    int ng;
    const char* back;  // what unpackgrid shows
  } cases[] = {
      {"EN37", 24617, "EN37"}, {"", 32401, ""},          {"-15", 32416, "-15"},
      {"R-15", 32446, "R-15"}, {"RO", 32462, "RO"},      {"RRR", 32463, "RRR"},
      {"73", 32464, "73"},     {"+05", 13325, "+05"},    {"5", 13325, "+05"},
      {"-35", -1, "-35"},      {"R+05", -1, "R+05"},     {"R-35", -1, "R-35"},
      {"0", -1, "+00"},        {"-5", 32406, "-05"},     {"R-05", 32436, "R-05"},
      {"-01", 32402, "-01"},   {"-30", 32431, "-30"},    {"R-30", 32461, "R-30"},
      {"+49", -1, "+49"},      {"-50", -1, "-50"},       {"R+49", -1, "R+49"},
      {"KA12", -1, "-38"},  // KA and LA squares cannot be sent as grids
      {"AR95", 30775, "AR95"}, {"RR99", -1, "RR99"},     {"AA00", -1, "AA00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    fstr<4> g = c.word;
    int ng = -99;
    bool text = true;
    packgrid(g, ng, text);
    EXPECT_FALSE(text);
    if (c.ng >= 0) {
      EXPECT_EQ(ng, c.ng);
    }
    fstr<4> back;
    unpackgrid(ng, back);
    EXPECT_EQ(back.view(), fstr<4>(c.back).view());
  }
}

TEST(Packgrid, ReportSquaresAreRewritten) {
  struct Case {
    const char* word;
    const char* square;
  } cases[] = {{"+05", "KA55"}, {"-35", "KA15"}, {"R+05", "LA55"}, {"-50", "KA00"}, {"R+49", "LA99"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    fstr<4> g = c.word;
    int ng = 0;
    bool text = false;
    packgrid(g, ng, text);
    EXPECT_EQ(g.view(), c.square);
  }
}

TEST(Packgrid, WordsThatAreNeitherGridNorReport) {
  for (const char* w : {"+50", "R+50", "ROX", "EN3", "SA00", "AS00", "E537", "-", "R-", "-1X", "73X", "HI"}) {
    SCOPED_TRACE(w);
    fstr<4> g = w;
    int ng = -99;
    bool text = false;
    packgrid(g, ng, text);
    EXPECT_TRUE(text);
    EXPECT_EQ(ng, -99);  // left unset
  }
}

TEST(Unpackgrid, ValuesWithoutMeaningAreBlank) {
  for (int ng : {32400, 32401, 32465, 32600, 32767, -1}) {
    SCOPED_TRACE(ng);
    fstr<4> g = "XXXX";
    unpackgrid(ng, g);
    EXPECT_TRUE(g.is_blank());
  }
}

// Every square "AA00".."RR99" packs to its own number and comes back,
// except the KA/LA fields, which are read as reports.
TEST(Packgrid, AllSquaresRoundTrip) {
  std::vector<int> seen(NGBASE, 0);
  int squares = 0;
  for (char a = 'A'; a <= 'R'; ++a)
    for (char b = 'A'; b <= 'R'; ++b)
      for (char c = '0'; c <= '9'; ++c)
        for (char d = '0'; d <= '9'; ++d) {
          const std::string sq{a, b, c, d};
          fstr<4> g(sq);
          int ng = -1;
          bool text = true;
          packgrid(g, ng, text);
          ASSERT_FALSE(text) << sq;
          ASSERT_GE(ng, 0) << sq;
          ASSERT_LT(ng, NGBASE) << sq;
          ++seen[static_cast<std::size_t>(ng)];
          ++squares;
          fstr<4> back;
          unpackgrid(ng, back);
          if ((a == 'K' || a == 'L') && b == 'A') continue;
          ASSERT_EQ(back.view(), sq);
        }
  EXPECT_EQ(squares, NGBASE);
  for (int n = 0; n < NGBASE; ++n) ASSERT_EQ(seen[static_cast<std::size_t>(n)], 1) << n;

  // And every number below NGBASE is a square that packs back to it.
  for (int ng = 0; ng < NGBASE; ++ng) {
    fstr<6> g6;
    const float dlat = static_cast<float>(ng % 180) - 90.0f;
    const float dlong = static_cast<float>(ng / 180) * 2.0f - 178.0f;
    deg2grid(dlong, dlat, g6);
    fstr<4> g = g6.sub(1, 4);
    int back = -1;
    bool text = true;
    packgrid(g, back, text);
    ASSERT_EQ(back, ng) << g6.view();
  }
}

TEST(Grid2k, WorkedExamples) {
  struct Case {
    const char* grid;
    int k;
  } cases[] = {{"AR95ma", 851}, {"AR09ma", 900}, {"RR99ma", 5}, {"RR95ma", 1},
               {"EN37ma", 0}, {"AR04ma", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    int k = -1;
    grid2k(c.grid, k);
    EXPECT_EQ(k, c.k);
  }
}

// The 900 prefix codes and the 900 squares at 85 deg north or more
// correspond one to one through the grid field.
TEST(K2grid, EveryCodeRoundTripsThroughTheGridField) {
  std::vector<int> seen(901, 0);
  for (int k = 1; k <= 900; ++k) {
    fstr<6> g6;
    k2grid(k, g6);
    fstr<4> g = g6.sub(1, 4);
    ASSERT_EQ(g(2), 'R') << k;
    int ng = -1;
    bool text = true;
    packgrid(g, ng, text);
    ASSERT_FALSE(text) << k;
    fstr<4> back;
    unpackgrid(ng, back);
    int k2 = -1;
    grid2k(fstr<6>(cat({back.view(), "ma"})), k2);
    ASSERT_EQ(k2, k) << g6.view();
    ++seen[static_cast<std::size_t>(k)];
  }
  // Conversely every "xRd5".."xRd9" square names a code.
  int codes = 0;
  for (char a = 'A'; a <= 'R'; ++a)
    for (char c = '0'; c <= '9'; ++c)
      for (char d = '0'; d <= '9'; ++d) {
        int k = -1;
        grid2k(fstr<6>(std::string{a, 'R', c, d, 'm', 'a'}), k);
        if (d >= '5') {
          ASSERT_GE(k, 1);
          ASSERT_LE(k, 900);
          ++codes;
        } else {
          ASSERT_EQ(k, 0);
        }
      }
  EXPECT_EQ(codes, 900);
}

// The small square code: "AA00" is -31, "DA90" -70, and n2grid inverts
// grid2n over the whole range; outside it the process stops.
TEST(Grid2n, RangeRoundTripsAndOutsideStops) {
  int n = 0;
  grid2n("AA00", n);
  EXPECT_EQ(n, -31);
  grid2n("DA90", n);
  EXPECT_EQ(n, -70);
  for (int v = -70; v <= -31; ++v) {
    fstr<4> g;
    n2grid(v, g);
    int back = 0;
    grid2n(g, back);
    EXPECT_EQ(back, v) << g.view();
    EXPECT_EQ(g(2), 'A');
    EXPECT_EQ(g(4), '0');
  }
  fstr<4> g;
  EXPECT_EXIT(n2grid(-30, g), ::testing::ExitedWithCode(1), "Error in n2grid");
  EXPECT_EXIT(n2grid(-71, g), ::testing::ExitedWithCode(1), "Error in n2grid");
}

}  // namespace
}  // namespace zv
