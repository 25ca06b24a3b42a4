// The reduced codec: standard messages and free text, no tables.
#include <gtest/gtest.h>

#include <string>

#include "codec/packjt77.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

using test77::field;

struct sd_result {
  int i3, n3;
  fstr<77> c77;
  std::string text;
  bool ok;
};

sd_result round_trip(const std::string& m) {
  sd_result r{99, 99, {}, {}, false};
  pack77sd(fstr<37>(m), r.i3, r.n3, r.c77);
  fstr<37> msg;
  unpack77sd(r.c77, msg, r.ok);
  r.text = std::string(msg.trimmed());
  return r;
}

TEST(Pack77sd, RoundTrips) {
  const struct { const char* in; int i3; long long igrid; const char* out; bool ok; } cases[] = {
      {"CQ W9XYZ FN25", 1, -1, "CQ W9XYZ FN25", true},
      {"W9XYZ AA1AAA R FN25", 1, -1, "W9XYZ AA1AAA R FN25", true},
      {"CQ W9XYZ R FN25", 1, -1, "CQ W9XYZ R FN25", false},
      {"W9XYZ AA1AAA RR73", 1, 32373, "W9XYZ AA1AAA RR73", true},
      {"W9XYZ AA1AAA -12", 1, 32423, "W9XYZ AA1AAA -12", true},
      {"W9XYZ AA1AAA +05", 1, 32440, "W9XYZ AA1AAA +05", true},
      {"W9XYZ AA1AAA R-07", 1, 32428, "W9XYZ AA1AAA R-07", true},
      {"W9XYZ AA1AAA -31", 1, 32404, "W9XYZ AA1AAA 73", true},
      {"W9XYZ AA1AAA RRR", 1, 32402, "W9XYZ AA1AAA RRR", true},
      {"W9XYZ AA1AAA", 1, 32401, "W9XYZ AA1AAA", true},
      {"W9XYZ/P AA1AAA FN25", 2, -1, "W9XYZ/P AA1AAA FN25", true},
      {"CQ DX W9XYZ FN25", 1, -1, "CQ DX W9XYZ FN25", true},
      {"QRZ W9XYZ FN25", 1, -1, "QRZ W9XYZ FN25", true},
      {"TNX 73 GL", 0, -1, "TNX 73 GL", true},
      {"tnx  73 gl", 0, -1, "TNX 73 GL", true},
      {"W9XYZ RR73; AA1AAA <UF0XYZ> -12", 0, -1, "W9XYZ RR73  A", true},  // ";" is no free-text character
      {"W9XYZ AA1AAA R+XX", 0, -1, "W9XYZ AA1AAA", true},
      // Bracketed calls get a defined field: the 22-bit hash, shown as <...>.
      {"<W9XYZ> AA1AAA RR73", 1, 32373, "<...> AA1AAA RR73", true},
      {"<W9XYZ> <AA1AAA> 73", 1, 32404, "<...> <...> 73", true},
      {"CQ_12A W9XYZ", 1, 32401, "<...> W9XYZ", true},
      {"CQ A/B W9XYZ EN37", 0, -1, "CQ A/B W9XYZ", true},
      {"<W9XYZ> AA1AAA/P", 0, -1, "W9XYZ  AA1AA", true},
  };
  for (const auto& c : cases) {
    const auto r = round_trip(c.in);
    EXPECT_EQ(r.i3, c.i3) << c.in;
    EXPECT_EQ(r.n3, 0) << c.in;
    if (c.igrid >= 0) {
      EXPECT_EQ(field(r.c77, 60, 15), c.igrid) << c.in;
    }
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.ok, c.ok) << c.in;
  }
  // CQ DX packs its first word as 1003 + its letters.
  EXPECT_EQ(field(round_trip("CQ DX W9XYZ FN25").c77, 1, 28), 1135);
  // The bracketed hash is the main codec's 22-bit hash.
  EXPECT_EQ(field(round_trip("<W9XYZ> AA1AAA RR73").c77, 1, 28), c77::NTOKENS + 3982604);
}

TEST(Unpack77sd, OtherPayloads) {
  fstr<77> c(std::string(77, '0'));
  fstr<37> msg;
  bool ok = false;
  c(77) = '2';
  unpack77sd(c, msg, ok);
  EXPECT_EQ(msg, "failed unpack");
  EXPECT_FALSE(ok);
  // Type 5: blank text, success.
  c.set(1, 77, std::string(77, '0'));
  c.set(75, 77, "101");
  unpack77sd(c, msg, ok);
  EXPECT_TRUE(msg.is_blank());
  EXPECT_TRUE(ok);
  // Type 4 without the CQ flag fails; with it, "CQ" and the full call.
  c.set(75, 77, "100");
  unpack77sd(c, msg, ok);
  EXPECT_FALSE(ok);
  fstr<77> cq;
  int i3 = 0, n3 = 0;
  pack77(fstr<37>("CQ PJ4/AA1AAA"), i3, n3, cq, 0);
  ASSERT_EQ(i3, 4);
  unpack77sd(cq, msg, ok);
  EXPECT_EQ(msg, "CQ PJ4/AA1AAA");
  EXPECT_TRUE(ok);
  // Grid value 32400 shows SA00, success unchanged.
  fstr<77> s;
  pack77sd(fstr<37>("W9XYZ AA1AAA FN25"), i3, n3, s);
  s.set(60, 74, "111111010010000");
  unpack77sd(s, msg, ok);
  EXPECT_EQ(msg, "W9XYZ AA1AAA SA00");
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace zv
