// SuperFox message lines: payload fields to the texts a receiver prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/packjt.h"
#include "codec/packjt77.h"
#include "superfox/sfox_synth.h"
#include "superfox/superfox.h"

namespace zv {
namespace {

// Payload bits (1-based positions) to the 47 symbols of xdec.
struct payload {
  // 329 bits are 47 symbols of 7 bits. A field that a test leaves out reads as zero, which means
  // message type 0, empty slots, report code 0 and signature 0.
  std::string bits = std::string(329, '0');
  // Writes v with its highest bit first, at 1-based position `first`: put(286, 5, 10) stores 01010
  // at positions 286 to 290. Nothing checks the range, so first + width - 1 must stay within 329.
  void put(int first, int width, unsigned long long v) {
    for (int i = 0; i < width; ++i) bits[static_cast<std::size_t>(first - 1 + i)] = static_cast<char>('0' + ((v >> (width - 1 - i)) & 1));
  }
  // Call fields are 28 bits wide and lie end to end: the Fox call at 1, then Hound slot k at 28 *
  // k + 1, so slot 7 starts at 197.
  void call(int first, const char* c) {
    fstr<13> c13(c);
    int n28 = 0;
    pack28(c13, n28, 0);
    put(first, 28, static_cast<unsigned>(n28));
  }
  // Packs the bits into symbols and collects the lines that sfox_unpack hands to its callback.
  // `nsig` works both ways: going in, 0 suppresses the $VERIFY$ line, and coming back it holds the
  // signature, which `sig_out` passes on.
  std::vector<std::string> lines(int nsig = 1, int* sig_out = nullptr) const {
    // Only the first 47 of the 50 symbols are filled; the last three stay zero.
    std::uint8_t x[50] = {};
    for (int s = 0; s < 47; ++s)
      for (int k = 0; k < 7; ++k) x[s] = static_cast<std::uint8_t>(2 * x[s] + (bits[static_cast<std::size_t>(7 * s + k)] - '0'));
    std::vector<std::string> out;
    fstr<13> fox;
    sfox_unpack(123430, x, -12, 750.4f, 0.3f, fox, nsig, [&](const std::string& l) { out.push_back(l); });
    if (sig_out) *sig_out = nsig;
    return out;
  }
};

// Drops the 23 characters before the text: time 6, level 4, offset 5, frequency 5 and " ~ " 3. A
// shorter line would make substr throw.
std::vector<std::string> texts(const std::vector<std::string>& lines) {
  std::vector<std::string> t;
  for (const auto& l : lines) t.push_back(l.substr(23));
  return t;
}

TEST(SfoxUnpack, LineLayout) {
  payload p;
  p.call(1, "K1ABC");
  const auto l = p.lines();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0], "123430 -12  0.3  750 ~ $VERIFY$ K1ABC 000000");
  EXPECT_EQ(l[0][21], '~');
}

// The Fox call and nine Hound slots fill bits 1 to 280; the 5-bit reports follow from 281, the
// first for slot 6. A report code is the level plus 18, so 10 gives -08, while 31 stands for RR73.
// The call in slot 1 has no report field and always reads RR73 here.
TEST(SfoxUnpack, ReportCodesInSlotsSixToNine) {
  struct { int code; const char* text; } cases[] = {{0, "-18"}, {10, "-08"}, {18, "+00"}, {30, "+12"}, {31, "RR73"}};
  for (const auto& c : cases) {
    payload p;
    p.call(1, "K1ABC");
    p.call(28 * 1 + 1, "W9XYZ");
    p.call(28 * 7 + 1, "G4DEF");
    p.put(281 + 5, 5, static_cast<unsigned>(c.code));  // report 2 belongs to slot 7
    const auto t = texts(p.lines(0));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], "W9XYZ K1ABC RR73");
    EXPECT_EQ(t[1], std::string("G4DEF K1ABC ") + c.text);
  }
}

// Two CQ slots and the flag at bit 306 together still give a single CQ line, the unpadded one of
// the slots.
TEST(SfoxUnpack, CqSlotsAndTheCqFlag) {
  payload p;
  p.call(1, "K1ABC");
  p.call(29, "CQ");
  p.call(57, "CQ");
  p.put(306, 1, 1);
  EXPECT_EQ(texts(p.lines(0)), std::vector<std::string>({"CQ K1ABC"}));

  payload q;
  q.call(1, "K1ABC");
  q.put(306, 1, 1);
  // The flag alone: the Fox call padded to 13 characters.
  EXPECT_EQ(texts(q.lines(0)), std::vector<std::string>({"CQ K1ABC        "}));
}

// Both 203514677 and 0 mark a slot without a call. The call after them in slot 3 must still
// appear, so an empty slot is passed over and does not end the scan.
TEST(SfoxUnpack, EmptySlotCodesAreSkipped) {
  payload p;
  p.call(1, "K1ABC");
  p.put(29, 28, 203514677);
  p.put(57, 28, 0);
  p.call(85, "W9XYZ");
  EXPECT_EQ(texts(p.lines(0)), std::vector<std::string>({"W9XYZ K1ABC RR73"}));
}

// The signature takes the 20 bits from 307, so its largest value is 1048575. Six digits are a
// minimum width: smaller values get leading zeros and larger ones keep their seventh digit. With
// nsig 0 no line is printed, yet the value still comes back.
TEST(SfoxUnpack, SignatureIsReturnedAndPrintedInFull) {
  struct { unsigned sig; int nsig; const char* line; } cases[] = {
      {0, 1, "$VERIFY$ K1ABC 000000"},
      {4711, 1, "$VERIFY$ K1ABC 004711"},
      {999999, 1, "$VERIFY$ K1ABC 999999"},
      {1000000, 1, "$VERIFY$ K1ABC 1000000"},
      {1048575, 1, "$VERIFY$ K1ABC 1048575"},
      {4711, 0, nullptr},
  };
  for (const auto& c : cases) {
    payload p;
    p.call(1, "K1ABC");
    p.put(307, 20, c.sig);
    int sig = -1;
    const auto t = texts(p.lines(c.nsig, &sig));
    EXPECT_EQ(sig, static_cast<int>(c.sig));
    if (c.line) {
      EXPECT_EQ(t, std::vector<std::string>({c.line}));
    } else {
      EXPECT_TRUE(t.empty());
    }
  }
}

// In type 2 the reports start at 141, after the Fox call and four Hound slots, and the two 71-bit
// text halves start at 161 and 232. Code 13 gives 13 - 18 = -05.
TEST(SfoxUnpack, FreeTextMessage) {
  payload p;
  p.put(327, 3, 2);
  p.call(1, "K1ABC");
  p.call(29, "W9XYZ");
  p.put(141, 5, 13);
  fstr<71> a, b;
  packtext77("TNX FOR QSO", a);
  packtext77(" ", b);
  // packtext77 delivers the characters '0' and '1', the form `bits` holds, so they are copied
  // without conversion.
  for (int i = 1; i <= 71; ++i) p.bits[static_cast<std::size_t>(160 + i - 1)] = a(i), p.bits[static_cast<std::size_t>(231 + i - 1)] = b(i);
  const auto t = texts(p.lines(0));
  ASSERT_EQ(t.size(), 2u);
  // Each half is 13 characters, right-justified: two blanks and the 11 characters of the text,
  // then 13 blanks for the empty half. The text line comes before the Hound lines.
  EXPECT_EQ(t[0], "  TNX FOR QSO             ");
  EXPECT_EQ(t[1], "W9XYZ K1ABC -05");
  // An all-blank text still gives its line of 26 blanks.
  payload q;
  q.put(327, 3, 2);
  q.call(1, "K1ABC");
  for (int i = 1; i <= 71; ++i) q.bits[static_cast<std::size_t>(160 + i - 1)] = b(i), q.bits[static_cast<std::size_t>(231 + i - 1)] = b(i);
  EXPECT_EQ(texts(q.lines(0)), std::vector<std::string>({std::string(26, ' ')}));
}

// The CQ of message type 3 from the compound Fox call KH1/KH7Z: the call
// left-justified in base 38 and the grid EN37; the rest is for the caller.
payload compound_fox_cq() {
  // The three trailing blanks matter: each is a digit 0 that still multiplies by 38, and without
  // them the call would not be left-justified in its 11 places.
  const std::string call = "KH1/KH7Z   ";
  const std::string alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
  unsigned long long n = 0;
  // A character's value is its index in the alphabet: K is 21 and H is 18, so n runs 21, then 21 *
  // 38 + 18 = 816. Eleven such digits stay below 2^58, the width of the field.
  for (char c : call) n = 38 * n + alphabet.find(c);
  payload p;
  p.put(327, 3, 3);
  p.put(1, 58, n);
  fstr<4> grid("EN37");
  int ng = 0;
  bool text = false;
  packgrid(grid, ng, text);
  p.put(59, 15, static_cast<unsigned>(ng));
  return p;
}

TEST(SfoxUnpack, CompoundFoxCall) {
  // With the empty-text code.
  payload p = compound_fox_cq();
  // The code sits where the free text would start, and no text line may come from it.
  p.put(74, 32, 203514677);
  EXPECT_EQ(texts(p.lines(1)), std::vector<std::string>({"CQ KH1/KH7Z EN37", "$VERIFY$ KH1/KH7Z 000000"}));
}

// Hashed calls as the tables resolve them: a resolved Fox call is shown
// bare (its verification line too), an unresolved one as "<...>"; Hound
// calls keep their brackets, and a slot is cut at 22 characters.
TEST(SfoxUnpack, HashedFoxCallsAndLongSlots) {
  // The calls must be in the hash tables before any line is unpacked. The three numbers returned
  // are not needed; VP8/AB1CD is not entered, so its case shows "<...>".
  int n10 = 0, n12 = 0, n22 = 0;
  save_hash_mycall(fstr<13>("KH1/KH7Z"), n10, n12, n22);
  save_hash_mycall(fstr<13>("PJ4/W9XYZ"), n10, n12, n22);
  struct c {
    int i3;
    const char* fox;
    const char* hound;
    std::vector<std::string> want;
  };
  // The type 2 case leaves its text bits zero, which decode to blanks, so a line of 26 blanks
  // comes before the Hound line.
  const std::vector<c> cases = {
      {0, "<KH1/KH7Z>", "W9XYZ", {"W9XYZ KH1/KH7Z RR73", "$VERIFY$ KH1/KH7Z 000000"}},
      {2, "<KH1/KH7Z>", "W9XYZ", {std::string(26, ' '), "W9XYZ KH1/KH7Z -18", "$VERIFY$ KH1/KH7Z 000000"}},
      {0, "<VP8/AB1CD>", "W9XYZ", {"W9XYZ <...> RR73", "$VERIFY$ <...> 000000"}},
      // 11 + 1 + 8 characters and " RR73": cut to 22.
      {0, "<KH1/KH7Z>", "<PJ4/W9XYZ>", {"<PJ4/W9XYZ> KH1/KH7Z R", "$VERIFY$ KH1/KH7Z 000000"}},
  };
  for (const auto& k : cases) {
    payload p;
    p.put(327, 3, static_cast<unsigned>(k.i3));
    p.call(1, k.fox);
    p.call(29, k.hound);
    EXPECT_EQ(texts(p.lines(1)), k.want) << k.fox << " / " << k.hound << ", i3 " << k.i3;
  }
}

// The free text of a compound-call message is printed only when it holds
// something: all blanks, or only dots (trailing dots become blanks), give
// no text line.
TEST(SfoxUnpack, CompoundFoxCallTextLine) {
  struct c {
    const char* first13;
    const char* second13;
    std::vector<std::string> want;
  };
  // In the last case each half is right-justified in 13 characters: six blanks and "QRV 20M", then
  // nine blanks and "TNX." with its dot turned into a blank.
  const std::vector<c> cases = {
      {" ", " ", {"CQ KH1/KH7Z EN37"}},
      {"....", ".............", {"CQ KH1/KH7Z EN37"}},
      {"QRV 20M", "TNX.", {"CQ KH1/KH7Z EN37", "      QRV 20M         TNX "}},
  };
  for (const auto& k : cases) {
    payload p = compound_fox_cq();
    fstr<71> a, b;
    packtext77(fstr<13>(k.first13), a);
    packtext77(fstr<13>(k.second13), b);
    // The halves start at 1-based positions 74 and 145, directly behind the 58-bit call and the
    // 15-bit grid.
    for (int i = 1; i <= 71; ++i) {
      p.bits[static_cast<std::size_t>(73 + i - 1)] = a(i);
      p.bits[static_cast<std::size_t>(144 + i - 1)] = b(i);
    }
    EXPECT_EQ(texts(p.lines(0)), k.want) << "\"" << k.first13 << "\" \"" << k.second13 << "\"";
  }
}

// Runs the synthesiser's parser and frame builder straight into sfox_unpack. The lines come in
// slot order, not in the order typed: both RR73 Hounds come before G4DEF with its report, then the
// CQ from the flag, and the signature last.
TEST(SfoxUnpack, SynthesisedStandardMessageReadsBack) {
  sfox::message m;
  std::string error;
  ASSERT_TRUE(sfox::parse_message("K1ABC W9XYZ RR73 G4DEF -7 JA1XYZ RR73 CQ SIG=654321", m, error)) << error;
  sfox::frame f;
  ASSERT_TRUE(sfox::make_frame(m, f, error)) << error;
  std::vector<std::string> out;
  fstr<13> fox;
  int nsig = 1;
  sfox_unpack(0, f.symbols50.data(), 0, 750.0f, 0.0f, fox, nsig, [&](const std::string& l) { out.push_back(l.substr(23)); });
  EXPECT_EQ(out, std::vector<std::string>({"W9XYZ K1ABC RR73", "JA1XYZ K1ABC RR73", "G4DEF K1ABC -07",
                                           "CQ K1ABC        ", "$VERIFY$ K1ABC 654321"}));
}

}  // namespace
}  // namespace zv
