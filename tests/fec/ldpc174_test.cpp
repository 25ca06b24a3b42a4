// LDPC (174,91) code: tables, CRC-14, encoders and belief propagation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "ldpc_channel.h"

namespace zv {
namespace {

// Checks the code from the bottom up: parity-check lists and generator rows first, then the CRC,
// the encoders, belief propagation and the hybrid decoder that starts with it. failed_checks ties
// the stages together, since generator rows, encoder output and intermediate decisions are all
// judged by the same tables. Random frames come from a seeded bpsk_channel, so a failure can be
// repeated. Bit numbers in the tables count from 1 while the arrays count from 0, hence the many
// offsets by one.
std::string bits_text(const std::int8_t* b, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + b[i]);
  return s;
}

// Parity checks of cw(1..174) that fail.
int failed_checks(const std::int8_t* cw) {
  // nm(i, m) is the 1-based codeword position of the i-th bit in check m, and only the first
  // nrw(m) entries count. A check holds when its bits sum to an even number, so the low bit of s
  // is 1 for a failed one.
  const ldpc174_checks& t = ldpc174_check_tables();
  int nbad = 0;
  for (int m = 1; m <= 83; ++m) {
    int s = 0;
    for (int i = 1; i <= t.nrw(m); ++i) s += cw[t.nm(i, m) - 1];
    nbad += s & 1;
  }
  return nbad;
}

TEST(LdpcTables, CheckListsDerivedFromBitTable) {
  const ldpc174_checks& t = ldpc174_check_tables();
  // Each row gives a check number and then its seven list entries. Checks of weight 6 end in 0, a
  // filler that must not be used as a position.
  const int first[6][8] = {{1, 4, 31, 59, 91, 92, 96, 153}, {2, 5, 32, 60, 93, 115, 146, 0},
                           {3, 6, 24, 61, 94, 122, 151, 0}, {4, 7, 33, 62, 95, 96, 143, 0},
                           {5, 8, 25, 63, 83, 93, 96, 148}, {83, 17, 42, 75, 129, 170, 172, 0}};
  for (const auto& row : first) {
    const int m = row[0];
    SCOPED_TRACE(m);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(t.nm(i, m), row[i]);
  }
  int pairs = 0;
  const int seven[] = {1, 5, 7, 10, 13, 14, 18, 20, 22, 26, 30, 35, 39, 40, 45, 46, 51, 55, 60, 64, 68, 69, 72, 80};
  for (int m = 1; m <= 83; ++m) {
    const bool is7 = std::find(std::begin(seven), std::end(seven), m) != std::end(seven);
    EXPECT_EQ(t.nrw(m), is7 ? 7 : 6) << "check " << m;
    pairs += t.nrw(m);
  }
  // 83 checks of 6 bits plus one more bit in each of the 24 listed ones: 83 * 6 + 24 = 522, which
  // is 3 * 174.
  EXPECT_EQ(pairs, 522);
}

TEST(LdpcTables, EveryGeneratorRowSatisfiesEveryCheck) {
  auto gen = std::make_unique<farray2<std::int8_t, 1, 91, 1, 174>>();
  ldpc174_fill_gen(*gen);
  for (int r = 1; r <= 91; ++r) {
    std::int8_t row[174];
    for (int c = 1; c <= 174; ++c) row[c - 1] = (*gen)(r, c);
    EXPECT_EQ(failed_checks(row), 0) << "generator row " << r;
  }
  // The unused 92nd bit of every generator text row is 0.
  for (int i = 0; i < 83; ++i) {
    const char last = ldpc174_generator_text()[i][22];
    EXPECT_EQ((last >= 'a' ? last - 'a' + 10 : last - '0') & 1, 0) << "row " << i + 1;
  }
}

TEST(Crc14, KnownValues) {
  struct Case {
    const char* name;
    int ones_from;  // payload bits ones_from..77 are 1
    int crc;
  };
  const Case cases[] = {{"zero payload", 78, 0}, {"only bit 77", 77, 14452}, {"77 ones", 1, 1969}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same message in both input forms: one bit per element, and packed with the highest bit
    // first. Bit 77 goes to block[76] and to bytes[9] as 0x80 >> 4 = 0x08. The last 14 places stay
    // 0, so the result is the CRC itself.
    std::int8_t block[96] = {};
    std::uint8_t bytes[12] = {};
    for (int k = c.ones_from; k <= 77; ++k) {
      block[k - 1] = 1;
      bytes[(k - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((k - 1) % 8));
    }
    int ncrc = -1;
    get_crc14(block, 96, ncrc);
    EXPECT_EQ(ncrc, c.crc);
    EXPECT_EQ(crc14(bytes, 12), c.crc);
  }
  EXPECT_EQ(crc14(nullptr, 0), 0);
  EXPECT_TRUE(crc14_check(nullptr, 0));
}

TEST(Crc14, CheckBlockAndSingleBitFlips) {
  test::bpsk_channel ch(20261217u, 0.0f);
  std::printf("seed 20261217\n");
  for (int trial = 0; trial < 20; ++trial) {
    std::int8_t m91[91];
    std::int8_t cw[174];
    ch.random_payload(m91);
    encode174_91(m91, cw);
    // m91 had only its 77 payload bits set; the first 91 bits of the codeword add the CRC.
    for (int k = 0; k < 91; ++k) m91[k] = cw[k];
    // The block form leaves bits 78 to 82 zero and puts the CRC in the last 14 places, while
    // chkcrc14a takes the 91 bits without a gap. With the right CRC in place the remainder is 0.
    auto both = [](const std::int8_t* m, int& ncrc, int& nbad) {
      std::int8_t block[96] = {};
      for (int k = 0; k < 77; ++k) block[k] = m[k];
      for (int k = 0; k < 14; ++k) block[82 + k] = m[77 + k];
      get_crc14(block, 96, ncrc);
      chkcrc14a(m, nbad);
    };
    int ncrc = -1;
    int nbad = -1;
    both(m91, ncrc, nbad);
    ASSERT_EQ(ncrc, 0);
    ASSERT_EQ(nbad, 0);
    for (int k = 0; k < 91; ++k) {
      m91[k] ^= 1;
      both(m91, ncrc, nbad);
      EXPECT_NE(ncrc, 0) << "flipped bit " << k + 1;
      EXPECT_EQ(nbad, 1) << "flipped bit " << k + 1;
      m91[k] ^= 1;
    }
  }
}

TEST(Encoders, PayloadWithOnlyBit77) {
  test::fill_ft8_generators();
  std::int8_t m77[77] = {};
  m77[76] = 1;
  std::int8_t cw[174];
  encode174_91(m77, cw);
  // The 14 CRC bits, highest first: 11100001110100 is 14452, the value Crc14.KnownValues expects
  // for this payload.
  EXPECT_EQ(bits_text(cw + 77, 14), "11100001110100");
  std::string hex;
  for (int d = 0; d < 21; ++d) {
    int v = 0;
    for (int b = 0; b < 4; ++b) {
      // 83 parity bits fill 21 digits but for one place: the last digit takes bits 172, 173 and
      // 174 and a padding 0, so 100 becomes 8.
      const int bit = 92 + 4 * d + b;
      v = 2 * v + (bit <= 174 ? cw[bit - 1] : 0);
    }
    hex += "0123456789abcdef"[v];
  }
  EXPECT_EQ(hex, "dfc73ae8cbb2ee2b18a38");
}

TEST(Encoders, ThreeEncodersAgreeAndSatisfyChecks) {
  test::fill_ft8_generators();
  test::bpsk_channel ch(77u, 0.0f);
  std::printf("seed 77\n");
  for (int trial = 0; trial < 50; ++trial) {
    std::int8_t m77[77];
    if (trial == 0) {
      std::fill(m77, m77 + 77, 0);
    } else {
      ch.random_payload(m77);
    }
    std::int8_t a[174], b[174], c[174];
    encode174_91(m77, a);
    encode174_91_dec(m77, b);
    // The third encoder is given the first 91 bits of a, CRC included, as it computes none itself.
    encode174_91_nocrc(a, c);
    ASSERT_TRUE(test::same_bits(a, b, 174)) << "trial " << trial;
    ASSERT_TRUE(test::same_bits(a, c, 174)) << "trial " << trial;
    ASSERT_EQ(failed_checks(a), 0) << "trial " << trial;
    if (trial == 0) {
      for (int i = 0; i < 174; ++i) ASSERT_EQ(a[i], 0);
    }
  }
}

TEST(Platanh, Pieces) {
  struct Case {
    float x, y;
  };
  // Points on different straight pieces of the approximation, plus both signs of the limit. For
  // example 0.8 gives 0.3936 / 0.322, about 1.22, and an input of 1 gives 7. Negative inputs must
  // mirror positive ones.
  const Case cases[] = {{0.5f, 0.5f / 0.83f},
                        {-0.95f, -(0.95f - 0.8378f) / 0.0524f},
                        {0.8f, (0.8f - 0.4064f) / 0.322f},
                        {0.999f, (0.999f - 0.9914f) / 0.0012f},
                        {1.0f, 7.0f},
                        {-1.0f, -7.0f},
                        {0.0f, 0.0f}};
  for (const Case& c : cases) {
    float y = 99.0f;
    platanh(c.x, y);
    EXPECT_FLOAT_EQ(y, c.y) << "x = " << c.x;
  }
}

TEST(BeliefPropagation, CleanAndOneWeakWrongBit) {
  test::bpsk_channel ch(5u, 0.0f);
  std::int8_t m77[77], cw[174];
  float llr[174];
  ch.clean_frame(m77, cw, llr);
  const std::int8_t apmask[174] = {};
  std::int8_t dm[77], dcw[174];
  int nh = -5, iter = -5;
  bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
  EXPECT_EQ(nh, 0);
  EXPECT_EQ(iter, 0);
  EXPECT_TRUE(test::same_bits(dm, m77, 77));

  // Bit 101 gets the wrong sign at low strength, so the hard decisions have one error, which nh
  // must count.
  llr[100] = cw[100] ? -0.5f : 0.5f;
  bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
  EXPECT_EQ(nh, 1);
  EXPECT_GT(iter, 0);
  EXPECT_TRUE(test::same_bits(dcw, cw, 174));

  // No iteration budget at all.
  bpdecode174_91(llr, apmask, -1, dm, dcw, nh, iter);
  EXPECT_EQ(nh, -1);
  // A limit of 0 still allows iteration 0, the look at the raw hard decisions. It fails here
  // because of bit 101, and iter ends one past the limit.
  bpdecode174_91(llr, apmask, 0, dm, dcw, nh, iter);
  EXPECT_EQ(nh, -1);
  EXPECT_EQ(iter, 1);
}

TEST(BeliefPropagation, CodewordWithBadCrcIsNotAccepted) {
  // A valid codeword of the code whose CRC bits are wrong.
  std::int8_t m91[91] = {};
  // One message bit with 14 zero CRC bits: the parity checks can all be met, yet the CRC of that
  // message is not 0.
  m91[3] = 1;
  std::int8_t cw[174];
  encode174_91_nocrc(m91, cw);
  float llr[174];
  test::strong_llr(cw, llr);
  const std::int8_t apmask[174] = {};
  std::int8_t dm[77], dcw[174];
  int nh = 0, iter = 0;
  bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
  EXPECT_EQ(nh, -1);
  // With no failed checks the early stop cannot trigger, so the decoder runs through iteration 30
  // and leaves iter at 31.
  EXPECT_EQ(iter, 31);
}

// The early stop: the unsatisfied-check counts of iterations 0..t are
// read from runs limited to t iterations (their last decisions), and the
// full run must end exactly where five or more iterations without a
// decrease, iteration 10 or later and more than 15 failed checks first meet.
TEST(BeliefPropagation, EarlyStopRule) {
  const unsigned seed = 3030;
  std::printf("seed %u\n", seed);
  int stopped = 0;
  for (float ebno : {-3.0f, -1.0f, 0.5f, 1.5f}) {
    // Gives each Eb/No its own seed; adding 100 keeps the number positive before the cast, as -3
    // dB gives 3030 + 70.
    test::bpsk_channel ch(seed + static_cast<unsigned>(ebno * 10.0f + 100.0f), ebno);
    for (int f = 0; f < 6; ++f) {
      SCOPED_TRACE(testing::Message() << "Eb/No " << ebno << " frame " << f);
      std::int8_t m77[77], cw[174], dm[77], dcw[174];
      float llr[174];
      ch.frame(m77, cw, llr);
      const std::int8_t apmask[174] = {};
      int nh = 0, iter = 0;
      bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
      int want = 31;  // no early stop: the limit ends it
      int nclast = 0, ncnt = 0;
      for (int t = 0; t <= 30; ++t) {
        int nht = 0, itert = 0;
        bpdecode174_91(llr, apmask, t, dm, dcw, nht, itert);
        if (nht >= 0) break;  // decoded by iteration t
        const int ncheck = failed_checks(dcw);
        if (t > 0) {
          // A decrease resets the count, an equal number does not. If iteration 4 drops to 20
          // failed checks and the number then stays there, ncnt is 5 at t = 9, still too early,
          // and the stop comes at t = 10.
          ncnt = ncheck < nclast ? 0 : ncnt + 1;
          if (ncnt >= 5 && t >= 10 && ncheck > 15) {
            want = t;
            break;
          }
        }
        nclast = ncheck;
      }
      if (nh >= 0) continue;
      EXPECT_EQ(iter, want);
      if (want < 31) ++stopped;
    }
  }
  std::printf("%d frames stopped early\n", stopped);
  // Without enough early stops the comparison above would test only the iteration limit.
  EXPECT_GE(stopped, 3);
}

TEST(BeliefPropagation, MaskedBitKeepsItsChannelValue) {
  std::int8_t m77[77] = {};
  std::int8_t cw[174];
  encode174_91(m77, cw);  // all zero
  float llr[174];
  test::strong_llr(cw, llr);
  llr[10] = 0.2f;  // wrong, weak, and held by the mask
  std::int8_t apmask[174] = {};
  apmask[10] = 1;
  std::int8_t dm[77], dcw[174];
  int nh = 0, iter = 0;
  bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
  // The masked bit is held at 1 while the codeword is all zero, so no valid word is reached.
  EXPECT_EQ(nh, -1);
  EXPECT_EQ(dcw[10], 1);
  apmask[10] = 0;
  bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
  EXPECT_EQ(nh, 1);
}

TEST(BeliefPropagation, DecodesAlmostAllFramesAt5dB) {
  const unsigned seed = 1001;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 5.0f);
  const std::int8_t apmask[174] = {};
  int ok = 0;
  int wrong = 0;
  const int frames = 300;
  for (int f = 0; f < frames; ++f) {
    std::int8_t m77[77], cw[174], dm[77], dcw[174];
    float llr[174];
    ch.frame(m77, cw, llr);
    int nh = 0, iter = 0;
    bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
    if (nh < 0) continue;
    if (test::same_bits(dcw, cw, 174) && test::same_bits(dm, m77, 77)) {
      ++ok;
    } else {
      ++wrong;
    }
  }
  EXPECT_GE(ok, frames * 97 / 100);
  EXPECT_EQ(wrong, 0);
}

TEST(Decode174Hybrid, BeliefPropagationOnlyAndClamp) {
  test::fill_ft8_generators();
  test::bpsk_channel ch(9u, 0.0f);
  std::int8_t m77[77], cw[174];
  float llr[174];
  ch.clean_frame(m77, cw, llr);
  // Turns bit 6 from strength 10 into 0.5 with the wrong sign, which is the whole of dmin and the
  // single error in nh.
  llr[5] = -llr[5] * 0.05f;
  const std::int8_t apmask[174] = {};
  std::int8_t m91[91], dcw[174];
  int maxosd = -1, ntype = -9, nh = -9;
  float dmin = -3.0f;
  decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
  EXPECT_EQ(ntype, 1);
  EXPECT_EQ(nh, 1);
  EXPECT_FLOAT_EQ(dmin, 0.5f);
  EXPECT_TRUE(test::same_bits(m91, cw, 91));

  // Noise only: nothing decodes and dmin stays as it was.
  test::bpsk_channel noise(10u, -20.0f);
  for (float& v : llr) v = std::normal_distribution<float>(0.0f, 1.0f)(noise.rng);
  dmin = -3.0f;
  decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
  EXPECT_EQ(ntype, 0);
  EXPECT_EQ(nh, -1);
  EXPECT_EQ(dmin, -3.0f);

  maxosd = 5;
  decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
  EXPECT_EQ(maxosd, 3);
}

}  // namespace
}  // namespace zv
