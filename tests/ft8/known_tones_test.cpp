// Tones of known messages through the reduced codec, the follow-up tables
// of a heard message, and the reference CQ list of the table initialiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ft8/ft8_known.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::tones_of;

TEST(Genft8sd, MessagesRoundTripAndMatchTheTransmitTones) {
  ft8test::init_tables();
  for (const char* text : {"AA1AAA W9XYZ -12", "W9XYZ UF0XYZ R-26", "K1ABC W9XYZ RR73", "CQ K1ABC FN42",
                           "CQ DX W9XYZ EN37", "AA1AAA W9XYZ FN42", "CQ N2XYZ"}) {
    int i3 = 0, n3 = 0;
    fstr<37> sent;
    farray<std::int8_t, 1, 77> bits;
    ft8_tones t;
    genft8sd(fstr<37>(text), i3, n3, sent, bits, t);
    EXPECT_EQ(sent, text);
    EXPECT_EQ(i3, 1) << text;
    // Standard messages: the reduced codec gives the same payload as the
    // full one, so the same tones as a transmitter sends.
    int j3 = 0, m3 = 0;
    fstr<37> sent2;
    farray<std::int8_t, 1, 77> bits2;
    ft8_tones t2;
    genft8_dec(fstr<37>(text), j3, m3, 0, sent2, bits2, t2);
    for (int k = 1; k <= 79; ++k) ASSERT_EQ(t(k), t2(k)) << text << " symbol " << k;
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(t(37 + i), ft8::icos7[i]);
  }
}

TEST(Genft8sd, RejectedTextGivesZerosAndTheBadMessageText) {
  ft8test::init_tables();
  int i3 = 0, n3 = 0;
  fstr<37> sent;
  farray<std::int8_t, 1, 77> bits;
  bits.fill(1);
  ft8_tones t;
  t.fill(5);
  genft8sd(fstr<37>("CQ W9XYZ R FN25"), i3, n3, sent, bits, t);
  EXPECT_EQ(sent, "*** bad message ***");
  for (int b : bits) EXPECT_EQ(b, 0);
  for (int v : t) EXPECT_EQ(v, 0);
}

TEST(Tonesd, FollowUpListOfAHeardMessage) {
  ft8test::init_tables();
  const auto& m = ft8_mod1;
  tonesd(fstr<37>("AA1AAA W9XYZ -12"), false);
  const auto& msgs = m.msgsd76(1);
  const struct { int i; const char* text; } rows[] = {
      {1, "AA1AAA W9XYZ +09"},  {10, "AA1AAA W9XYZ +00"}, {11, "AA1AAA W9XYZ -01"},
      {36, "AA1AAA W9XYZ -26"}, {37, "AA1AAA W9XYZ R+09"}, {72, "AA1AAA W9XYZ R-26"},
      {73, "AA1AAA W9XYZ RRR"}, {74, "AA1AAA W9XYZ RR73"}, {75, "AA1AAA W9XYZ 73"},
      {76, "AA1AAA W9XYZ AA00"}};
  for (const auto& r : rows) EXPECT_EQ(msgs(r.i), r.text) << r.i;
  for (int i = 1; i <= 76; ++i) {
    const ft8_tones t = tones_of(msgs(i).str());
    for (int k = 1; k <= 79; ++k) ASSERT_EQ(m.itone76(1)(i, k), t(k)) << i;
    for (int j = 1; j <= 29; ++j) ASSERT_EQ(m.idtone76(1)(i, j), t(j + 7)) << i;
    for (int j = 30; j <= 58; ++j) ASSERT_EQ(m.idtone76(1)(i, j), t(j + 14)) << i;
  }
  // The call-pair waveform: data symbols 1-19 of message 1.
  farray<cfloat, 1, 2528> w;
  const ft8_tones t1 = tones_of("AA1AAA W9XYZ +09");
  gen_ft8cwave(t1.span(), 79, 32, 0.0f, w.span(), 2528);
  EXPECT_EQ(m.csyncsd(1)(1, 1), w(225));
  EXPECT_EQ(m.csyncsd(1)(19, 32), w(224 + 18 * 32 + 32));
}

TEST(Tonesd, GridFormAndOverlongWords) {
  ft8test::init_tables();
  const auto& m = ft8_mod1;
  const struct { const char* heard; const char* first; const char* form76; } cases[] = {
      {"AA1AAA W9XYZ FN42", "AA1AAA W9XYZ +09", "AA1AAA W9XYZ FN42"},
      {"AA1AAA W9XYZ R-05", "AA1AAA W9XYZ +09", "AA1AAA W9XYZ AA00"},
      {"AA1AAA W9XYZ RR73", "AA1AAA W9XYZ +09", "AA1AAA W9XYZ AA00"},
      {"AA1AAA W9XYZ", "AA1AAA W9XYZ +09", "AA1AAA W9XYZ AA00"},
      {"ABCDEFGHIJKLM W9XYZ -03", "  +09", "  AA00"},
  };
  for (const auto& c : cases) {
    tonesd(fstr<37>(c.heard), false);
    EXPECT_EQ(m.msgsd76(1)(1), c.first) << c.heard;
    EXPECT_EQ(m.msgsd76(1)(76), c.form76) << c.heard;
  }
}

TEST(Tonesd, CqMessageWritesOnlyItsOwnWaveform) {
  ft8test::init_tables();
  const auto& m = ft8_mod1;
  tonesd(fstr<37>("AA1AAA W9XYZ -12"), false);
  const auto before = m.msgsd76(1);
  const auto before_sd = m.csyncsd(1);
  tonesd(fstr<37>("CQ W9XYZ EN37"), true);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), m.msgsd76(1).begin()));
  EXPECT_TRUE(std::equal(before_sd.begin(), before_sd.end(), m.csyncsd(1).begin()));
  farray<cfloat, 1, 2528> w;
  const ft8_tones t = tones_of("CQ W9XYZ EN37");
  gen_ft8cwave(t.span(), 79, 32, 0.0f, w.span(), 2528);
  EXPECT_EQ(m.csyncsdcq(1)(1, 1), w(225));
  EXPECT_EQ(m.csyncsdcq(1)(29, 32), w(32 * 36));
  EXPECT_EQ(m.csyncsdcq(1)(30, 1), w(32 * 43 + 1));
  EXPECT_EQ(m.csyncsdcq(1)(58, 32), w(32 * 72));
}

// The reference CQ messages, recovered from their data tones: each row of
// idtone25 is the data tones of exactly one text of the expected shape.
TEST(ReferenceCq, RowsHoldTheDataTonesOfTheExpectedShapes) {
  ft8test::init_tables();
  const auto& m = ft8_mod1;
  // A CQ message's data symbols 1-9 carry the CQ token: the same for every
  // plain CQ; CQ DX/NA/SA/JA differ there.
  const ft8_tones plain = tones_of("CQ K1ABC FN42");
  int nplain = 0, nother = 0;
  for (int r = 2; r <= 25; ++r) {
    bool same_token = true;
    for (int j = 1; j <= 9; ++j) same_token = same_token && m.idtone25(r, j) == plain(j + 7);
    (same_token ? nplain : nother)++;
    bool nonzero = false;
    for (int j = 1; j <= 58; ++j) nonzero = nonzero || m.idtone25(r, j) != 0;
    EXPECT_TRUE(nonzero) << "row " << r << " did not encode";
  }
  EXPECT_EQ(nplain, 18);  // 17 with a grid and one without
  EXPECT_EQ(nother, 6);   // three CQ DX, CQ NA, CQ SA, CQ JA
  for (int j = 1; j <= 9; ++j) EXPECT_EQ(m.idtone25(2, j), plain(j + 7));
  // The last row is a CQ JA.
  const ft8_tones ja = tones_of("CQ JA JH1ABC PM95");
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone25(25, j), ja(ft8::data_symbol(j))) << j;
}

}  // namespace
}  // namespace zv
