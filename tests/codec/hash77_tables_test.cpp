// Call-sign hash, lookups, the three save routines and clearing.
#include <gtest/gtest.h>

#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

using test77::reset_codec_state;

// Builds distinct calls from a counter, so that a test can tell from the text which save a slot
// came from; kcall(1001) is K1001AB.
fstr<13> numbered(const char* head, int k, const char* tail = "") {
  std::string s = head;
  s += std::to_string(k);
  s += tail;
  return fstr<13>(s);
}
fstr<13> kcall(int k) { return numbered("K", k, "AB"); }

// The shorter hashes are the leading bits of the 22-bit one: for W9XYZ, 3982604 / 4096 truncates
// to 972 and 3982604 / 1024 to 3889. A blank call hashes to 0 at each width.
TEST(Ihashcall, WorkedValues) {
  const struct { const char* c; int h10, h12, h22; } cases[] = {
      {"W9XYZ", 972, 3889, 3982604},
      {"AA1AAA", 348, 1393, 1427419},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ihashcall(c.c, 10), c.h10) << c.c;
    EXPECT_EQ(ihashcall(c.c, 12), c.h12) << c.c;
    EXPECT_EQ(ihashcall(c.c, 22), c.h22) << c.c;
  }
  // Only the first 11 characters count.
  EXPECT_EQ(ihashcall("ABCDEFGHIJKLM", 22), ihashcall("ABCDEFGHIJKXY", 22));
}

TEST(HashTables, LookupsBeforeAndAfterSaving) {
  reset_codec_state();
  fstr<13> c;
  hash12(3889, c, 1);
  EXPECT_EQ(c, "<...>");
  int n10 = -1, n12 = -1, n22 = -1;
  save_hash_mycall(fstr<13>("W9XYZ"), n10, n12, n22);
  EXPECT_EQ(n10, 972);
  EXPECT_EQ(n12, 3889);
  EXPECT_EQ(n22, 3982604);
  hash10(972, c, 1);
  EXPECT_EQ(c, "<W9XYZ>");
  hash12(3889, c, 25);
  EXPECT_EQ(c, "<W9XYZ>");
  hash22(3982604, c, 24);
  EXPECT_EQ(c, "<W9XYZ>");
  // The receive tables are not the transmit tables.
  hash22(3982604, c, 26);
  EXPECT_EQ(c, "<...>");
  // Out-of-range hashes find nothing.
  for (int h : {-1, 1024}) {
    hash10(h, c, 1);
    EXPECT_EQ(c, "<...>");
  }
  hash12(4096, c, 1);
  EXPECT_EQ(c, "<...>");
  hash22(-1, c, 1);
  EXPECT_EQ(c, "<...>");
}

// The first and last slot of every table answers, and thread index 25
// still reads the receive tables, 26 the transmit tables.
TEST(HashTables, LookupsAtTheTableEnds) {
  reset_codec_state();
  packjt77_t& t = packjt77;
  t.calls10(0) = "RX10A";
  t.calls10(1023) = "RX10B";
  t.calls12(0) = "RX12A";
  t.calls12(4095) = "RX12B";
  t.txcalls10(0) = "TX10A";
  t.txcalls10(1023) = "TX10B";
  t.txcalls12(0) = "TX12A";
  t.txcalls12(4095) = "TX12B";
  // Full 22-bit tables: the last slot is searched too.
  for (int i = 1; i <= c77::kNhash22; ++i) {
    // Slot i gets hash i, so no two slots share one, and the last slot gets the largest 22-bit
    // value. Finding that value proves the search reaches the table's end.
    t.ihash22(i) = i == c77::kNhash22 ? c77::MAX22 - 1 : i;
    t.calls22(i) = i == c77::kNhash22 ? "RX22B" : (i == 1 ? "RX22A" : "OTHER");
  }
  // Direct writes bypass the insert routine, so the count has to be set by hand to match the full
  // table.
  t.nzhash = c77::kNhash22;
  for (int i = 1; i <= c77::kNtxhash22; ++i) {
    t.itxhash22(i) = i == c77::kNtxhash22 ? c77::MAX22 - 1 : i;
    t.txcalls22(i) = i == c77::kNtxhash22 ? "TX22B" : (i == 1 ? "TX22A" : "OTHER");
  }
  t.nztxhash = c77::kNtxhash22;
  const struct { void (*lookup)(int, fstr<13>&, int); int h; const char* rx; const char* tx; } cases[] = {
      {hash10, 0, "<RX10A>", "<TX10A>"},    {hash10, 1023, "<RX10B>", "<TX10B>"},
      {hash12, 0, "<RX12A>", "<TX12A>"},    {hash12, 4095, "<RX12B>", "<TX12B>"},
      {hash22, 1, "<RX22A>", "<TX22A>"},    {hash22, c77::MAX22 - 1, "<RX22B>", "<TX22B>"},
  };
  for (const auto& c : cases) {
    fstr<13> out;
    for (int nthr : {1, 24, 25}) {
      c.lookup(c.h, out, nthr);
      EXPECT_EQ(out, c.rx) << c.h << " thread " << nthr;
    }
    for (int nthr : {26, 27}) {
      c.lookup(c.h, out, nthr);
      EXPECT_EQ(out, c.tx) << c.h << " thread " << nthr;
    }
  }
}

// A result holds 13 characters. Twelve letters plus the opening bracket fill it and the closing
// one is lost; eleven letters leave room for both.
TEST(HashTables, LongCallsLoseTheClosingBracket) {
  reset_codec_state();
  int n10, n12, n22;
  save_hash_mycall(fstr<13>("ABCDEFGHIJKL"), n10, n12, n22);
  fstr<13> c;
  hash22(n22, c, 1);
  EXPECT_EQ(c, "<ABCDEFGHIJKL");
  // Only the first 11 characters are hashed, so this call has the same hash as the one above. The
  // save replaces the text of that entry instead of adding a second.
  save_hash_mycall(fstr<13>("ABCDEFGHIJK"), n10, n12, n22);
  hash22(n22, c, 1);
  EXPECT_EQ(c, "<ABCDEFGHIJK>");
}

// A leading "<" is dropped and the text is cut at ">". What remains needs at least three
// characters, so "<K1>A" shrinks to K1 and is refused. A leading blank and the unresolved "<...>"
// are refused too.
TEST(SaveHashCall, CleaningAndSlices) {
  reset_codec_state();
  const struct { const char* in; const char* saved; } cases[] = {
      {"<W9XYZ>", "W9XYZ"}, {"W9XYZ/P>X", "W9XYZ/P"}, {"<...>", nullptr},
      {" W9XYZ", nullptr},  {"AB", nullptr},           {"<AB>", nullptr},
      {"K1A", "K1A"},       {"<K1A>", "K1A"},           {"K1A>BC", "K1A"},
      {"<K1>A", nullptr},
  };
  for (const auto& c : cases) {
    // With the count back at 0 the next save lands at 301, the first place of slice 3. The count
    // is checked before the text because the previous row's call is still stored there.
    packjt77.nlast_calls.fill(0);
    save_hash_call(fstr<13>(c.in), 1, 3, 1500);
    if (c.saved) {
      ASSERT_EQ(packjt77.nlast_calls(3), 1) << c.in;
      EXPECT_EQ(packjt77.last_calls(301), c.saved);
      EXPECT_EQ(packjt77.i10_last_calls(301), 1);
      EXPECT_EQ(packjt77.nfreq_last_calls(301), 1500);
    } else {
      EXPECT_EQ(packjt77.nlast_calls(3), 0) << c.in;
    }
  }
  // Thread indices 25 and above (and nonsense ones) save nothing.
  packjt77.nlast_calls.fill(0);
  for (int nthr : {0, 25, 26, 100}) save_hash_call(fstr<13>("W9XYZ"), 0, nthr, -4);
  for (int t = 1; t <= 24; ++t) EXPECT_EQ(packjt77.nlast_calls(t), 0);
}

TEST(SaveHashCall, FullSlicesDropFurtherCalls) {
  reset_codec_state();
  for (int t : {1, 24}) {
    const int size = c77::nthrindex[t] - c77::nthrindex[t - 1];
    // Runs one save past the slice size. Counting starts at 0, so the call numbered size is the
    // one dropped, and the slice's last place holds number size - 1.
    for (int k = 0; k <= size; ++k) save_hash_call(numbered("CALL", k), 0, t, k);
    EXPECT_EQ(packjt77.nlast_calls(t), size) << t;
    // The last saved call is the size-th, at the slice end.
    EXPECT_EQ(packjt77.last_calls(c77::nthrindex[t]), numbered("CALL", size - 1));
  }
  // The surplus call of slice 1 must not spill into its neighbour.
  EXPECT_EQ(packjt77.nlast_calls(2), 0);
}

TEST(SaveHashMycall, OwnCallAndPartner) {
  reset_codec_state();
  // Setting mycall13 directly makes the save routine treat W9XYZ as the own call without a
  // fillhash run. It then stays out of the 12-bit table and takes its 10-bit slot only if that is
  // free.
  packjt77.mycall13 = "W9XYZ";
  int n10, n12, n22;
  // The own call's 10-bit slot is taken by another call first.
  packjt77.calls10(972) = "OTHER";
  save_hash_mycall(fstr<13>("W9XYZ"), n10, n12, n22);
  EXPECT_TRUE(packjt77.calls12(3889).is_blank());
  EXPECT_EQ(packjt77.calls10(972), "OTHER");
  EXPECT_EQ(packjt77.ihash22(1), 3982604);
  // A free slot is filled by the own call.
  packjt77.calls10(972).blank();
  save_hash_mycall(fstr<13>("W9XYZ"), n10, n12, n22);
  EXPECT_EQ(packjt77.calls10(972), "W9XYZ");
  // Any other call writes all three.
  save_hash_mycall(fstr<13>("AA1AAA"), n10, n12, n22);
  EXPECT_EQ(packjt77.calls10(348), "AA1AAA");
  EXPECT_EQ(packjt77.calls12(1393), "AA1AAA");
  EXPECT_EQ(packjt77.ihash22(1), 1427419);
  // New hashes enter at the front, so W9XYZ has moved to index 2. Saving it twice made one entry;
  // two entries give an nzhash of 3.
  EXPECT_EQ(packjt77.ihash22(2), 3982604);
  EXPECT_EQ(packjt77.nzhash, 3);
}

// After 1001 saves call k sits at index 1002 - k: K1001AB at 1, K500AB at 502 and K2AB at 1000.
// K1AB, the oldest, has dropped off the end.
TEST(Hash22, InsertionOrderReplacementAndOverflow) {
  reset_codec_state();
  int n10, n12, n22;
  for (int k = 1; k <= 1001; ++k) save_hash_mycall(kcall(k), n10, n12, n22);
  EXPECT_EQ(packjt77.nzhash, 1000);
  EXPECT_EQ(packjt77.calls22(1), "K1001AB");
  EXPECT_EQ(packjt77.calls22(1000), "K2AB");
  fstr<13> c;
  hash22(ihashcall("K1AB", 22), c, 1);
  EXPECT_EQ(c, "<...>");
  // A hash already present: the text is replaced in place, the order kept.
  const int h = ihashcall("K500AB", 22);
  // A planted text makes the replacement visible; the assertion after it confirms that index 502
  // really holds this hash.
  packjt77.calls22(502) = "OLD";
  ASSERT_EQ(packjt77.ihash22(502), h);
  c77::insert_hash22(fstr<13>("NEW"), h);
  EXPECT_EQ(packjt77.calls22(502), "NEW");
  EXPECT_EQ(packjt77.calls22(1), "K1001AB");
}

// With save flag 0 only the 12-bit hash is returned: n10 and n22 keep their -1 and no table
// changes. Flag 1 stores the call in all three transmit tables, unless it is the own call.
TEST(SaveHashTxcall, SaveFlagAndOwnCall) {
  reset_codec_state();
  int n10 = -1, n12 = -1, n22 = -1;
  save_hash_txcall(fstr<13>("<W9XYZ>"), n10, n12, n22, 0);
  EXPECT_EQ(n12, 3889);
  EXPECT_EQ(n10, -1);
  EXPECT_EQ(n22, -1);
  EXPECT_TRUE(packjt77.txcalls12(3889).is_blank());
  EXPECT_EQ(packjt77.nztxhash, 1);

  save_hash_txcall(fstr<13>("<W9XYZ>"), n10, n12, n22, 1);
  EXPECT_EQ(packjt77.txcalls12(3889), "W9XYZ");
  EXPECT_EQ(packjt77.txcalls10(972), "W9XYZ");
  fstr<13> c;
  hash22(3982604, c, 26);
  EXPECT_EQ(c, "<W9XYZ>");

  // The own call does not enter the 10- and 12-bit transmit tables.
  packjt77.mycall13 = "AA1AAA";
  save_hash_txcall(fstr<13>("AA1AAA"), n10, n12, n22, 1);
  EXPECT_TRUE(packjt77.txcalls12(1393).is_blank());
  EXPECT_TRUE(packjt77.txcalls10(348).is_blank());
  EXPECT_EQ(packjt77.itxhash22(1), 1427419);

  // The 22-bit transmit table keeps the five newest.
  for (int k = 1; k <= 6; ++k) save_hash_txcall(kcall(k), n10, n12, n22, 1);
  // Eight different calls have been saved by now, but the count stops at 5. W9XYZ, AA1AAA and K1AB
  // have been pushed out.
  EXPECT_EQ(packjt77.nztxhash, 5);
  EXPECT_EQ(packjt77.txcalls22(1), "K6AB");
  EXPECT_EQ(packjt77.txcalls22(5), "K2AB");
}

// The saved call keeps its place and text in slice 2 but loses its flag and frequency, so a later
// merge can no longer use it to resolve a pending entry. Pending entries lose frequency and hash,
// while their parity stays.
TEST(Clearhash, EmptiesReceiveSideOnly) {
  reset_codec_state();
  int n10, n12, n22;
  save_hash_mycall(fstr<13>("W9XYZ"), n10, n12, n22);
  save_hash_txcall(fstr<13>("AA1AAA"), n10, n12, n22, 1);
  save_hash_call(fstr<13>("UF0XYZ"), 1, 2, 700);
  packjt77.mycall13_0 = "K1ABC";
  ft8_mod1.nfspecial(1) = 1500;
  ft8_mod1.n10special(1) = 12;
  ft8_mod1.nispecial(1) = 1;
  clearhash();
  fstr<13> c;
  hash22(3982604, c, 1);
  EXPECT_EQ(c, "<...>");
  hash10(972, c, 1);
  EXPECT_EQ(c, "<...>");
  EXPECT_EQ(packjt77.nzhash, 2);  // kept
  hash22(1427419, c, 26);
  EXPECT_EQ(c, "<AA1AAA>");  // transmit tables kept
  EXPECT_EQ(packjt77.nlast_calls(2), 1);
  EXPECT_EQ(packjt77.last_calls(201), "UF0XYZ");
  EXPECT_EQ(packjt77.i10_last_calls(201), 0);
  EXPECT_EQ(packjt77.nfreq_last_calls(201), -4);
  EXPECT_EQ(packjt77.mycall13_0, "K1ABC");
  EXPECT_EQ(ft8_mod1.nfspecial(1), -4);
  EXPECT_EQ(ft8_mod1.n10special(1), -4);
  EXPECT_EQ(ft8_mod1.nispecial(1), 1);
}

}  // namespace
}  // namespace zv
