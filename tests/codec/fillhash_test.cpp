// Heard-call merge: pending special messages, the merge into the receive
// tables, own and partner call hashing, and the active-call list.
#include <gtest/gtest.h>

#include "codec/packjt77.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

using test77::reset_codec_state;

// Slot 348 of calls10. The longer hashes of the same call share its leading bits: 1393 / 4 and
// 1427419 / 4096 both truncate to 348.
constexpr int kH = 348;  // 10-bit hash of AA1AAA

// Writes one pending special message straight into the three parallel arrays. Call it after any
// clearhash, which sets frequency and hash back to -4.
void add_special(int k, int freq, int hash, int parity) {
  ft8_mod1.nfspecial(k) = freq;
  ft8_mod1.n10special(k) = hash;
  ft8_mod1.nispecial(k) = parity;
}

bool resolved_by(const char* call) { return packjt77.calls10(kH) == call; }

// Each row runs one cycle: fillhash with false prepares, a call heard at f is saved, and fillhash
// with true merges it against the entry at 1500. An offset of 3 matches and 4 does not; offsets of
// 60, 120 and 123 match while lcommonft8b is false, and 60 fails once it is true.
TEST(FillhashMerge, ResolutionByFrequency) {
  const struct { int f; bool lcommon; int nsec; int nmode; bool resolves; } cases[] = {
      {1440, false, 15, 8, true},  {1440, true, 15, 8, false},  // d = 60
      {1497, false, 15, 8, true},  {1497, true, 15, 8, true},   // d = 3
      {1496, false, 15, 8, false}, {1496, true, 15, 8, false},  // d = 4
      {1380, false, 45, 8, true},  {1623, false, 15, 8, true},  // d = 120, 123
      {1500, false, 30, 8, false}, {1500, false, 0, 8, false},  // parity 0
      {1500, false, 7, 4, true},   {1500, false, 22, 4, true},  // FT4 parity 1
      {1500, false, 15, 4, false}, {1500, false, 46, 4, true},
      {-4, false, 15, 8, false},                                // no frequency recorded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "f " << c.f << " common " << c.lcommon << " nsec " << c.nsec
                                    << " mode " << c.nmode);
    reset_codec_state();
    packjt77.lcommonft8b = c.lcommon;
    add_special(1, 1500, kH, 1);
    // Preparation empties the slices, so it has to run before the save or the merge would find no
    // call.
    fillhash(2, false, c.nmode, c.nsec);
    // Flag 0 leaves frequency and period parity to decide. The entry has parity 1, so FT8 seconds
    // 15 and 45 can match, 0 and 30 cannot.
    save_hash_call(fstr<13>("AA1AAA"), 0, 2, c.f);
    fillhash(2, true, c.nmode, c.nsec);
    EXPECT_EQ(resolved_by("AA1AAA"), c.resolves);
    EXPECT_EQ(ft8_mod1.nfspecial(1), c.resolves ? -4 : 1500);
    // The merge writes the 12- and 22-bit tables in every case.
    EXPECT_EQ(packjt77.calls12(1393), "AA1AAA");
    EXPECT_EQ(packjt77.ihash22(1), 1427419);
  }
}

// The saved frequency is -4 here, so the flag alone can resolve. Flag 1 needs the current period
// to have the entry's parity, as at second 15. Flag -1 needs the opposite, as at second 30, and
// fails there when lcommonft8b is true.
TEST(FillhashMerge, ResolutionByParityFlag) {
  const struct { int flag; bool lcommon; int nsec; bool resolves; } cases[] = {
      {1, false, 15, true},   {1, true, 15, true},    {1, false, 30, false},
      {-1, false, 30, true},  {-1, true, 30, false},  {-1, false, 15, false},
      {0, false, 15, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " common " << c.lcommon << " nsec " << c.nsec);
    reset_codec_state();
    packjt77.lcommonft8b = c.lcommon;
    add_special(1, 1500, kH, 1);
    fillhash(1, false, 8, c.nsec);
    save_hash_call(fstr<13>("AA1AAA"), c.flag, 1, -4);
    fillhash(1, true, 8, c.nsec);
    EXPECT_EQ(resolved_by("AA1AAA"), c.resolves);
    if (c.resolves) {
      EXPECT_EQ(packjt77.i10_last_calls(1), 0);
    }
  }
}

TEST(FillhashMerge, OwnCallNeverResolvesAndStaysOutOfTheTwelveBitTable) {
  reset_codec_state();
  ft8_mod1.mycall = "AA1AAA";
  fillhash(1, false, 8, 15);
  // Preparation has just stored the own call in this free slot; left there, it would make the
  // blank check below fail whatever the merge does.
  packjt77.calls10(kH).blank();
  clearhash();
  // Flag and frequency both fit this entry, so the call being the own one is all that keeps it
  // pending.
  add_special(1, 1500, kH, 1);
  save_hash_call(fstr<13>("AA1AAA"), 1, 1, 1500);
  fillhash(1, true, 8, 15);
  EXPECT_TRUE(packjt77.calls10(kH).is_blank());
  EXPECT_EQ(ft8_mod1.nfspecial(1), 1500);
  EXPECT_TRUE(packjt77.calls12(1393).is_blank());
  EXPECT_EQ(packjt77.ihash22(1), 1427419);
}

// One heard call settles one entry. The flag fits both, the entry at 900 goes, and the one at 1200
// moves to index 1 with its hash and parity.
TEST(FillhashMerge, SameHashTwiceResolvesOnlyTheFirst) {
  reset_codec_state();
  add_special(1, 900, kH, 1);
  add_special(2, 1200, kH, 1);
  fillhash(1, false, 8, 15);
  save_hash_call(fstr<13>("AA1AAA"), 1, 1, -4);
  fillhash(1, true, 8, 15);
  EXPECT_EQ(ft8_mod1.nfspecial(1), 1200);
  EXPECT_EQ(ft8_mod1.n10special(1), kH);
  EXPECT_EQ(ft8_mod1.nispecial(1), 1);
  EXPECT_EQ(ft8_mod1.nfspecial(2), -4);
}

TEST(FillhashMerge, CompactionKeepsPendingOrder) {
  reset_codec_state();
  // Six entries with distinct hashes; calls resolve entries 2 and 4.
  const char* calls[6] = {"K1AA", "K1AB", "K1AC", "K1AD", "K1AE", "K1AF"};
  for (int k = 1; k <= 6; ++k) add_special(k, 100 * k, ihashcall(calls[k - 1], 10), 1);
  fillhash(3, false, 8, 15);
  // Entry 2 is resolved by frequency from slice 3, entry 4 by flag from slice 2. K1AD carries no
  // frequency, so its hash picks the entry.
  save_hash_call(fstr<13>(calls[1]), 0, 3, 200);
  save_hash_call(fstr<13>(calls[3]), 1, 2, -4);
  fillhash(3, true, 8, 15);
  const int expect_f[12] = {100, 300, 500, 600, -4, -4, -4, -4, -4, -4, -4, -4};
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(ft8_mod1.nfspecial(k), expect_f[k - 1]) << k;
  EXPECT_EQ(ft8_mod1.n10special(2), ihashcall(calls[2], 10));
  EXPECT_EQ(ft8_mod1.n10special(5), -4);
}

TEST(FillhashPrepare, OwnAndPartnerCalls) {
  reset_codec_state();
  // The own call arriving while its 10-bit slot is taken leaves the slot.
  // The partner's call takes its slot in any case.
  packjt77.calls10(972) = "OTHER";
  packjt77.calls10(kH) = "OTHER";
  ft8_mod1.mycall = "W9XYZ";
  ft8_mod1.hiscall = "AA1AAA";
  fillhash(4, false, 8, 0);
  EXPECT_EQ(packjt77.mycall13_set, 1);
  EXPECT_EQ(packjt77.hashmy10, 972);
  EXPECT_EQ(packjt77.hashmy12, 3889);
  EXPECT_EQ(packjt77.hashmy22, 3982604);
  EXPECT_EQ(packjt77.calls10(972), "OTHER");
  EXPECT_EQ(packjt77.dxcall13_set, 1);
  EXPECT_EQ(packjt77.hashdx10, kH);
  EXPECT_EQ(packjt77.hashdx12, 1393);
  EXPECT_EQ(packjt77.calls10(kH), "AA1AAA");
  EXPECT_EQ(packjt77.calls12(1393), "AA1AAA");

  // Slices are emptied before each decode.
  save_hash_call(fstr<13>("K1ABC"), 0, 4, 10);
  fillhash(4, false, 8, 0);
  EXPECT_EQ(packjt77.nlast_calls(4), 0);

  // A two-character own call hashes nothing; going back hashes nothing anew.
  ft8_mod1.mycall = "W9";
  ft8_mod1.hiscall.blank();
  fillhash(4, false, 8, 0);
  // Too short a call clears the set flag but leaves W9XYZ remembered in mycall13_0. Returning to
  // W9XYZ therefore counts as no change, and the flag stays 0.
  EXPECT_EQ(packjt77.mycall13_set, 0);
  EXPECT_EQ(packjt77.mycall13_0, "W9XYZ");
  EXPECT_EQ(packjt77.dxcall13_set, 0);
  ft8_mod1.mycall = "W9XYZ";
  ft8_mod1.hiscall = "AA1AAA";
  fillhash(4, false, 8, 0);
  EXPECT_EQ(packjt77.mycall13_set, 0);
  EXPECT_EQ(packjt77.dxcall13_set, 0);
}

// Three characters are enough for the own and the partner's call to be
// hashed and stored; two are not.
TEST(FillhashPrepare, ThreeCharacterOwnAndPartnerCalls) {
  reset_codec_state();
  ft8_mod1.mycall = "K1A";
  ft8_mod1.hiscall = "W9X";
  fillhash(1, false, 8, 0);
  EXPECT_EQ(packjt77.mycall13_set, 1);
  EXPECT_EQ(packjt77.hashmy12, ihashcall("K1A", 12));
  EXPECT_EQ(packjt77.hashmy22, ihashcall("K1A", 22));
  // The own call is inserted first; the partner's then goes in at the front and pushes K1A to
  // index 2.
  EXPECT_EQ(packjt77.ihash22(2), ihashcall("K1A", 22));
  EXPECT_EQ(packjt77.dxcall13_set, 1);
  EXPECT_EQ(packjt77.hashdx10, ihashcall("W9X", 10));
  EXPECT_EQ(packjt77.calls12(ihashcall("W9X", 12)), "W9X");
  fstr<13> c;
  hash10(ihashcall("W9X", 10), c, 1);
  EXPECT_EQ(c, "<W9X>");
  hash22(ihashcall("K1A", 22), c, 1);
  EXPECT_EQ(c, "<K1A>");

  reset_codec_state();
  ft8_mod1.mycall = "K1";
  ft8_mod1.hiscall = "W9";
  fillhash(1, false, 8, 0);
  EXPECT_EQ(packjt77.mycall13_set, 0);
  EXPECT_EQ(packjt77.dxcall13_set, 0);
  // nzhash stands one above the number of entries until the table is full, so 1 means nothing was
  // inserted.
  EXPECT_EQ(packjt77.nzhash, 1);
  EXPECT_TRUE(packjt77.calls12(ihashcall("W9", 12)).is_blank());
}

// Commas split the text into five fields of 13 characters. The fifth takes the whole rest, as in
// E1E,F1F, and an item of 16 letters is cut to 13. A leading comma gives an empty first field, and
// a two-character list gives nothing.
TEST(ParseActcall, Lists) {
  const struct { const char* list; const char* out[5]; } cases[] = {
      {"W9XYZ,AA1AAA,UF0XYZ", {"W9XYZ", "AA1AAA", "UF0XYZ", "", ""}},
      {"W9XYZ", {"W9XYZ", "", "", "", ""}},
      {"W9XYZ, AA1AAA", {"W9XYZ", "", "", "", ""}},
      {"A1A,B1B,C1C,D1D,E1E,F1F", {"A1A", "B1B", "C1C", "D1D", "E1E,F1F"}},
      {",W9XYZ", {"", "W9XYZ", "", "", ""}},
      {"ABCDEFGHIJKLMNOP,W9XYZ", {"ABCDEFGHIJKLM", "W9XYZ", "", "", ""}},
      {"W9", {"", "", "", "", ""}},
      // 64 characters: five calls of 12 with four commas.
      {"AAAAAAAAAAA1,BBBBBBBBBBB2,CCCCCCCCCCC3,DDDDDDDDDDD4,EEEEEEEEEEE5",
       {"AAAAAAAAAAA1", "BBBBBBBBBBB2", "CCCCCCCCCCC3", "DDDDDDDDDDD4", "EEEEEEEEEEE5"}},
  };
  for (const auto& c : cases) {
    ft8_mod1.actcall = c.list;
    farray<fstr<13>, 1, 5> out;
    parse_actcall(out);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(out(k), c.out[k - 1]) << c.list << " item " << k;
  }
}

}  // namespace
}  // namespace zv
