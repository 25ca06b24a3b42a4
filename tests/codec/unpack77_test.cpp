// The 77-bit unpacker: texts and success of every type, the calls it
// saves, the own-call display rules, the round trip from the packer, the
// nonstandard-call check, the DXpedition split, and a fuzz loop.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <random>
#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

using test77::pack;
using test77::reset_codec_state;
using test77::unpack;

// A payload from (position, width, value) fields; everything else zero.
fstr<77> payload(std::initializer_list<std::array<long long, 3>> fields) {
  fstr<77> c(std::string(77, '0'));
  for (const auto& f : fields) c77::put_bits(c, static_cast<int>(f[0]), static_cast<int>(f[1]), f[2]);
  return c;
}

constexpr int kW9XYZ = 12751800, kAA1AAA = 86191316, kFN42 = 5 * 1800 + 13 * 100 + 42;

fstr<77> standard(int i3, int n28a, int n28b, int igrid, int ir = 0, int ipa = 0, int ipb = 0) {
  return payload({{1, 28, n28a}, {29, 1, ipa}, {30, 28, n28b}, {58, 1, ipb}, {59, 1, ir},
                  {60, 15, igrid}, {75, 3, i3}});
}

TEST(Unpack77, StandardMessages) {
  reset_codec_state();
  const struct { fstr<77> c; const char* text; bool ok; } cases[] = {
      {standard(1, 2, kW9XYZ, kFN42), "CQ W9XYZ FN42", true},
      {standard(1, 2, kW9XYZ, 32400), "CQ W9XYZ ????", false},
      {standard(1, 2, kW9XYZ, 32401), "CQ W9XYZ", true},
      {standard(1, 2, kW9XYZ, 32440), "CQ W9XYZ +05", false},
      {standard(1, 2, kW9XYZ, 32403), "CQ W9XYZ RR73", false},
      {standard(1, 2, kW9XYZ, kFN42, 1), "CQ W9XYZ R FN42", false},
      {standard(1, 1, kW9XYZ, kFN42), "QRZ W9XYZ FN42", false},
      {standard(1, 0, kW9XYZ, kFN42), "DE W9XYZ FN42", true},
      {standard(1, 10, kW9XYZ, kFN42), "CQ 007 W9XYZ FN42", true},
      {standard(1, kW9XYZ, kAA1AAA, 32400 + 85), "W9XYZ AA1AAA +50", true},
      {standard(1, kW9XYZ, kAA1AAA, 32400 + 5), "W9XYZ AA1AAA -30", true},
      {standard(1, kW9XYZ, kAA1AAA, 32400 + 86), "W9XYZ AA1AAA -50", true},
      {standard(1, kW9XYZ, kAA1AAA, 32400 + 187), "W9XYZ AA1AAA +51", false},
      {standard(1, kW9XYZ, kAA1AAA, 32412, 1), "W9XYZ AA1AAA R-23", true},
      {standard(1, kW9XYZ, kAA1AAA, 32373), "W9XYZ AA1AAA RR73", true},
      {standard(1, kW9XYZ, kAA1AAA, 32402), "W9XYZ AA1AAA RRR", true},
      {standard(1, kW9XYZ, kAA1AAA, 32404), "W9XYZ AA1AAA 73", true},
      {standard(2, kW9XYZ, kAA1AAA, kFN42, 0, 1), "W9XYZ/P AA1AAA FN42", true},
      {standard(2, kW9XYZ, kAA1AAA, kFN42), "W9XYZ AA1AAA FN42", false},
      {standard(1, kW9XYZ, kAA1AAA, kFN42, 0, 0, 1), "W9XYZ AA1AAA/R FN42", true},
      {standard(1, c77::NTOKENS + 3982604, kAA1AAA, kFN42, 0, 0, 1), "<...> AA1AAA/R FN42", false},
      {standard(1, c77::NTOKENS + 3982604, kAA1AAA, 32373, 0, 0, 1), "<...> AA1AAA/R RR73", true},
  };
  for (const auto& c : cases) {
    const auto u = unpack(c.c);
    EXPECT_EQ(u.msg, c.text);
    EXPECT_EQ(u.ok, c.ok) << c.text;
  }
}

TEST(Unpack77, OtherTypes) {
  reset_codec_state();
  const struct { fstr<77> c; const char* text; bool ok; } cases[] = {
      {payload({{1, 28, kW9XYZ}, {29, 28, kAA1AAA}, {57, 1, 1}, {58, 4, 11}, {62, 3, 1}, {65, 7, 44}, {72, 3, 3}}),
       "W9XYZ AA1AAA R 12B TER", true},
      {payload({{1, 28, kW9XYZ}, {29, 28, kAA1AAA}, {58, 4, 3}, {65, 7, 87}, {72, 3, 4}}),
       "W9XYZ AA1AAA 20A AB", false},
      {payload({{2, 28, kW9XYZ}, {30, 28, kAA1AAA}, {59, 3, 5}, {62, 13, 8000}, {75, 3, 3}}), "", true},
      {payload({{1, 1, 1}, {2, 28, kW9XYZ}, {30, 28, kAA1AAA}, {59, 3, 5}, {62, 13, 8021}, {75, 3, 3}}),
       "TU; W9XYZ AA1AAA 579 MA", true},
      {payload({{2, 28, kW9XYZ}, {30, 28, kAA1AAA}, {58, 1, 1}, {59, 3, 3}, {62, 13, 123}, {75, 3, 3}}),
       "W9XYZ AA1AAA R 559 0123", true},
      {payload({{48, 24, 10}, {72, 3, 5}}), "A", true},
      {payload({{72, 3, 5}}), "", true},
      {payload({{1, 28, kW9XYZ}, {29, 15, kFN42}, {44, 5, 1}, {72, 3, 6}}), "W9XYZ FN42 3", true},
      {payload({{1, 28, kW9XYZ}, {29, 15, kFN42}, {44, 5, 2}, {72, 3, 6}}), "W9XYZ FN42 7", true},
      {payload({{1, 28, kW9XYZ}, {29, 15, kFN42}, {44, 5, 18}, {72, 3, 6}}), "W9XYZ FN42 60", true},
      {payload({{1, 28, kW9XYZ}, {29, 16, 46666}, {45, 5, 11}, {50, 1, 1}, {72, 3, 6}}), "W9XYZ/A 37", true},
      {payload({{1, 28, kW9XYZ}, {29, 16, 10}, {45, 5, 11}, {50, 1, 1}, {72, 3, 6}}), "A/W9XYZ 37", true},
      {payload({{1, 28, kW9XYZ}, {29, 16, 59616}, {45, 5, 11}, {50, 1, 1}, {72, 3, 6}}), "", false},
      {payload({{1, 22, 3982604}, {23, 25, 5 * 1125000 + 13 * 62500 + 4 * 6250 + 2 * 625 + 24 * 25 + 24},
                {48, 3, 2}, {72, 3, 6}}),
       "<...> FN42", true},
      {payload({{72, 3, 2}}), "", false},
      {payload({{72, 3, 7}}), "", false},
      {payload({{75, 3, 6}}), "", false},
      {payload({{75, 3, 7}}), "", false},
      {payload({{72, 3, 0}}), "", false},  // blank free text
      {payload({{1, 12, 5}, {74, 1, 1}, {71, 1, 1}, {13, 58, 1}, {75, 3, 4}}), "CQ <...>", false},
      {payload({{1, 12, 0}, {13, 22, 0}, {36, 3, 5}, {39, 11, 13}, {50, 25, 18662400}, {75, 3, 5}}), "", false},
  };
  for (const auto& c : cases) {
    const auto u = unpack(c.c);
    EXPECT_EQ(u.msg, c.text);
    EXPECT_EQ(u.ok, c.ok) << c.text;
  }
  fstr<77> bad(std::string(77, '0'));
  bad(40) = '2';
  const auto u = unpack(bad);
  EXPECT_EQ(u.msg, "failed unpack");
  EXPECT_FALSE(u.ok);
}

TEST(Unpack77, DxpeditionTextIsCutTo37) {
  reset_codec_state();
  // Three long hashed-looking calls: two 28-bit hashes and a 10-bit one.
  int n10, n12, n22a, n22b;
  save_hash_mycall(fstr<13>("AB1CDEFGHIJK"), n10, n12, n22a);
  save_hash_mycall(fstr<13>("XY1ZZZZZZZZZ"), n10, n12, n22b);
  const auto c = payload({{1, 28, c77::NTOKENS + n22a}, {29, 28, c77::NTOKENS + n22b}, {57, 10, n10}, {67, 5, 9},
                          {72, 3, 1}});
  const auto u = unpack(c);
  EXPECT_EQ(u.msg, "<AB1CDEFGHIJK RR73; <XY1ZZZZZZZZZ <XY");
  EXPECT_EQ(u.msg.size(), 37u);
}

TEST(Unpack77, SavedCalls) {
  reset_codec_state();
  packjt77.lcommonft8b = false;
  fstr<37> msg;
  bool ok;
  unpack77(standard(1, 2, kW9XYZ, kFN42), 1, msg, ok, 3, 1234);
  ASSERT_EQ(packjt77.nlast_calls(3), 1);
  EXPECT_EQ(packjt77.last_calls(301), "W9XYZ");
  EXPECT_EQ(packjt77.nfreq_last_calls(301), 1234);
  // The first call is saved only with lcommonft8b, without a frequency.
  unpack77(standard(1, kAA1AAA, kW9XYZ, kFN42, 0, 1), 1, msg, ok, 3, 700);
  EXPECT_EQ(packjt77.nlast_calls(3), 2);
  packjt77.lcommonft8b = true;
  unpack77(standard(1, kAA1AAA, kW9XYZ, kFN42, 0, 1), 1, msg, ok, 3, 700);
  ASSERT_EQ(packjt77.nlast_calls(3), 4);
  EXPECT_EQ(packjt77.last_calls(303), "AA1AAA/R");
  EXPECT_EQ(packjt77.nfreq_last_calls(303), -4);
  // Beacon B saves the combined call whatever the outcome; 25 saves nothing.
  unpack77(payload({{1, 28, kW9XYZ}, {29, 16, 46666}, {45, 5, 11}, {50, 1, 1}, {72, 3, 6}}), 1, msg, ok, 3, 1);
  EXPECT_EQ(packjt77.last_calls(305), "W9XYZ/A");
  unpack77(standard(1, 2, kW9XYZ, kFN42), 1, msg, ok, 25, 1234);
  EXPECT_EQ(packjt77.nlast_calls(3), 5);
  // Type 4, order 0 without lcommonft8b: flag 1 for RR73.
  packjt77.lcommonft8b = false;
  const auto t4 = pack("<W9XYZ> PJ4/AA1AAA RR73");
  unpack77(t4.c77, 1, msg, ok, 3, 900);
  EXPECT_TRUE(ok);
  EXPECT_EQ(packjt77.last_calls(306), "PJ4/AA1AAA");
  EXPECT_EQ(packjt77.i10_last_calls(306), 1);
  EXPECT_EQ(packjt77.nfreq_last_calls(306), -4);
}

// The 58-bit number of a type-4 full call (right-adjusted in 11).
long long n58_of(const std::string& call) {
  const std::string r = std::string(11 - call.size(), ' ') + call;
  long long v = 0;
  for (char ch : r) v = 38 * v + c77::alpha_index(c77::acall, ch);
  return v;
}

fstr<77> type4(int n12, const std::string& full, int iflip, int nrpt, int icq) {
  return payload({{1, 12, n12}, {13, 58, n58_of(full)}, {71, 1, iflip}, {72, 2, nrpt}, {74, 1, icq},
                  {75, 3, 4}});
}

// Which call a received message saves, with which parity flag and
// frequency, by message kind and lcommonft8b.  Success is taken at the
// moment of saving: a later test may still clear it.
TEST(Unpack77, CallsSavedByKindAndCommonFlag) {
  const int h12 = ihashcall("W9XYZ", 12);
  const int kBad = 32400;  // grid value that never decodes
  const struct {
    const char* what;
    fstr<77> c;
    bool lcommon;
    const char* saved;  // nullptr: nothing saved
    int flag, freq;
    bool ok;
  } cases[] = {
      {"standard, second call", standard(1, 2, kW9XYZ, kFN42), false, "W9XYZ", 0, 900, true},
      {"standard, CQ with report", standard(1, 2, kW9XYZ, 32440), false, "W9XYZ", 0, 900, false},
      {"standard, first call QRZ", standard(1, 1, kW9XYZ, kFN42), false, nullptr, 0, 0, false},
      {"standard, first call without lcommonft8b", standard(1, kAA1AAA, c77::NTOKENS + 5, kFN42), false,
       nullptr, 0, 0, true},
      {"standard, first call with lcommonft8b", standard(1, kAA1AAA, c77::NTOKENS + 5, kFN42), true,
       "AA1AAA", 0, -4, true},
      {"type 4 order 0, common", type4(h12, "PJ4/AA1AAA", 0, 0, 0), true, "PJ4/AA1AAA", 0, 900, true},
      {"type 4 order 0, RR73", type4(h12, "PJ4/AA1AAA", 0, 2, 0), false, "PJ4/AA1AAA", 1, -4, true},
      {"type 4 order 0, CQ", type4(h12, "PJ4/AA1AAA", 0, 0, 1), false, "PJ4/AA1AAA", 1, -4, true},
      {"type 4 order 0, RRR", type4(h12, "PJ4/AA1AAA", 0, 1, 0), false, "PJ4/AA1AAA", 0, -4, true},
      // Ends in ">" without a reply: saved first, failed afterwards.
      {"type 4 order 1, common", type4(h12, "PJ4/AA1AAA", 1, 0, 0), true, "PJ4/AA1AAA", 0, -4, false},
      {"type 4 order 1, 73", type4(h12, "PJ4/AA1AAA", 1, 3, 0), false, "PJ4/AA1AAA", -1, -4, true},
      {"type 4 order 1, no reply", type4(h12, "PJ4/AA1AAA", 1, 0, 0), false, nullptr, 0, 0, false},
      {"type 4, implausible full call", type4(h12, "K1ABC", 0, 2, 0), false, nullptr, 0, 0, false},
      {"beacon A", payload({{1, 28, kW9XYZ}, {29, 15, kFN42}, {44, 5, 1}, {72, 3, 6}}), false, "W9XYZ", 0, -4,
       true},
      {"beacon A, bad grid", payload({{1, 28, kW9XYZ}, {29, 15, kBad}, {44, 5, 1}, {72, 3, 6}}), false, nullptr,
       0, 0, false},
      {"RTTY", payload({{2, 28, kW9XYZ}, {30, 28, kAA1AAA}, {59, 3, 5}, {62, 13, 8021}, {75, 3, 3}}), false,
       nullptr, 0, 0, true},
      {"Field Day", payload({{1, 28, kW9XYZ}, {29, 28, kAA1AAA}, {58, 4, 1}, {65, 7, 16}, {72, 3, 3}}), true,
       nullptr, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_codec_state();
    packjt77.lcommonft8b = c.lcommon;
    fstr<37> msg;
    bool ok = !c.ok;
    unpack77(c.c, 1, msg, ok, 3, 900);
    EXPECT_EQ(ok, c.ok) << msg.view();
    if (!c.saved) {
      EXPECT_EQ(packjt77.nlast_calls(3), 0);
      continue;
    }
    ASSERT_EQ(packjt77.nlast_calls(3), 1);
    EXPECT_EQ(packjt77.last_calls(301), c.saved);
    EXPECT_EQ(packjt77.i10_last_calls(301), c.flag);
    EXPECT_EQ(packjt77.nfreq_last_calls(301), c.freq);
  }
}

// A call of three characters, the shortest that is kept, heard in full in
// one period is shown for its 10-, 12- and 22-bit hashes in the next; one
// of two characters is not kept.  The messages are those the packer makes.
TEST(Unpack77, ThreeCharacterCallsResolveTheirHashesLater) {
  reset_codec_state();
  packjt77.lcommonft8b = false;
  // Pending special messages, at the frequency the calls are heard on, for
  // the 10-bit hashes of K1A and of A1.
  for (int k : {1, 2}) {
    ft8_mod1.nfspecial(k) = 1500;
    ft8_mod1.n10special(k) = ihashcall(k == 1 ? "K1A" : "A1", 10);
    ft8_mod1.nispecial(k) = 1;
  }
  fillhash(1, false, 8, 15);
  // A1 is no call for the packer's call check; its field is built directly.
  fstr<13> a1("A1");
  int n28_a1 = 0;
  pack28(a1, n28_a1, 0);
  const struct { fstr<77> c; const char* msg; } heard[] = {
      {pack("CQ K1A FN42").c77, "CQ K1A FN42"},
      {standard(1, 2, n28_a1, kFN42), "CQ A1 FN42"},
      {pack("W9XYZ K1A/R EN37").c77, "W9XYZ K1A/R EN37"},
      // A suffix flag on a call this short is not shown either.
      {standard(1, kW9XYZ, n28_a1, 32425, 0, 0, 1), "W9XYZ A1 -10"},
  };
  for (const auto& h : heard) {
    fstr<37> msg;
    bool ok = false;
    unpack77(h.c, 1, msg, ok, 1, 1500);
    EXPECT_EQ(msg, h.msg);
    EXPECT_TRUE(ok) << h.msg;
  }
  ASSERT_EQ(packjt77.nlast_calls(1), 2);
  EXPECT_EQ(packjt77.last_calls(1), "K1A");
  EXPECT_EQ(packjt77.last_calls(2), "K1A/R");
  fillhash(1, true, 8, 15);

  const struct { const char* msg; const char* shown; } later[] = {
      {"<K1A> W9XYZ RRR", "<K1A> W9XYZ RRR"},                            // 22-bit
      {"<K1A> PJ4/AA1AAA RR73", "<K1A> PJ4/AA1AAA RR73"},                // 12-bit
      {"W9XYZ RR73; AA1AAA <K1A> -12", "W9XYZ RR73; AA1AAA <K1A> -12"},  // 10-bit
      {"<K1A/R> W9XYZ RRR", "<K1A/R> W9XYZ RRR"},
      {"W9XYZ RR73; AA1AAA <A1> -12", "W9XYZ RR73; AA1AAA <...> -12"},
  };
  for (const auto& l : later) {
    const auto p = pack(l.msg);
    EXPECT_EQ(unpack(p.c77, 1, 25).msg, l.shown) << l.msg;
  }
  // The 12- and 22-bit hashes of A1, built directly (the packer takes
  // "<A1>" for no call of a standard or nonstandard-call message).
  EXPECT_EQ(unpack(standard(1, c77::NTOKENS + ihashcall("A1", 22), kW9XYZ, 32402), 1, 25).msg,
            "<...> W9XYZ RRR");
  EXPECT_EQ(unpack(type4(ihashcall("A1", 12), "PJ4/AA1AAA", 0, 2, 0), 1, 25).msg,
            "<...> PJ4/AA1AAA RR73");
}

// Pack, then unpack as the engine's own transmission (transmit tables).
TEST(Unpack77, RoundTripEveryType) {
  reset_codec_state();
  const struct { const char* in; const char* out; int i3in = -1; int n3in = -1; } cases[] = {
      {"CQ W9XYZ EN37", "CQ W9XYZ EN37"},
      {"cq  dx w9xyz en37", "CQ DX W9XYZ EN37"},
      {"CQ 123 W9XYZ EN37", "CQ 123 W9XYZ EN37"},
      {"W9XYZ AA1AAA -10", "W9XYZ AA1AAA -10"},
      {"W9XYZ AA1AAA R-10", "W9XYZ AA1AAA R-10"},
      {"W9XYZ AA1AAA R -10", "W9XYZ AA1AAA -10"},
      {"W9XYZ AA1AAA -40", "W9XYZ AA1AAA -40"},
      {"W9XYZ AA1AAA RR73", "W9XYZ AA1AAA RR73"},
      {"W9XYZ AA1AAA RRR", "W9XYZ AA1AAA RRR"},
      {"W9XYZ AA1AAA 73", "W9XYZ AA1AAA 73"},
      {"W9XYZ AA1AAA R EN37", "W9XYZ AA1AAA R EN37"},
      {"W9XYZ AA1AAA EN37XY", "W9XYZ AA1AAA EN37"},
      {"W9XYZ AA1AAA", "W9XYZ AA1AAA"},
      {"W9XYZ/P AA1AAA EN37", "W9XYZ/P AA1AAA EN37"},
      {"W9XYZ AA1AAA/R EN37", "W9XYZ AA1AAA/R EN37"},
      {"PA/W9XYZ AA1AAA EN37", "W9XYZ AA1AAA EN37"},
      {"<K1ABC/7> AA1AAA EN37", "<K1ABC/7> AA1AAA EN37"},
      {"W9XYZ RR73; AA1AAA <UF0XYZ> -12", "W9XYZ RR73; AA1AAA <UF0XYZ> -12"},
      {"W9XYZ RR73; AA1AAA <UF0XYZ> +40", "W9XYZ RR73; AA1AAA <UF0XYZ> +32"},
      {"W9XYZ AA1AAA R 12B EMA", "W9XYZ AA1AAA R 12B EMA"},
      {"W9XYZ AA1AAA 20A GTA", "W9XYZ AA1AAA 20A GH"},
      {"123456789ABCDEF012", "123456789ABCDEF012"},
      {"00a", "A"},
      {"W9XYZ EN37 37", "W9XYZ EN37 37"},
      {"W9XYZ/P 37", "W9XYZ/P 37"},
      {"PA/W9XYZ 10", "PA/W9XYZ 10"},
      {"W9XYZ/7 10", "W9XYZ/7 10"},
      {"<W9XYZ> FN42AB", "<W9XYZ> FN42AB", 0, 6},
      {"<W9XYZ> FN42", "<W9XYZ> FN42", 0, 6},
      {"TU; W9XYZ AA1AAA 579 MA", "TU; W9XYZ AA1AAA 579 MA"},
      {"W9XYZ AA1AAA R 559 123", "W9XYZ AA1AAA R 559 0123"},
      {"<W9XYZ> PJ4/AA1AAA RR73", "<W9XYZ> PJ4/AA1AAA RR73"},
      {"PJ4/AA1AAA <W9XYZ> 73", "PJ4/AA1AAA <W9XYZ> 73"},
      {"CQ PJ4/AA1AAA", "CQ PJ4/AA1AAA"},
      {"<W9XYZ> <AA1AAA> R 570013 JO22AB", "<W9XYZ> <AA1AAA> R 570013 JO22AB"},
      {"TNX 73 GL", "TNX 73 GL"},
      {"HELLO WORLD 12345", "HELLO WORLD 1"},
      {"W9XYZ AA1AAA/P", "W9XYZ AA1AAA/"},
  };
  for (const auto& c : cases) {
    const auto p = pack(c.in, c.i3in, c.n3in, 1);
    const auto u = unpack(p.c77, 0, 26);
    EXPECT_EQ(u.msg, c.out) << c.in;
    EXPECT_TRUE(u.ok) << c.in;
  }
}

TEST(OwnCallRules, FirstCallAndDxpedition) {
  reset_codec_state();
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "AA1AAA";
  fillhash(1, false, 8, 0);
  clearhash();  // the own call is in no table
  const int own22 = ihashcall("K1ABC", 22);
  auto u = unpack(standard(1, c77::NTOKENS + own22, kW9XYZ, 32402), 1, 25);
  EXPECT_EQ(u.msg, "<K1ABC> W9XYZ RRR");
  EXPECT_TRUE(u.ok);
  packjt77.mycall13_set = 0;
  u = unpack(standard(1, c77::NTOKENS + own22, kW9XYZ, 32402), 1, 25);
  EXPECT_EQ(u.msg, "<...> W9XYZ RRR");
  packjt77.mycall13_set = 1;

  const auto dx = payload({{1, 28, kW9XYZ}, {29, 28, kAA1AAA + 1}, {57, 10, ihashcall("AA1AAA", 10)},
                           {67, 5, 9}, {72, 3, 1}});
  EXPECT_EQ(unpack(dx).msg, "W9XYZ RR73; AA1AAB <AA1AAA> -12");
  ft8_mod1.hiscall.blank();
  fillhash(1, false, 8, 0);
  EXPECT_EQ(unpack(dx).msg, "W9XYZ RR73; AA1AAB <AA1AAA> -12");
  // Unpacking for sending shows the own call for its 10-bit hash.
  const auto dxo = payload({{1, 28, kW9XYZ}, {29, 28, kAA1AAA}, {57, 10, ihashcall("K1ABC", 10)},
                            {67, 5, 9}, {72, 3, 1}});
  EXPECT_EQ(unpack(dxo, 0, 27).msg, "W9XYZ RR73; AA1AAA <K1ABC> -12");
}

TEST(OwnCallRules, NonstandardHashedFirst) {
  reset_codec_state();
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "AA1AAA/P";
  fillhash(1, false, 8, 0);
  const int own12 = ihashcall("K1ABC", 12);
  fstr<77> c = payload({{1, 12, own12}, {13, 58, 0}, {75, 3, 4}});
  // The full call AA1AAA/P, right-adjusted in 11 characters.
  long long v = 0;
  const std::string full = "   AA1AAA/P";
  for (char ch : full) v = 38 * v + c77::alpha_index(c77::acall, ch);
  c77::put_bits(c, 13, 58, v);

  const struct { bool txtimer, disk, mystd; int nlasttx; const char* partner; const char* text; } cases[] = {
      {false, false, true, 0, "AA1AAA/P", "<...> AA1AAA/P"},
      {false, true, true, 0, "AA1AAA/P", "<K1ABC> AA1AAA/P"},
      {true, false, true, 2, "AA1AAA/P", "<K1ABC> AA1AAA/P"},
      {true, false, true, 2, "W9XYZ", "<...> AA1AAA/P"},
      {true, false, true, 4, "W9XYZ", "<K1ABC> AA1AAA/P"},
      {true, false, false, 0, "W9XYZ", "<K1ABC> AA1AAA/P"},
  };
  for (const auto& k : cases) {
    ft8_mod1.ltxtimer = k.txtimer;
    ft8_mod1.ldiskdata = k.disk;
    ft8_mod1.lmycallstd = k.mystd;
    ft8_mod1.nlasttx = k.nlasttx;
    ft8_mod1.hiscall = k.partner;
    fillhash(1, false, 8, 0);
    EXPECT_EQ(unpack(c, 1, 25).msg, k.text) << k.txtimer << k.disk << k.mystd << k.nlasttx << k.partner;
  }
  // With a reply, the full call must be one of the active calls.
  ft8_mod1.ltxtimer = false;
  ft8_mod1.ldiskdata = false;
  c77::put_bits(c, 72, 2, 2);
  ft8_mod1.actcall = "W9XYZ,AA1AAA/P";
  EXPECT_EQ(unpack(c, 1, 25).msg, "<K1ABC> AA1AAA/P RR73");
  ft8_mod1.actcall = "W9XYZ";
  EXPECT_EQ(unpack(c, 1, 25).msg, "<...> AA1AAA/P RR73");
}

TEST(OwnCallRules, NonstandardHashedSecondAndEuVhf) {
  reset_codec_state();
  // Before any own call: stored hashes are 0, and EU VHF shows "<>".
  const auto eu = payload({{1, 12, 0}, {13, 22, 5}, {36, 3, 5}, {39, 11, 13},
                           {50, 25, c77::grid6_number24("JO22AB")}, {75, 3, 5}});
  auto u = unpack(eu);
  EXPECT_EQ(u.msg, "<> <...> 570013 JO22AB");
  EXPECT_TRUE(u.ok);

  ft8_mod1.mycall = "K1ABC";
  fillhash(1, false, 8, 0);
  const auto p = pack("PJ4/AA1AAA <K1ABC> 73");
  ASSERT_EQ(p.i3, 4);
  clearhash();
  EXPECT_EQ(unpack(p.c77, 0, 27).msg, "PJ4/AA1AAA <K1ABC> 73");
  // Received and addressed to our own nonstandard call: active calls.
  ft8_mod1.mycall = "PJ4/AA1AAA";
  ft8_mod1.lmycallstd = false;
  fillhash(1, false, 8, 0);
  clearhash();
  ft8_mod1.actcall = "W9XYZ,K1ABC";
  EXPECT_EQ(unpack(p.c77, 1, 25).msg, "PJ4/AA1AAA <K1ABC> 73");
  ft8_mod1.actcall = "W9XYZ,AB,K1ABC";
  EXPECT_EQ(unpack(p.c77, 1, 25).msg, "PJ4/AA1AAA <...> 73");
}

// The EU VHF rule: the first call is the own call's whenever its 12-bit
// hash matches, set or not; the second for sending whenever its 22-bit
// hash matches, and for receiving only when the lookup failed.
TEST(OwnCallRules, EuVhf) {
  const int w12 = ihashcall("W9XYZ", 12), w22 = ihashcall("W9XYZ", 22);
  const struct { int nrx; bool known; const char* text; } cases[] = {
      {1, true, "<K1ABC> <W9XYZ> 570013 JO22AB"},
      {1, false, "<K1ABC> <K1ABC> 570013 JO22AB"},
      {0, true, "<K1ABC> <K1ABC> 570013 JO22AB"},
      {0, false, "<K1ABC> <K1ABC> 570013 JO22AB"},
  };
  for (const auto& c : cases) {
    reset_codec_state();
    int n10, n12, n22;
    if (c.known) save_hash_mycall(fstr<13>("W9XYZ"), n10, n12, n22);
    // Own-call hashes that W9XYZ's fields match, with the own call not set.
    packjt77.mycall13 = "K1ABC";
    packjt77.mycall13_set = 0;
    packjt77.hashmy12 = w12;
    packjt77.hashmy22 = w22;
    const auto eu = payload({{1, 12, w12}, {13, 22, w22}, {36, 3, 5}, {39, 11, 13},
                             {50, 25, c77::grid6_number24("JO22AB")}, {75, 3, 5}});
    const auto u = unpack(eu, c.nrx, c.nrx == 0 ? 27 : 25);
    EXPECT_EQ(u.msg, c.text) << c.nrx << c.known;
    EXPECT_TRUE(u.ok);
  }
}

TEST(Chknstdcall, Cases) {
  const struct { const char* call; bool ok; } cases[] = {
      {"AA1AAA/P", true}, {"PJ4/AA1AAA", true}, {"QAB1/P", false}, {"0AB1/P", false},
      {"A/B", false},     {"/ABCD", false},     {"ABCD/", false},  {"AB//CD", false},
      {"AB CD", false},   {"ABC/DEF", false},   {"12AB/C", false}, {"A1BC", false},
      {"A12BC", false},   {"A1B2C", true},      {"1A2BCD", false}, {"A1BCDE", true},
      {"ABC1DE", false},  {"K1ABC/7/P", false}, {"AB/K1ABC/P", true},  {"A/B/C", false},
  };
  for (const auto& c : cases) {
    bool flag = true;
    chknstdcall(fstr<13>(c.call), flag);
    EXPECT_EQ(flag, c.ok) << c.call;
  }
}

TEST(Unpack77, ElevenCharacterRule) {
  reset_codec_state();
  const struct { const char* full; bool ok; } cases[] = {
      {"AA1AAA/1234", true}, {"AB/CDEFGHIJ", true}, {"ABCDEFGHIJ1", false}, {"AB1CDEFGH/X", false},
  };
  for (const auto& c : cases) {
    long long v = 0;
    for (char ch : std::string(c.full)) v = 38 * v + c77::alpha_index(c77::acall, ch);
    // Order flag 1 with a reply; unpacked for sending, so only the rule acts.
    const auto p = payload({{1, 12, 77}, {13, 58, v}, {71, 1, 1}, {72, 2, 1}, {75, 3, 4}});
    EXPECT_EQ(unpack(p, 0, 27).ok, c.ok) << c.full;
  }
}

TEST(Msgparser, SplitsDxpeditionTexts) {
  const struct { const char* in; const char* a; const char* b; int resolved; } cases[] = {
      {"W9XYZ RR73; AA1AAA <UF0XYZ> -12", "W9XYZ UF0XYZ RR73", "AA1AAA UF0XYZ -12", 1},
      {"W9XYZ RR73; AA1AAA <...> -12", "W9XYZ <...> RR73", "AA1AAA <...> -12", 0},
      // An eleven-character third call: the report is taken by position.
      {"W9XYZ RR73; AA1AAA <AB1CDEFGHIJ> -12", "W9XYZ AB1CDEFGHIJ RR73", "AA1AAA AB1CDEFGHIJ -12", 1},
      {"W9XYZ1 RR73; AA1AAA <AB1CDEFGHIJ> -12", "W9XYZ1 AB1CDEFGHIJ RR73", "AA1AAA AB1CDEFGHIJ -12", 1},
      {"K1 RR73; K2 <K3> -1", "K1 RR73; K2 <K3> -1", "", 0},
  };
  for (const auto& c : cases) {
    fstr<37> a(c.in), b;
    int resolved = 0;
    msgparser(a, b, resolved);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(resolved, c.resolved);
  }
}

// Random payloads (about one in eight of each type) never crash, keep
// every table access in range and give a printable text or a failure.
TEST(Unpack77, FuzzRandomPayloads) {
  reset_codec_state();
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "PJ4/AA1AAA";
  ft8_mod1.actcall = "W9XYZ,AA1AAA";
  fillhash(1, false, 8, 0);
  const unsigned seed = 20261217;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  int nok = 0;
  for (int it = 0; it < 200000; ++it) {
    fstr<77> c;
    for (int i = 1; i <= 77; ++i) c(i) = (rng() & 1) ? '1' : '0';
    const int nthr = 1 + static_cast<int>(rng() % 27);
    if (nthr <= 24 && packjt77.nlast_calls(nthr) > 0 && rng() % 64 == 0) packjt77.nlast_calls.fill(0);
    fstr<37> msg;
    bool ok = false;
    unpack77(c, static_cast<int>(rng() % 2), msg, ok, nthr, 1000);
    // Every text, accepted or not, is made of printable characters.
    for (char ch : msg.view()) ASSERT_TRUE(ch >= ' ' && ch <= '~') << c.view() << " " << msg.view();
    if (ok) {
      ++nok;
      ASSERT_FALSE(msg.is_blank() && c.sub(72, 77) == "000000") << c.view();
    }
    fstr<37> sd;
    bool sdok = false;
    unpack77sd(c, sd, sdok);
  }
  EXPECT_GT(nok, 0);
}

}  // namespace
}  // namespace zv
