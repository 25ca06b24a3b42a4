// FT4 frame tables: channel tones of messages, the scrambling, the sync
// bits as the demodulator sees them, and the a-priori tables built from
// the packer.
#include <gtest/gtest.h>

#include <string>

#include "codec/packjt77.h"
#include "fec/fec.h"
#include "ft4/ft4_passes.h"
#include "ft4_test_util.h"
#include "state/ft4_ap.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

bool is_sync_symbol(int k) { return k <= 4 || (k >= 34 && k <= 37) || (k >= 67 && k <= 70) || k >= 100; }

TEST(Ft4Tones, SyncGroupsAndGrayMappedCodeBits) {
  message_bits bits;
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>("K1ABC W9XYZ EN37"), i3, n3, c77, 0);
  for (int i = 1; i <= 77; ++i) bits(i) = static_cast<std::int8_t>(c77(i) - '0');
  const message_bits original = bits;
  tones t;
  get_ft4_tones_from_77bits(bits, t);

  const int groups[4][4] = {{0, 1, 3, 2}, {1, 0, 2, 3}, {2, 3, 1, 0}, {3, 2, 0, 1}};
  const int starts[4] = {1, 34, 67, 100};
  for (int g = 0; g < 4; ++g)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(t(starts[g] + j), groups[g][j]) << "group " << g + 1;

  // The bits come back scrambled; their codeword's bit pairs, Gray
  // mapped, are the data tones in order.
  farray<std::int8_t, 1, 174> cw;
  encode174_91(bits.data(), cw.data());
  const int gray[4] = {0, 1, 3, 2};
  int j = 0;
  for (int k = 1; k <= 103; ++k) {
    if (is_sync_symbol(k)) continue;
    ++j;
    EXPECT_EQ(t(k), gray[2 * cw(2 * j - 1) + cw(2 * j)]) << "symbol " << k;
  }
  EXPECT_EQ(j, 87);
  int nchanged = 0;
  for (int i = 1; i <= 77; ++i) {
    EXPECT_EQ(bits(i), (original(i) + scramble_bit(i)) % 2);
    nchanged += bits(i) != original(i);
  }
  EXPECT_EQ(nchanged, 38);  // the number of ones in the scrambling vector
}

TEST(Ft4Tones, ScramblingBreaksUpTheZeroMessageAndActsOnTheCallersArray) {
  message_bits zeros;
  zeros.fill(0);
  tones t1, t2;
  get_ft4_tones_from_77bits(zeros, t1);
  int nzero = 0;
  for (int k = 1; k <= 103; ++k)
    if (!is_sync_symbol(k)) nzero += t1(k) == 0;
  EXPECT_LT(nzero, 40);  // not a run of tone 0
  get_ft4_tones_from_77bits(zeros, t2);  // now unscrambles: the all-zero message's codeword
  bool differ = false;
  for (int k = 1; k <= 103; ++k) differ = differ || t1(k) != t2(k);
  EXPECT_TRUE(differ);
  for (int k = 1; k <= 103; ++k)
    if (!is_sync_symbol(k)) {
      EXPECT_EQ(t2(k), 0) << k;
    }
}

TEST(Ft4SyncBits, IdealFrameDemodulatesToTheSyncPatterns) {
  const bit_metrics bm = [] {
    bit_metrics b;
    int bad = -1;
    get_ft4_bitmetrics(ideal_frame(tones_of("CQ K1ABC FN42")), b, bad);
    EXPECT_EQ(bad, 0);
    return b;
  }();
  const struct {
    int first;
    const char* bits;
  } groups[] = {{1, "00011011"}, {67, "01001110"}, {133, "11100100"}, {199, "10110001"}};
  for (const auto& g : groups)
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(bm(g.first + k, 1) >= 0.0f ? '1' : '0', g.bits[k]) << "bit " << g.first + k;
}

TEST(Ft4ApTables, CqPatternTypesAndPassCounts) {
  ft4_ap_tables();
  // The CQ field of a packed CQ message, scrambled, as -1/+1.
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>("CQ K1ABC FN42"), i3, n3, c77, 0);
  for (int i = 1; i <= 29; ++i)
    EXPECT_EQ(ft4_ap.mcq(i), 2 * (((c77(i) - '0') + scramble_bit(i)) % 2) - 1) << i;

  const int types[6][4] = {{1, 2, 0, 0}, {2, 3, 0, 0}, {2, 3, 0, 0},
                           {3, 6, 0, 0}, {3, 6, 0, 0}, {3, 1, 2, 0}};
  const int passes[6] = {2, 2, 2, 2, 2, 3};
  for (int q = 0; q <= 5; ++q) {
    EXPECT_EQ(ft4_ap.nappasses(q), passes[q]);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(ft4_ap.naptypes(q, k), types[q][k - 1]) << q << "," << k;
  }
}

// apbits of the own call, partner and RR73, from the calls in ft8_mod1.
void set_calls(const char* mycall, const char* hiscall) {
  ft8_mod1.mycall = mycall;
  ft8_mod1.hiscall = hiscall;
  ft4_ap_tables();
  ft4_refresh_apbits();
}

TEST(Ft4ApTables, ApbitsFollowTheCalls) {
  set_calls("K1ABC", "W9XYZ");
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>("K1ABC W9XYZ RR73"), i3, n3, c77, 0);
  message_bits bits;
  for (int i = 1; i <= 77; ++i) bits(i) = static_cast<std::int8_t>(((c77(i) - '0') + scramble_bit(i)) % 2);
  farray<std::int8_t, 1, 174> cw;
  encode174_91(bits.data(), cw.data());
  for (int i = 1; i <= 174; ++i) ASSERT_EQ(ft4_ap.apbits(i), 2 * cw(i) - 1) << i;

  // Without a usable partner the own call stands in for it (element 1
  // valid) and element 30 marks the partner missing.
  struct c {
    const char* mycall;
    const char* hiscall;
    bool own_codeword;
    bool partner = false;  // element 30 holds a bit of the partner's call
  } cases[] = {
      {"K1ABC", "W9", true},
      {"K1ABC", "", true},
      {"K1", "W9XYZ", false},      // own call too short
      {"K1A", "W9", true},         // three characters are enough
      {"K1ABC", "W9XYZ/P", false}, // not a plain two-call message
      {"K1ABC", "W9X", true, true},  // for the partner's call too
      {"K1A", "W9X", true, true},
  };
  for (const c& k : cases) {
    set_calls(k.mycall, k.hiscall);
    EXPECT_EQ(ft4_ap.apbits(1) != 99, k.own_codeword) << k.mycall << "/" << k.hiscall;
    EXPECT_EQ(ft4_ap.apbits(30) != 99, k.partner) << k.mycall << "/" << k.hiscall;
    EXPECT_EQ(ft4_ap.hiscall0, fstr<12>(k.hiscall));
  }

  // Same calls again: nothing is rebuilt (a marked table stays as it is).
  set_calls("K1ABC", "W9XYZ");
  ft4_ap.apbits(100) = 7;
  ft4_refresh_apbits();
  EXPECT_EQ(ft4_ap.apbits(100), 7);
  ft8_mod1.hiscall = "W9XYZ/P";
  ft4_refresh_apbits();
  EXPECT_NE(ft4_ap.apbits(100), 7);
}

}  // namespace
}  // namespace zv
