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
#include "fec/getpp.h"
#include "state/jt65_mod2.h"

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

// One trial, its erasures foreseen: positions ranked by reliability
// (stable), a threshold per rank from the erasure table, one draw of the
// linear congruential generator per position, at most 51 erasures in rank
// order.  The received word carries 30 errors exactly on the first 30
// positions that trial erases, so the trial decodes only when the decoder
// draws the same erasures, and then reports their number.
TEST(Ftrsd2, OneTrialErasesTheForeseenPositions) {
  constexpr int kTable[8][8] = {{4, 9, 11, 13, 14, 14, 15, 15},   {2, 20, 20, 30, 40, 50, 50, 50},
                                {7, 24, 27, 40, 50, 50, 50, 50},  {13, 25, 35, 46, 52, 70, 50, 50},
                                {17, 30, 42, 54, 55, 64, 71, 70}, {25, 39, 48, 57, 64, 66, 77, 77},
                                {32, 45, 54, 63, 66, 75, 78, 83}, {51, 58, 57, 66, 72, 77, 82, 86}};
  const unsigned seed = 4108;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  jt65_mod2.s3a.fill(1.0f);  // every codeword scores 63
  int capped = 0;
  const int trial_seeds[] = {1, 2, 5, 77, 1234, 99991, 3, 4, 6, 7};
  for (int t = 0; t < 10; ++t) {
    const int trial_seed = trial_seeds[t];
    // From the seventh case on, every second-best tone is nearly as strong
    // as the best: the highest erasure rates, so that draws beyond 51 occur.
    const bool close = t >= 6;
    SCOPED_TRACE(testing::Message() << "trial seed " << trial_seed << (close ? " close" : ""));
    int dgen[12];
    random_message(rng, dgen);
    int sent[63];  // channel order
    rs_encode(dgen, sent);
    int mrsym[63], mrprob[63], mr2sym[63], mr2prob[63];
    std::uniform_int_distribution<int> prob(60, 200);
    std::uniform_real_distribution<float> share(close ? 0.92f : 0.3f, 1.0f);
    for (int j = 0; j < 63; ++j) {
      mrsym[j] = sent[j];
      mr2sym[j] = (sent[j] + 1) % 64;
      mrprob[j] = prob(rng);
      mr2prob[j] = static_cast<int>(share(rng) * static_cast<float>(mrprob[j]));
      if (j % 9 == 4) mrprob[j] = mrprob[j - 1];  // some equal reliabilities
      mr2prob[j] = std::min(mr2prob[j], mrprob[j]);
    }
    // Codec order and ranking.
    int prob_c[63], prob2_c[63], rank[63];
    for (int k = 0; k < 63; ++k) {
      prob_c[k] = mrprob[62 - k];
      prob2_c[k] = mr2prob[62 - k];
      rank[k] = k;
    }
    std::stable_sort(rank, rank + 63, [&](int a, int b) { return prob_c[a] > prob_c[b]; });
    std::vector<int> erased;
    std::uint32_t nseed = static_cast<std::uint32_t>(trial_seed);
    int drawn = 0;
    for (int i = 0; i < 63; ++i) {
      const int p = rank[62 - i];
      const float ratio = static_cast<float>(prob2_c[p] / (prob_c[p] + 0.01));
      const int thresh = static_cast<int>(1.3 * kTable[static_cast<int>(7.999 * ratio)][(62 - i) / 8]);
      nseed = nseed * 1103515245u + 12345u;
      const int r = static_cast<int>((nseed / 65536u) % 32768u * 100u / 32768u);
      if (r < thresh) {
        ++drawn;
        if (erased.size() < 51) erased.push_back(p);
      }
    }
    if (drawn > 51) ++capped;
    ASSERT_GE(erased.size(), 30u);
    int soft = 0;
    int xsum = 0;
    for (int k = 0; k < 63; ++k) xsum += prob_c[k];
    for (int e = 0; e < 30; ++e) {
      const int ch = 62 - erased[static_cast<std::size_t>(e)];
      mrsym[ch] = (sent[ch] + 7) % 64;  // neither the sent nor the second tone
      soft += mrprob[ch];
    }
    int correct[63] = {};
    int param[6] = {};
    ftrsd2(mrsym, mrprob, mr2sym, mr2prob, 1, trial_seed, correct, param);
    const int nsoft = 63 * soft / xsum;
    const int want[6] = {1, 30, nsoft, static_cast<int>(erased.size()), 0, 30 + nsoft};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(param[i], want[i]) << "param " << i + 1;
    for (int k = 0; k < 63; ++k) EXPECT_EQ(correct[k], sent[62 - k]) << "codec symbol " << k;
  }
  std::printf("%d of 10 trials drew more than 51 erasures\n", capped);
  EXPECT_GE(capped, 1);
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

  // All reliabilities 0 (silent spectra) and no hard decode: the trials
  // never start and both outputs stay as the caller set them.
  received silent = r;
  std::fill(silent.mrprob, silent.mrprob + 63, 0);
  std::fill(silent.mr2prob, silent.mr2prob + 63, 0);
  ftrsd2(silent.mrsym, silent.mrprob, silent.mr2sym, silent.mr2prob, 100, 1, correct, untouched);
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
