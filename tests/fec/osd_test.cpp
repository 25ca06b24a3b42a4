// Ordered-statistics decoding of the LDPC (174,91) code (FT8 and FT4
// copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ldpc_channel.h"

namespace zv {
namespace {

using test::osd_result;
using test::run_osd;

// Runs both ordered-statistics decoders, and the hybrid one around them, on frames whose true
// codeword is known. SetUp fills the ft8_mod1 generator tables before each test, ahead of any
// decoder call. The rescue tests first let belief propagation fail and hand only those frames on,
// so they measure what the search adds. The sign of nhardmin tells whether the CRC passed, which
// is why a result can fit the received word well and still count as a failure.
class Osd : public ::testing::Test {
 protected:
  void SetUp() override { test::fill_ft8_generators(); }
};

TEST_F(Osd, CleanCodewordAndDepthClamp) {
  test::bpsk_channel ch(3u, 0.0f);
  std::int8_t m77[77], cw[174];
  ch.random_payload(m77);
  encode174_91(m77, cw);
  float llr[174];
  // Strengths grow from 1 to 2.73, so no two bits tie in the reliability sort.
  for (int i = 0; i < 174; ++i) llr[i] = cw[i] ? 1.0f + 0.01f * i : -1.0f - 0.01f * i;
  const std::int8_t apmask[174] = {};
  for (int ndeep : {0, 1, 2, 3, 4, 5}) {
    for (bool ft4 : {false, true}) {
      SCOPED_TRACE(testing::Message() << "ndeep " << ndeep << (ft4 ? " ft4" : " ft8"));
      const osd_result r = run_osd(ft4, llr, apmask, ndeep);
      EXPECT_EQ(r.nhardmin, 0);
      EXPECT_EQ(r.dmin, 0.0f);
      EXPECT_TRUE(test::same_bits(r.cw, cw, 174));
      EXPECT_TRUE(test::same_bits(r.m77, m77, 77));
    }
  }
  std::int8_t dm[77], dcw[174];
  int nh = 0;
  float dmin = 0.0f;
  // ndeep is passed by reference and clamped in place: 7 comes back as 5, while a negative depth
  // is left alone.
  int ndeep = 7;
  osd174_91(llr, apmask, ndeep, dm, dcw, nh, dmin);
  EXPECT_EQ(ndeep, 5);
  ndeep = -2;
  osd174_91(llr, apmask, ndeep, dm, dcw, nh, dmin);
  EXPECT_EQ(ndeep, -2);
  EXPECT_EQ(nh, 0);
}

// A codeword of the code whose CRC bits are wrong, received without a
// single disagreement, must not come back as a success.
TEST_F(Osd, BadCrcWithNoDisagreementIsReportedAsFailure) {
  std::int8_t m91[91] = {};
  m91[0] = 1;
  m91[40] = 1;
  std::int8_t cw[174];
  // Encodes the 91 bits as they stand, so the zero CRC bits stay beside a message that needs
  // others.
  encode174_91_nocrc(m91, cw);
  float llr[174];
  for (int i = 0; i < 174; ++i) llr[i] = cw[i] ? 3.0f : -3.0f;
  const std::int8_t apmask[174] = {};
  for (bool ft4 : {false, true}) {
    SCOPED_TRACE(ft4 ? "ft4" : "ft8");
    const osd_result r = run_osd(ft4, llr, apmask, 3);
    EXPECT_TRUE(test::same_bits(r.cw, cw, 174));
    EXPECT_EQ(r.dmin, 0.0f);
    EXPECT_LT(r.nhardmin, 0);
  }
}

// Noisy frames at 3 dB: most decode by belief propagation; ordered
// statistics must rescue the others, FT8 and FT4 copies alike.
TEST_F(Osd, RescuesFramesBeliefPropagationMisses) {
  const unsigned seed = 4242;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 3.0f);
  const std::int8_t apmask[174] = {};
  int bp_failed = 0;
  int rescued3 = 0;
  int rescued5 = 0;
  int wrong = 0;
  for (int f = 0; f < 300; ++f) {
    std::int8_t m77[77], cw[174], dm[77], dcw[174];
    float llr[174];
    ch.frame(m77, cw, llr);
    int nh = 0, iter = 0;
    bpdecode174_91(llr, apmask, 30, dm, dcw, nh, iter);
    if (nh >= 0) continue;
    ++bp_failed;
    SCOPED_TRACE(testing::Message() << "frame " << f);
    const osd_result r3 = run_osd(false, llr, apmask, 3);
    const osd_result r3ft4 = run_osd(true, llr, apmask, 3);
    EXPECT_TRUE(test::same_bits(r3.cw, r3ft4.cw, 174));
    EXPECT_EQ(r3.nhardmin, r3ft4.nhardmin);
    // A relative bound, as the rounding error of a float sum grows with the sum.
    EXPECT_NEAR(r3.dmin, r3ft4.dmin, 1e-4f * r3.dmin);
    if (r3.nhardmin >= 0) {
      if (test::same_bits(r3.cw, cw, 174) && test::same_bits(r3.m77, m77, 77)) {
        ++rescued3;
      } else {
        // The CRC passed but the bits are wrong, the one outcome without any allowance.
        ++wrong;
      }
    }
    const osd_result r5 = run_osd(false, llr, apmask, 5);
    EXPECT_LE(r5.dmin, r3.dmin);  // the deeper search tries a superset
    if (r5.nhardmin >= 0 && test::same_bits(r5.cw, cw, 174)) ++rescued5;
  }
  std::printf("BP failed %d, rescued at depth 3: %d, at depth 5: %d\n", bp_failed, rescued3,
              rescued5);
  // Enough failures are needed for the ratio to mean something; with 8 of them, 64 / 10 asks for 6
  // rescues.
  EXPECT_GE(bp_failed, 8);
  EXPECT_GE(rescued3, bp_failed * 8 / 10);
  EXPECT_GE(rescued5, rescued3);
  EXPECT_EQ(wrong, 0);
}

// The hybrid decoder's ordered-statistics passes on saved belief sums
// decode frames its belief propagation misses; with maxosd 0 its single
// pass runs on the channel values themselves and agrees with a direct call.
TEST_F(Osd, HybridDecoderPasses) {
  const unsigned seed = 4243;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 2.0f);
  const std::int8_t apmask[174] = {};
  int tried = 0;
  int by_osd = 0;
  int on_channel = 0;
  // Stops after 10 frames that belief propagation misses; 200 frames bound the search for them.
  for (int f = 0; f < 200 && tried < 10; ++f) {
    std::int8_t m77[77], cw[174], m91[91], dcw[174];
    float llr[174];
    ch.frame(m77, cw, llr);
    int maxosd = -1, ntype = 0, nh = 0;
    float dmin = 0.0f;
    // maxosd -1 screens the frame: type 0 means belief propagation alone failed.
    decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
    if (ntype != 0) continue;
    ++tried;
    SCOPED_TRACE(testing::Message() << "frame " << f);
    maxosd = 3;
    // The same frame again with ordered statistics allowed: type 2 marks a result of those passes,
    // 0 no result.
    decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
    if (ntype == 2) {
      ++by_osd;
      EXPECT_GT(nh, 0);
      EXPECT_TRUE(test::same_bits(dcw, cw, 174));
      EXPECT_TRUE(test::same_bits(m91, cw, 91));
      // The distance is measured against the received values, even though the search ran on saved
      // belief sums. It adds |llr| where a decoded bit differs from its hard decision.
      float want = 0.0f;
      for (int i = 0; i < 174; ++i)
        if (dcw[i] != (llr[i] >= 0.0f ? 1 : 0)) want += std::fabs(llr[i]);
      EXPECT_NEAR(dmin, want, 1e-4f * want);
    } else {
      EXPECT_EQ(ntype, 0);
      EXPECT_EQ(nh, -1);
    }

    maxosd = 0;
    decode174_91(llr, 91, maxosd, 2, apmask, m91, dcw, ntype, nh, dmin);
    // Depth 2 matches the 2 passed to decode174_91, or the results could differ.
    const osd_result direct = run_osd(false, llr, apmask, 2);
    // A negative count is a failed CRC, and the hybrid must then report type 0. A count of 0 would
    // mean that the hard decisions already form a good codeword, which belief propagation accepts
    // in iteration 0.
    if (direct.nhardmin > 0) {
      ++on_channel;
      EXPECT_EQ(ntype, 2);
      EXPECT_EQ(nh, direct.nhardmin);
      EXPECT_TRUE(test::same_bits(dcw, direct.cw, 174));
      EXPECT_TRUE(test::same_bits(m91, direct.cw, 91));
      EXPECT_NEAR(dmin, direct.dmin, 1e-5f * direct.dmin);  // summed in another order
    } else {
      EXPECT_EQ(ntype, 0);
      EXPECT_EQ(nh, -1);
    }
  }
  EXPECT_EQ(tried, 10);
  EXPECT_GE(by_osd, 7);
  EXPECT_GE(on_channel, 4);
}

TEST_F(Osd, MaskedBitsAreNeverFlipped) {
  const unsigned seed = 99;
  std::printf("seed %u\n", seed);
  test::bpsk_channel ch(seed, 1.0f);
  std::int8_t m77[77], cw[174];
  ch.random_payload(m77);
  encode174_91(m77, cw);
  float llr[174];
  ch.send(cw, llr);

  // Everything masked: every test pattern is skipped, order 0 remains.
  std::int8_t all[174];
  std::fill(all, all + 174, 1);
  // Depth 0 flips nothing, so it shows what a fully masked search must return.
  const osd_result r0 = run_osd(false, llr, all, 0);
  const osd_result rall = run_osd(false, llr, all, 5);
  EXPECT_TRUE(test::same_bits(r0.cw, rall.cw, 174));
  EXPECT_EQ(r0.dmin, rall.dmin);

  // The 40 most reliable bits are masked: they are basis positions, and
  // every candidate keeps their hard decisions.
  std::vector<int> order(174);
  for (int i = 0; i < 174; ++i) order[i] = i;
  // Most reliable first; the mask itself is set in transmitted order.
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return std::fabs(llr[a]) > std::fabs(llr[b]); });
  std::int8_t apmask[174] = {};
  for (int k = 0; k < 40; ++k) apmask[order[k]] = 1;
  for (int ndeep : {1, 3, 5}) {
    const osd_result r = run_osd(false, llr, apmask, ndeep);
    for (int k = 0; k < 40; ++k) {
      const int i = order[k];
      EXPECT_EQ(r.cw[i], llr[i] >= 0.0f ? 1 : 0) << "ndeep " << ndeep << " bit " << i + 1;
    }
  }
}

TEST_F(Osd, RepeatedCallsGiveTheSameResult) {
  test::bpsk_channel ch(123u, 1.5f);
  std::int8_t m77[77], cw[174];
  ch.random_payload(m77);
  encode174_91(m77, cw);
  float llr[174];
  ch.send(cw, llr);
  const std::int8_t apmask[174] = {};
  for (bool ft4 : {false, true}) {
    const osd_result a = run_osd(ft4, llr, apmask, 5);
    // The depth 3 call in between uses the same decoder with other settings, so anything it left
    // behind could change c. a and c must agree exactly, distances included.
    const osd_result b = run_osd(ft4, llr, apmask, 3);
    const osd_result c = run_osd(ft4, llr, apmask, 5);
    EXPECT_TRUE(test::same_bits(a.cw, c.cw, 174));
    EXPECT_EQ(a.nhardmin, c.nhardmin);
    EXPECT_EQ(a.dmin, c.dmin);
    EXPECT_LE(a.dmin, b.dmin);
  }
}

}  // namespace
}  // namespace zv
