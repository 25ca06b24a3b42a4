// Reed-Solomon (63,12) over GF(64): codec, JT65 wrapper and interleaver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "fec/fec.h"

namespace zv {
namespace {

// Built on the first call and then shared by the tests that use it. A decode whose last argument
// is 0 relies on the syndromes left by the decode before it.
const rs_codec& codec() {
  static const std::unique_ptr<rs_codec> rs = init_rs_int(6, 0x43, 3, 1, 51);
  return *rs;
}

// A random codeword in codec order (message first).
void random_codeword(std::mt19937& rng, int* block) {
  int dgen[12];
  for (int& d : dgen) d = static_cast<int>(rng() % 64u);
  int sent[63];
  rs_encode(dgen, sent);
  // rs_encode leaves the message at sent[51..62], so reversing puts dgen[11] at block[0], dgen[0]
  // at block[11] and the 51 parity symbols at block[12..62].
  for (int k = 0; k < 63; ++k) block[k] = sent[62 - k];
}

// Re-encodes the first 12 symbols and compares the parity, so the answer does not depend on the
// decoder.
bool is_codeword(const int* block) {
  int parity[51];
  encode_rs_int(codec(), block, parity);
  return std::equal(parity, parity + 51, block + 12);
}

// n distinct positions 0..62.
std::vector<int> positions(std::mt19937& rng, int n) {
  // Shuffling 0..62 and cutting to n gives no repeats, so an error and an erasure never share a
  // symbol; n may be at most 63.
  std::vector<int> all(63);
  for (int i = 0; i < 63; ++i) all[i] = i;
  std::shuffle(all.begin(), all.end(), rng);
  all.resize(static_cast<std::size_t>(n));
  return all;
}

TEST(ReedSolomon, ZeroMessageAndCodecOrder) {
  const int zeros[12] = {};
  int sent[63];
  rs_encode(zeros, sent);
  for (int v : sent) EXPECT_EQ(v, 0);
  int block[63] = {};
  EXPECT_EQ(decode_rs_int(codec(), block, nullptr, 0, 1), 0);

  const int dgen[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  rs_encode(dgen, sent);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(sent[51 + i], dgen[i]);
  int rev[63];
  for (int k = 0; k < 63; ++k) rev[k] = sent[62 - k];
  EXPECT_TRUE(is_codeword(rev));
  EXPECT_EQ(decode_rs_int(codec(), rev, nullptr, 0, 1), 0);
}

TEST(ReedSolomon, ErrorsAndErasuresWithinCapacity) {
  const unsigned seed = 6301;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  struct Case {
    int errors, erasures;
  };
  // Every pair keeps 2 * errors + erasures within the 51 parity symbols: {25, 0} gives 50, {20,
  // 11} gives 40 + 11 = 51.
  const Case cases[] = {{1, 0}, {25, 0}, {0, 51}, {25, 1}, {20, 11}, {10, 31}, {5, 41}, {13, 25}};
  for (const Case& c : cases) {
    for (int rep = 0; rep < 10; ++rep) {
      SCOPED_TRACE(testing::Message() << c.errors << " errors, " << c.erasures << " erasures, rep " << rep);
      int sent[63];
      random_codeword(rng, sent);
      int block[63];
      std::copy(sent, sent + 63, block);
      const std::vector<int> pos = positions(rng, c.errors + c.erasures);
      int eras[51] = {};
      for (int i = 0; i < c.errors + c.erasures; ++i) {
        const int p = pos[static_cast<std::size_t>(i)];
        if (i < c.errors) {
          block[p] ^= 1 + static_cast<int>(rng() % 63u);  // surely wrong
        } else {
          block[p] = static_cast<int>(rng() % 64u);  // erased: anything
          eras[i - c.errors] = p;
        }
      }
      const int n = decode_rs_int(codec(), block, eras, c.erasures, 1);
      // An erased symbol may by chance be redrawn with its sent value, so the count is only
      // bounded. These are ASSERTs because n sets the range read from eras below.
      ASSERT_GE(n, c.errors);
      ASSERT_LE(n, c.errors + c.erasures);
      EXPECT_TRUE(std::equal(block, block + 63, sent));
      // The list now names the corrected positions, errors among them.
      const std::set<int> reported(eras, eras + n);
      for (int i = 0; i < c.errors; ++i) EXPECT_EQ(reported.count(pos[static_cast<std::size_t>(i)]), 1u);
    }
  }
}

TEST(ReedSolomon, BeyondCapacityFailsCleanly) {
  const unsigned seed = 6302;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  // Without erasures 51 parity symbols correct at most 25 errors, so 26 is the first count beyond
  // capacity. The decoder may then fail or land on another codeword.
  for (int nerr : {26, 30, 40}) {
    for (int rep = 0; rep < 10; ++rep) {
      SCOPED_TRACE(testing::Message() << nerr << " errors, rep " << rep);
      int sent[63];
      random_codeword(rng, sent);
      int block[63];
      std::copy(sent, sent + 63, block);
      for (int p : positions(rng, nerr)) block[p] ^= 1 + static_cast<int>(rng() % 63u);
      int received[63];
      std::copy(block, block + 63, received);
      // The -5 is a marker that shows whether a failed decode wrote to the list.
      int eras[51] = {-5};
      const int n = decode_rs_int(codec(), block, eras, 0, 1);
      if (n < 0) {
        EXPECT_TRUE(std::equal(block, block + 63, received));
        EXPECT_EQ(eras[0], -5);
      } else {
        // A different codeword within 25 symbols of the received block.
        EXPECT_TRUE(is_codeword(block));
        // Getting back to sent would take nerr corrections, at least 26.
        EXPECT_FALSE(std::equal(block, block + 63, sent));
        EXPECT_LE(n, 25);
      }
    }
  }
  // Erasure lists the codec cannot take.
  int block[63] = {};
  block[3] = 9;
  // Valid positions are 0..62, so 63 is one past the end.
  int bad_pos[2] = {3, 63};
  EXPECT_EQ(decode_rs_int(codec(), block, bad_pos, 2, 1), -1);
  int neg_pos[1] = {-1};
  EXPECT_EQ(decode_rs_int(codec(), block, neg_pos, 1, 1), -1);
  int many[51] = {};
  // 52 erasures exceed the 51 parity symbols; the count alone must cause the refusal, as the array
  // holds only 51 entries.
  EXPECT_EQ(decode_rs_int(codec(), block, many, 52, 1), -1);
  block[5] = 64;  // not a symbol of the field
  EXPECT_EQ(decode_rs_int(codec(), block, nullptr, 0, 1), -1);
}

TEST(ReedSolomon, KeptSyndromesServeAnotherErasureList) {
  std::mt19937 rng(6303u);
  int sent[63];
  random_codeword(rng, sent);
  int received[63];
  std::copy(sent, sent + 63, received);
  const std::vector<int> pos = positions(rng, 30);
  for (int p : pos) received[p] ^= 1 + static_cast<int>(rng() % 63u);
  int block[63];
  std::copy(received, received + 63, block);
  EXPECT_EQ(decode_rs_int(codec(), block, nullptr, 0, 1), -1);  // computes and keeps syndromes
  int eras[51];
  std::copy(pos.begin(), pos.end(), eras);
  // The kept syndromes belong to received, so the block must hold those same symbols again.
  std::copy(received, received + 63, block);
  // The final 0 reuses the syndromes, so no other decode may come between the two calls. All 30
  // listed symbols really differ, hence exactly 30.
  EXPECT_EQ(decode_rs_int(codec(), block, eras, 30, 0), 30);
  EXPECT_TRUE(std::equal(block, block + 63, sent));
}

TEST(ReedSolomon, WrapperDecode) {
  std::mt19937 rng(6304u);
  int dgen[12];
  for (int& d : dgen) d = static_cast<int>(rng() % 64u);
  int sent[63];
  rs_encode(dgen, sent);
  // Positions 0 and 40 are parity, 62 is the last message symbol.
  sent[0] ^= 5;
  sent[40] ^= 1;
  sent[62] ^= 63;
  int decoded[12];
  int nerr = 0;
  rs_decode(sent, nullptr, 0, decoded, nerr);
  EXPECT_EQ(nerr, 3);
  EXPECT_TRUE(std::equal(decoded, decoded + 12, dgen));
}

TEST(ReedSolomon, CodecParameters) {
  // Each refused call differs from the accepted one below in a single argument. Here x^6 + 1 =
  // (x^3 + 1)^2 over GF(2).
  EXPECT_EQ(init_rs_int(6, 0x41, 3, 1, 51), nullptr);  // x^6 + 1 is reducible
  EXPECT_EQ(init_rs_int(6, 0x43, 3, 0, 51), nullptr);
  EXPECT_EQ(init_rs_int(6, 0x43, 64, 1, 51), nullptr);
  EXPECT_EQ(init_rs_int(6, 0x43, 3, 1, 64), nullptr);
  EXPECT_EQ(init_rs_int(40, 0x43, 3, 1, 51), nullptr);
  auto rs = init_rs_int(6, 0x43, 3, 1, 51);
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->nn, 63);
  EXPECT_EQ(rs->iprim, 1);
  // Zero is no power of x, so index 63 stands for it, and alpha_to[63] maps back to 0.
  EXPECT_EQ(rs->index_of[0], 63);
  EXPECT_EQ(rs->alpha_to[63], 0);
  EXPECT_EQ(rs->alpha_to[6], 3);  // x^6 = x + 1
  free_rs_int(rs);
  EXPECT_EQ(rs, nullptr);
}

TEST(Interleave63, TranspositionAndInverse) {
  int d[63];
  for (int i = 0; i < 63; ++i) d[i] = i;
  // As d[i] starts as i, each value afterwards names its source: position 7j + i moves to 9i + j,
  // so 62 (i = 6, j = 8) stays at 54 + 8.
  interleave63(d, 1);
  EXPECT_EQ(d[1], 7);   // position 7 (i = 0, j = 1) moves to 1
  EXPECT_EQ(d[9], 1);   // position 1 (i = 1, j = 0) moves to 9
  EXPECT_EQ(d[62], 62);
  interleave63(d, -1);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(d[i], i);
}

}  // namespace
}  // namespace zv
