// JT65 symbol decisions (demod64a), the codeword metric (getpp) and the
// soft-decision Reed-Solomon decoder (ftrsd2) on spectra built for the
// test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "jt65/getpp.h"
#include "jt65/jt65_mod2.h"

namespace zv {
namespace {

// Channel tones of a message as the transmitter sends them.
void channel_tones(const int* dgen, int* tones) {
  rs_encode(dgen, tones);
  interleave63(tones, 1);
  graycode(tones, 63, 1, tones);
}

struct received {
  int mrsym[63], mrprob[63], mr2sym[63], mr2prob[63];
};

// Spectra of the message in jt65_mod2.s3 (and s3a): exponential noise of
// mean 1, the signal tone 20 above it; in nerr randomly chosen symbols a
// wrong tone is 1.6 times stronger than the signal.  Then the decisions
// as the JT65 decoder hands them to ftrsd2.
received build(const int* dgen, int nerr, std::mt19937& rng) {
  int tones[63];
  channel_tones(dgen, tones);
  std::exponential_distribution<float> noise(1.0f);
  for (int j = 1; j <= 63; ++j)
    for (int t = 1; t <= 64; ++t) jt65_mod2.s3(t, j) = noise(rng);
  std::vector<int> sym(63);
  for (int j = 0; j < 63; ++j) sym[j] = j;
  std::shuffle(sym.begin(), sym.end(), rng);
  for (int j = 1; j <= 63; ++j) jt65_mod2.s3(tones[j - 1] + 1, j) += 20.0f;
  for (int e = 0; e < nerr; ++e) {
    const int j = sym[static_cast<std::size_t>(e)] + 1;
    const int wrong = (tones[j - 1] + 1 + static_cast<int>(rng() % 63u)) % 64;
    jt65_mod2.s3(wrong + 1, j) = 1.6f * 20.0f;
  }
  jt65_mod2.s3a = jt65_mod2.s3;
  received r;
  demod64a(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob);
  graycode65(r.mrsym, 63, -1);
  graycode65(r.mr2sym, 63, -1);
  interleave63(r.mrsym, -1);
  interleave63(r.mr2sym, -1);
  interleave63(r.mrprob, -1);
  interleave63(r.mr2prob, -1);
  return r;
}

void random_message(std::mt19937& rng, int* dgen) {
  for (int i = 0; i < 12; ++i) dgen[i] = static_cast<int>(rng() % 64u);
}

TEST(Demod64a, ZeroPowersAndTies) {
  jt65_mod2.s3.fill(0.0f);
  jt65_mod2.s3(10, 2) = 3.0f;
  jt65_mod2.s3(20, 2) = 1.0f;
  jt65_mod2.s3(5, 4) = 2.0f;  // two tones of equal greatest power
  jt65_mod2.s3(9, 4) = 2.0f;
  int mrsym[63], mrprob[63], mr2sym[63], mr2prob[63];
  demod64a(mrsym, mrprob, mr2sym, mr2prob);
  EXPECT_EQ(mrsym[0], 0);
  EXPECT_EQ(mr2sym[0], 0);
  EXPECT_EQ(mrprob[0], 0);
  EXPECT_EQ(mr2prob[0], 0);
  EXPECT_EQ(mrsym[1], 9);
  EXPECT_EQ(mr2sym[1], 19);
  EXPECT_EQ(mrprob[1], static_cast<int>(0.75f * 255.999f));
  EXPECT_EQ(mr2prob[1], static_cast<int>(0.25f * 255.999f));
  EXPECT_EQ(mrsym[2], 9);  // silent symbol: tones carry over
  EXPECT_EQ(mr2sym[2], 19);
  EXPECT_EQ(mrsym[3], 4);
  EXPECT_EQ(mr2sym[3], 8);
  EXPECT_EQ(mrprob[3], mr2prob[3]);
}

TEST(Getpp, SumsTheSavedSpectraOnTheCodewordTones) {
  std::mt19937 rng(65u);
  int dgen[12];
  random_message(rng, dgen);
  int tones[63];
  channel_tones(dgen, tones);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  for (float& v : jt65_mod2.s3a) v = u(rng);
  float want = 0.0f;
  for (int j = 1; j <= 63; ++j) want += jt65_mod2.s3a(tones[j - 1] + 1, j);
  int sent[63];
  rs_encode(dgen, sent);
  int cword[63];
  for (int k = 0; k < 63; ++k) cword[k] = sent[62 - k];
  float pp = -1.0f;
  getpp(cword, pp);
  EXPECT_FLOAT_EQ(pp, want);
}

TEST(Ftrsd2, ReceivedCodewordDecodesByHardDecision) {
  std::mt19937 rng(1u);
  int dgen[12];
  random_message(rng, dgen);
  const received r = build(dgen, 0, rng);
  int correct[63] = {};
  int param[6] = {9, 9, 9, 9, 9, 9};
  ftrsd2(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob, 1000, 1, correct, param);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(param[i], 0) << "param " << i + 1;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(correct[i], dgen[11 - i]);
}

TEST(Ftrsd2, FindsTheCodewordBehindManySymbolErrors) {
  const unsigned seed = 6502;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int nerr : {30, 38}) {
    SCOPED_TRACE(testing::Message() << nerr << " symbol errors");
    int dgen[12];
    random_message(rng, dgen);
    const received r = build(dgen, nerr, rng);
    int correct[63] = {};
    int param[6] = {};
    ftrsd2(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob, 20000, 3, correct, param);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(correct[i], dgen[11 - i]) << "symbol " << i + 1;
    std::printf("%d errors: param %d %d %d %d %d %d\n", nerr, param[0], param[1], param[2], param[3],
                param[4], param[5]);
    EXPECT_GE(param[0], 1);
    EXPECT_EQ(param[1], nerr);
    EXPECT_GE(param[2], 0);
    EXPECT_EQ(param[5], param[1] + param[2]);
    EXPECT_LT(param[4], 1000);

    // The same input and seed repeat the same trials.
    int correct2[63] = {};
    int param2[6] = {};
    ftrsd2(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob, 20000, 3, correct2, param2);
    EXPECT_TRUE(std::equal(param, param + 6, param2));
    EXPECT_TRUE(std::equal(correct, correct + 63, correct2));
  }
}

TEST(Ftrsd2, NoTrialsOrNoCandidate) {
  std::mt19937 rng(7u);
  int dgen[12];
  random_message(rng, dgen);
  const received r = build(dgen, 40, rng);
  int correct[63];
  std::fill(correct, correct + 63, -3);
  int param[6] = {};
  ftrsd2(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob, 0, 1, correct, param);
  const int want[6] = {0, 32768, -1, 0, 0, 32768};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(param[i], want[i]) << "param " << i + 1;
  for (int v : correct) EXPECT_EQ(v, -3);

  // Tones outside the code's alphabet: nothing is decoded or written.
  received bad = r;
  bad.mrsym[17] = 64;
  int untouched[6] = {5, 5, 5, 5, 5, 5};
  ftrsd2(bad.mrsym, bad.mrprob, bad.mr2sym, bad.mr2prob, 100, 1, correct, untouched);
  for (int v : untouched) EXPECT_EQ(v, 5);
  for (int v : correct) EXPECT_EQ(v, -3);

  // Candidates that all score 0 against silent spectra: the score ratio is
  // still a defined 0.
  jt65_mod2.s3a.fill(0.0f);
  ftrsd2(r.mrsym, r.mrprob, r.mr2sym, r.mr2prob, 3000, 1, correct, param);
  EXPECT_EQ(param[4], 0);
  EXPECT_EQ(param[1], 32768);
}

}  // namespace
}  // namespace zv
