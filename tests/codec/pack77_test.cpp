// The 77-bit packer: normalisation, type choice and the field values of
// each message type.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

using test77::field;
using test77::pack;
using test77::reset_codec_state;

TEST(Split77, NormalisesAndMergesDirectedCq) {
  fstr<37> msg("  cq  dx   w9xyz en37 ");
  int nw = 0;
  c77::words_t w;
  split77(msg, nw, w);
  EXPECT_EQ(msg, "CQ DX W9XYZ EN37");
  ASSERT_EQ(nw, 3);
  EXPECT_EQ(w(1), "CQ_DX");
  EXPECT_EQ(w(2), "W9XYZ");
  EXPECT_EQ(w(3), "EN37");
  // A word longer than 13 characters is cut in the word list only.
  fstr<37> longw("ABCDEFGHIJKLMNOPQ X");
  split77(longw, nw, w);
  EXPECT_EQ(nw, 2);
  EXPECT_EQ(w(1), "ABCDEFGHIJKLM");
  EXPECT_EQ(longw, "ABCDEFGHIJKLMNOPQ X");
}

// Standard messages: type, calls, flags and the grid-or-report value.
TEST(Pack77, StandardMessageFields) {
  reset_codec_state();
  const auto cq = pack("cq dx w9xyz en37");
  EXPECT_EQ(cq.i3, 1);
  EXPECT_EQ(field(cq.c77, 1, 28), 1135);
  EXPECT_EQ(field(cq.c77, 30, 28), 12751800);
  EXPECT_EQ(field(cq.c77, 60, 15), 4 * 1800 + 13 * 100 + 37);

  const struct { const char* msg; int i3; int n28a; int ipa; int ir; int igrid; } cases[] = {
      {"W9XYZ AA1AAA RR73", 1, 12751800, 0, 0, 32373},
      {"W9XYZ AA1AAA RRR", 1, 12751800, 0, 0, 32402},
      {"W9XYZ AA1AAA 73", 1, 12751800, 0, 0, 32404},
      {"W9XYZ AA1AAA -10", 1, 12751800, 0, 0, 32425},
      {"W9XYZ AA1AAA R-10", 1, 12751800, 0, 1, 32425},
      {"W9XYZ AA1AAA R -10", 1, 12751800, 0, 0, 32425},
      {"W9XYZ AA1AAA -40", 1, 12751800, 0, 0, 32496},
      {"W9XYZ AA1AAA +50", 1, 12751800, 0, 0, 32485},
      {"W9XYZ AA1AAA", 1, 12751800, 0, 0, 32401},
      {"W9XYZ AA1AAA R EN37", 1, 12751800, 0, 1, 4 * 1800 + 13 * 100 + 37},
      {"W9XYZ/P AA1AAA EN37", 2, 12751800, 1, 0, 4 * 1800 + 13 * 100 + 37},
      {"W9XYZ/R AA1AAA EN37", 1, 12751800, 1, 0, 4 * 1800 + 13 * 100 + 37},
      {"PA/W9XYZ AA1AAA EN37", 1, 12751800, 0, 0, 4 * 1800 + 13 * 100 + 37},
  };
  for (const auto& c : cases) {
    const auto p = pack(c.msg);
    ASSERT_EQ(p.i3, c.i3) << c.msg;
    EXPECT_EQ(p.n3, 0) << c.msg;
    EXPECT_EQ(field(p.c77, 1, 28), c.n28a) << c.msg;
    EXPECT_EQ(field(p.c77, 29, 1), c.ipa) << c.msg;
    EXPECT_EQ(field(p.c77, 30, 28), 86191316) << c.msg;
    EXPECT_EQ(field(p.c77, 59, 1), c.ir) << c.msg;
    EXPECT_EQ(field(p.c77, 60, 15), c.igrid) << c.msg;
    EXPECT_EQ(field(p.c77, 75, 3), c.i3) << c.msg;
  }
}

TEST(Pack77, TypeChoice) {
  reset_codec_state();
  const struct { const char* msg; int i3; int n3; int i3in = -1; int n3in = -1; } cases[] = {
      {"W9XYZ EN37 30", 0, 6},                 // beacon A before standard
      {"W9XYZ/P 37", 0, 6},                    // beacon B
      {"<W9XYZ> FN42AB", 0, 6, 0, 6},          // beacon C on request only
      {"<W9XYZ> FN42AB", 4, -1},               // otherwise a bracketed call and a word
      {"<W9XYZ> AA1AAA/P", 4, 0},              // nonstandard call, order 0
      {"CQ PJ4/AA1AAA", 4, -1},
      {"W9XYZ RR73; AA1AAA <UF0XYZ> -12", 0, 1},
      {"W9XYZ AA1AAA R 12B EMA", 0, 3},
      {"W9XYZ AA1AAA 20A GTA", 0, 4},
      {"W9XYZ AA1AAA 20A NB", 0, 0},           // NB is not a packer section
      {"TU; W9XYZ AA1AAA 579 MA", 3, 0},
      {"<W9XYZ> <AA1AAA> R 570013 JO22AB", 5, 0},
      {"ABC", 0, 5},                           // three hex digits: telemetry
      {"800000000000000000", 0, 0},            // first group too large: free text
      {"CQ", 0, 0},
      {"TNX 73 GL", 0, 0},
      {"W9XYZ AA1AAA -99", 0, 0},              // report outside the standard range
      {"CQ A/B W9XYZ EN37", 0, 0},             // no field value for CQ_A/B
  };
  for (const auto& c : cases) {
    const auto p = pack(c.msg, c.i3in, c.n3in);
    EXPECT_EQ(p.i3, c.i3) << c.msg;
    EXPECT_EQ(p.n3, c.n3) << c.msg;
  }
}

TEST(Pack77, DxpeditionReport) {
  reset_codec_state();
  const struct { const char* rpt; int code; } ok[] = {{"+40", 31}, {"-35", 0}, {"-12", 9}, {"+00", 15}};
  for (const auto& c : ok) {
    const auto p = pack(std::string("W9XYZ RR73; AA1AAA <UF0XYZ> ") + c.rpt);
    ASSERT_EQ(p.n3, 1) << c.rpt;
    EXPECT_EQ(field(p.c77, 67, 5), c.code) << c.rpt;
    EXPECT_EQ(field(p.c77, 57, 10), ihashcall("UF0XYZ", 10));
  }
  for (const char* bad : {"-99", "XX", "<UF0XYZ"}) {
    const auto p = pack(std::string("W9XYZ RR73; AA1AAA <UF0XYZ> ") + bad);
    EXPECT_NE(p.n3, 1) << bad;
  }
}

TEST(Pack77, FieldDayAndRttyFields) {
  reset_codec_state();
  auto fd = pack("W9XYZ AA1AAA R 12B GTA");
  ASSERT_EQ(fd.n3, 3);
  EXPECT_EQ(field(fd.c77, 57, 1), 1);
  EXPECT_EQ(field(fd.c77, 58, 4), 11);
  EXPECT_EQ(field(fd.c77, 62, 3), 1);
  EXPECT_EQ(field(fd.c77, 65, 7), 16);
  EXPECT_EQ(field(pack("W9XYZ AA1AAA 2A PE").c77, 65, 7), 85);
  // Classes beyond H have no code.
  EXPECT_EQ(pack("W9XYZ AA1AAA 2J EMA").n3, 0);

  auto rt = pack("TU; W9XYZ AA1AAA 579 MA");
  ASSERT_EQ(rt.i3, 3);
  EXPECT_EQ(field(rt.c77, 1, 1), 1);
  EXPECT_EQ(field(rt.c77, 59, 3), 5);
  EXPECT_EQ(field(rt.c77, 62, 13), 8021);
  rt = pack("W9XYZ AA1AAA R 559 123");
  ASSERT_EQ(rt.i3, 3);
  EXPECT_EQ(field(rt.c77, 1, 1), 0);
  EXPECT_EQ(field(rt.c77, 58, 1), 1);
  EXPECT_EQ(field(rt.c77, 59, 3), 3);
  EXPECT_EQ(field(rt.c77, 62, 13), 123);
  // A serial number of 8000 or more would read back as a multiplier.
  EXPECT_NE(pack("W9XYZ AA1AAA 559 8021").i3, 3);
}

TEST(Pack77, BeaconPowerCodes) {
  reset_codec_state();
  const struct { const char* p; int code; } cases[] = {{"3", 1}, {"7", 2}, {"60", 18}, {"99", 18}, {"0", 0}};
  for (const auto& c : cases) {
    const auto p = pack(std::string("W9XYZ EN37 ") + c.p);
    ASSERT_EQ(p.n3, 6);
    EXPECT_EQ(field(p.c77, 44, 5), c.code) << c.p;
    EXPECT_EQ(field(p.c77, 29, 15), 4 * 1800 + 13 * 100 + 37);
  }
}

TEST(Pack77, TelemetryIsRightAdjusted) {
  reset_codec_state();
  auto p = pack("abc");
  ASSERT_EQ(p.n3, 5);
  EXPECT_EQ(field(p.c77, 1, 23), 0);
  EXPECT_EQ(field(p.c77, 24, 24), 0);
  EXPECT_EQ(field(p.c77, 48, 24), 0xABC);
  p = pack("7FFFFF123456789ABC");
  ASSERT_EQ(p.n3, 5);
  EXPECT_EQ(field(p.c77, 1, 23), 0x7FFFFF);
  // On request, an unsplit text.
  p = pack("12", 0, 5);
  EXPECT_EQ(p.n3, 5);
  EXPECT_EQ(field(p.c77, 48, 24), 0x12);
}

// One word that fills all 37 characters has no first word to read as
// telemetry; it is sent as free text like any message that fits no type.
TEST(Pack77, FullLengthSingleWordIsNotTelemetry) {
  reset_codec_state();
  const std::string word(37, 'A');
  for (int n3in : {-1, 5}) {
    const auto p = pack(word, n3in == 5 ? 0 : -1, n3in);
    EXPECT_EQ(p.i3, 0);
    EXPECT_EQ(p.n3, 0);
    const auto u = test77::unpack(p.c77);
    EXPECT_EQ(u.msg, std::string(13, 'A'));
  }
}

// Two valid calls, neither in brackets nor after CQ, one of them compound:
// nothing would fill the hash field, so the nonstandard type refuses.
TEST(Pack77, NonstandardTypeNeedsAHashedCall) {
  reset_codec_state();
  for (const char* m : {"W9XYZ AA1AAA/P", "W9XYZ PJ4/AA1AAA", "PJ4/AA1AAA W9XYZ TNX"}) {
    const auto p = pack(m);
    EXPECT_EQ(p.i3, 0) << m;
    EXPECT_EQ(p.n3, 0) << m;
  }
  // A bracketed call that the hash tables reject ("<...>", too short).
  EXPECT_EQ(pack("<...> PJ4/AA1AAA").i3, 0);
  EXPECT_EQ(pack("<AB> PJ4/AA1AAA").i3, 0);
  // A full call with a character outside the call alphabet.
  EXPECT_EQ(pack("<W9XYZ> PJ4/AA1AA#").i3, 0);
}

TEST(Pack77, NonstandardFields) {
  reset_codec_state();
  auto p = pack("<W9XYZ> PJ4/AA1AAA RR73");
  ASSERT_EQ(p.i3, 4);
  EXPECT_EQ(field(p.c77, 1, 12), 3889);
  EXPECT_EQ(field(p.c77, 71, 1), 0);
  EXPECT_EQ(field(p.c77, 72, 2), 2);
  EXPECT_EQ(field(p.c77, 74, 1), 0);
  p = pack("PJ4/AA1AAA <W9XYZ> 73");
  ASSERT_EQ(p.i3, 4);
  EXPECT_EQ(field(p.c77, 71, 1), 1);
  EXPECT_EQ(field(p.c77, 72, 2), 3);
  p = pack("CQ PJ4/AA1AAA");
  ASSERT_EQ(p.i3, 4);
  EXPECT_EQ(field(p.c77, 1, 12), ihashcall("PJ4/AA1AAA", 12));
  EXPECT_EQ(field(p.c77, 74, 1), 1);
  EXPECT_NE(pack("CQ PJ4").i3, 4);  // CQ needs more than four characters
}

TEST(Pack77, SaveFlagFillsTransmitTables) {
  reset_codec_state();
  pack("<W9XYZ> PJ4/AA1AAA RR73", -1, -1, 0);
  EXPECT_TRUE(packjt77.txcalls12(3889).is_blank());
  pack("<W9XYZ> PJ4/AA1AAA RR73", -1, -1, 1);
  EXPECT_EQ(packjt77.txcalls12(3889), "W9XYZ");
  pack("K1ABC AA1AAA EN37", -1, -1, 1);
  EXPECT_EQ(packjt77.txcalls12(ihashcall("K1ABC", 12)), "K1ABC");
  // Tokens are not calls.
  EXPECT_EQ(packjt77.nztxhash, 4);
  pack("CQ EN37", -1, -1, 1);
  EXPECT_EQ(packjt77.nztxhash, 4);
}

bool all_call_alphabet(const fstr<13>& c) { return c77::in_call_alphabet(c.view()); }

bool printable(const std::string& m) {
  for (unsigned char ch : m)
    if (ch < 32 || ch > 126) return false;
  return true;
}

// A bracketed call holding a character outside the call alphabet is
// refused by every type that would carry its hash, is never stored, and
// the message that goes out (and comes back from the transmit tables)
// holds no control character.
TEST(Pack77, BracketedCallOutsideTheCallAlphabetIsRefused) {
  struct c {
    std::string msg;
  };
  const std::vector<c> cases = {
      {std::string("<W9X\x01Z> PJ4/AA1AAA RR73")},   // nonstandard, hashed first
      {std::string("PJ4/AA1AAA <W9\x7fYZ>")},          // nonstandard, hashed second
      {std::string("<W9XYZ\t> K1ABC -10")},            // standard with a bracketed call
      {std::string("<PA3\x02XY> <G4ABC> 570123 IO91NO")},  // EU VHF, first call
      {std::string("<PA3XYZ> <G4\x1b" "BC> 570123 IO91NO")},  // EU VHF, second call
      {std::string("K1ABC RR73; W9XYZ <KH1/\x03H7Z> -11")},  // DXpedition
      {std::string("<w9xyz> K1ABC")},                     // lower case
      {std::string("<W9#YZ> K1ABC RRR")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::PrintToString(k.msg));
    reset_codec_state();
    const auto p = pack(k.msg, -1, -1, 1);
    EXPECT_FALSE(p.i3 == 4 || p.i3 == 5 || (p.i3 == 0 && p.n3 == 1)) << p.i3 << " " << p.n3;
    for (int i = 0; i <= 4095; ++i) ASSERT_TRUE(all_call_alphabet(packjt77.txcalls12(i))) << i;
    for (int i = 0; i <= 1023; ++i) ASSERT_TRUE(all_call_alphabet(packjt77.txcalls10(i))) << i;
    for (int i = 1; i <= c77::kNtxhash22; ++i)
      ASSERT_TRUE(all_call_alphabet(packjt77.txcalls22(i))) << i;
    EXPECT_TRUE(printable(test77::unpack(p.c77, 0, 26).msg)) << test77::unpack(p.c77, 0, 26).msg;
  }
  // Nor do the receive tables take such a call from the request or a decode.
  reset_codec_state();
  int n10 = -1, n12 = -1, n22 = -1;
  save_hash_mycall(fstr<13>("K1\x01" "BC"), n10, n12, n22);
  save_hash_call(fstr<13>("<W9\x01YZ>"), 0, 1, 1000);
  EXPECT_EQ(n12, -1);
  EXPECT_EQ(packjt77.nzhash, packjt77_t{}.nzhash);
  EXPECT_EQ(packjt77.nlast_calls(1), 0);
}

// Random texts, odd characters included, always give a complete binary
// payload of a valid type from both packers, and unpack without harm.
TEST(Pack77, FuzzRandomTexts) {
  reset_codec_state();
  const unsigned seed = 20261218;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/<>+-.?;_abxyz#\t";
  auto binary = [](const fstr<77>& c) {
    for (int i = 1; i <= 77; ++i)
      if (c(i) != '0' && c(i) != '1') return false;
    return true;
  };
  for (int it = 0; it < 50000; ++it) {
    std::string m;
    const int len = static_cast<int>(rng() % 38);
    for (int k = 0; k < len; ++k) m += rng() % 4 == 0 ? ' ' : alphabet[rng() % alphabet.size()];
    if (!m.empty() && rng() % 50 == 0) m[rng() % m.size()] = static_cast<char>(rng() % 256);
    int i3 = -1, n3 = -1;
    if (rng() % 20 == 0) {
      i3 = 0;
      n3 = rng() % 2 == 0 ? 5 : 6;
    }
    fstr<77> c;
    pack77(fstr<37>(m), i3, n3, c, static_cast<int>(rng() % 2));
    ASSERT_TRUE(binary(c)) << m;
    ASSERT_TRUE(i3 >= 0 && i3 <= 5) << m;
    ASSERT_EQ(static_cast<int>(field(c, 75, 3)), i3) << m;
    fstr<37> msg;
    bool ok = false;
    unpack77(c, 0, msg, ok, 26, -128);
    ASSERT_TRUE(printable(std::string(msg.view()))) << m;
    fstr<77> s;
    pack77sd(fstr<37>(m), i3, n3, s);
    ASSERT_TRUE(binary(s)) << m;
    ASSERT_TRUE(i3 == 0 || i3 == 1 || i3 == 2) << m;
    unpack77sd(s, msg, ok);
  }
}

TEST(Packtext77, FreeTextNumbers) {
  fstr<71> a, b;
  packtext77(fstr<13>("HELLO"), a);
  packtext77(fstr<13>("        HELLO"), b);
  EXPECT_EQ(a, b);
  packtext77(fstr<13>("hello"), a);
  EXPECT_EQ(a, std::string(71, '0'));
  // 42^13 - 1: thirteen "?" fills just below 2^71.
  packtext77(fstr<13>("?????????????"), a);
  fstr<13> back;
  unpacktext77(a, back);
  EXPECT_EQ(back, "?????????????");
  for (const char* t : {"TNX 73 GL", "A+B-C./?", "0123456789ABC"}) {
    packtext77(fstr<13>(t), a);
    unpacktext77(a, back);
    EXPECT_EQ(adjustl(back.view()), fstr<13>(t).view()) << t;
  }
}

TEST(Grids, NumbersAndDecoders) {
  fstr<4> g4;
  bool ok = false;
  to_grid4(32373, g4, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g4, "RR73");
  to_grid4(32400, g4, ok);
  EXPECT_FALSE(ok);
  fstr<6> g6;
  to_grid(c77::grid6_number25("FN42"), g6, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g6, "FN42");
  to_grid(c77::grid6_number25("FN42XX"), g6, ok);
  EXPECT_EQ(g6, "FN42XX");
  to_grid6(c77::grid6_number24("JO22AX"), g6, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(g6, "JO22AX");
  to_grid6(18662400, g6, ok);
  EXPECT_FALSE(ok);
  to_grid6(23, g6, ok);  // AA00AX
  EXPECT_TRUE(ok);
  to_grid6(24 * 24, g6, ok);  // subsquare digit fine, next digit 1
  EXPECT_EQ(g6, "AA01AA");
}

TEST(Tables, SectionsAndMultipliers) {
  EXPECT_EQ(c77::csec_pack[16 - 1], "GTA");
  EXPECT_EQ(c77::csec_pack[25 - 1], "MAR");
  EXPECT_EQ(c77::csec_pack[44 - 1], "NT");
  EXPECT_EQ(c77::csec_pack[85 - 1], "PE");
  EXPECT_EQ(c77::csec_unpack[16 - 1], "GH");
  EXPECT_EQ(c77::csec_unpack[86 - 1], "NB");
  for (int k : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) EXPECT_EQ(c77::csec_pack[k - 1], c77::csec_unpack[k - 1]);
  EXPECT_EQ(c77::cmult(21), "MA");
  EXPECT_EQ(c77::cmult(72), "ZL");
  EXPECT_EQ(c77::cmult(73), "X01");
  EXPECT_EQ(c77::cmult(171), "X99");
}

}  // namespace
}  // namespace zv
