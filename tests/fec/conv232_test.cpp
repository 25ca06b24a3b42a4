// Convolutional code of JT9/JT10: packing, encoder, interleaver, metric
// table and Fano decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "codec/packjt.h"
#include "fec/fec.h"

namespace zv {
namespace {

TEST(Entail, WordsAndTail) {
  int ones[12];
  std::fill(ones, ones + 12, 63);
  std::uint8_t d[13];
  entail(ones, d);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(d[i], 255);
  for (int i = 9; i < 13; ++i) EXPECT_EQ(d[i], 0);
  const int zeros[12] = {};
  entail(zeros, d);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(d[i], 0);
  const int one[12] = {32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  entail(one, d);
  EXPECT_EQ(d[0], 0x80);
  EXPECT_EQ(d[8], 0x01);
}

TEST(Encode232, ZeroAndImpulseResponse) {
  std::uint8_t dat[13] = {};
  std::int8_t sym[206];
  encode232(dat, 206, sym);
  for (int i = 0; i < 206; ++i) ASSERT_EQ(sym[i], 0);
  dat[0] = 0x80;
  encode232(dat, 206, sym);
  for (int k = 1; k <= 103; ++k) {
    const int a = k <= 32 ? (0xf2d05351u >> (k - 1)) & 1u : 0;
    const int b = k <= 32 ? (0xe4613c47u >> (k - 1)) & 1u : 0;
    EXPECT_EQ(sym[2 * k - 2], a) << "pair " << k;
    EXPECT_EQ(sym[2 * k - 1], b) << "pair " << k;
  }
}

TEST(Interleave9, TableEndsAndRoundTrip) {
  std::int8_t a[206], b[206], c[206];
  for (int i = 0; i < 206; ++i) a[i] = static_cast<std::int8_t>(i % 200 - 100);
  interleave9(a, 1, b);
  interleave9(b, -1, c);
  for (int i = 0; i < 206; ++i) ASSERT_EQ(c[i], a[i]);
  // Deinterleaving picks ib(i) = ia(j0(i)).
  std::int8_t marks[206] = {};
  marks[128] = 1;
  marks[127] = 2;
  marks[0] = 3;
  interleave9(marks, -1, c);
  EXPECT_EQ(c[0], 3);
  EXPECT_EQ(c[1], 1);    // j0(1) = 128
  EXPECT_EQ(c[205], 2);  // j0(205) = 127
}

TEST(FanoMetric, TableValues) {
  const fano_mettab& t = jt9_mettab();
  struct Run {
    int from, to, value;
  };
  const Run runs[] = {{0, 47, 25},  {48, 48, 24},  {49, 68, 25},  {69, 69, 24},   {70, 70, 25},
                      {71, 83, 24}, {84, 89, 23},  {90, 93, 22},  {94, 97, 21},   {98, 99, 20},
                      {119, 119, 0}, {128, 128, -25}, {155, 155, -155}, {160, 160, -183}};
  for (const Run& r : runs)
    for (int u = r.from; u <= r.to; ++u) EXPECT_EQ(t(u, 0), r.value) << "row " << u;
  EXPECT_EQ(t(161, 0), -185);
  EXPECT_EQ(t(255, 0), -373);
  EXPECT_EQ(t(128, 1), -25);
  for (int u = 1; u <= 255; ++u) EXPECT_EQ(t(u, 1), t(256 - u, 0)) << "row " << u;
  EXPECT_EQ(t(0, 1), t(1, 1));
  // Column 0 never increases with the soft value beyond row 70.
  for (int u = 71; u <= 255; ++u) EXPECT_LE(t(u, 0), t(u - 1, 0)) << "row " << u;
}

// Soft symbols of the code bits of dgen: +-amp plus Gaussian noise of
// sigma * amp, clipped to -127..127.
void soft_frame(const int* dgen, float amp, float sigma, std::mt19937& rng, std::int8_t* soft) {
  std::uint8_t d[13];
  entail(dgen, d);
  std::int8_t bits[206];
  encode232(d, 206, bits);
  std::normal_distribution<float> noise(0.0f, sigma * amp);
  for (int i = 0; i < 206; ++i) {
    const float v = (bits[i] ? amp : -amp) + (sigma > 0.0f ? noise(rng) : 0.0f);
    soft[i] = static_cast<std::int8_t>(std::clamp(std::lround(v), -127L, 127L));
  }
}

TEST(Fano232, CleanFrameMovesForwardEveryCycle) {
  std::mt19937 rng(1u);
  int dgen[12];
  for (int& w : dgen) w = static_cast<int>(rng() % 64u);
  std::int8_t soft[206];
  soft_frame(dgen, 100.0f, 0.0f, rng, soft);
  std::uint8_t want[13];
  entail(dgen, want);
  std::uint8_t dat[13];
  int ncycles = 0, metric = 0, ierr = 0;
  fano232(soft, 103, jt9_mettab(), jt9_ndelta, 10, dat, ncycles, metric, ierr);
  EXPECT_EQ(ncycles, 104);
  EXPECT_EQ(ierr, 0);
  EXPECT_GT(metric, 0);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(dat[i], want[i]) << "byte " << i + 1;
  // With one cycle per bit the path completes in the very last allowed
  // cycle, which counts as running out.
  fano232(soft, 103, jt9_mettab(), jt9_ndelta, 1, dat, ncycles, metric, ierr);
  EXPECT_EQ(ierr, -1);
}

// A search given no cycles reaches no node: the bytes come back 0, not
// leftovers of the stack, and the result is a failure.
TEST(Fano232, NoCyclesOrNoBits) {
  std::mt19937 rng(11u);
  int dgen[12];
  for (int& w : dgen) w = static_cast<int>(rng() % 64u);
  std::int8_t soft[206];
  soft_frame(dgen, 100.0f, 0.0f, rng, soft);
  for (int maxcycles : {0, -5}) {
    SCOPED_TRACE(testing::Message() << "maxcycles " << maxcycles);
    std::uint8_t dat[13];
    std::fill(dat, dat + 13, 0xa5);
    int ncycles = -1, metric = -1, ierr = 0;
    fano232(soft, 103, jt9_mettab(), jt9_ndelta, maxcycles, dat, ncycles, metric, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(metric, 0);
    for (int j = 0; j < 13; ++j) EXPECT_EQ(dat[j], 0) << "byte " << j + 1;
  }
  // No bit to decode: nothing is written.
  std::uint8_t dat[1] = {0xa5};
  int ncycles = -1, metric = -1, ierr = 0;
  fano232(soft, 0, jt9_mettab(), jt9_ndelta, 10, dat, ncycles, metric, ierr);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(dat[0], 0xa5);
}

TEST(Fano232, ModeratelyNoisyFramesDecode) {
  const unsigned seed = 2718;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  int good = 0;
  const int frames = 40;
  for (int f = 0; f < frames; ++f) {
    int dgen[12];
    for (int& w : dgen) w = static_cast<int>(rng() % 64u);
    std::int8_t soft[206];
    soft_frame(dgen, 40.0f, 0.8f, rng, soft);
    std::uint8_t want[13], dat[13];
    entail(dgen, want);
    int ncycles = 0, metric = 0, ierr = 0;
    fano232(soft, 103, jt9_mettab(), jt9_ndelta, 10000, dat, ncycles, metric, ierr);
    if (ierr == 0 && std::equal(dat, dat + 13, want)) ++good;
    EXPECT_FALSE(ierr == 0 && !std::equal(dat, dat + 9, want)) << "frame " << f << " decoded wrongly";
  }
  EXPECT_GE(good, frames * 9 / 10);
}

TEST(Jt9Fano, MessageRoundTripAndNoiseOnly) {
  const fstr<22> text = "CQ K1ABC FN42";
  int dgen[12];
  int itype = 0;
  ASSERT_TRUE(packmsg(text, dgen, itype));
  std::mt19937 rng(5u);
  std::int8_t soft[206];
  soft_frame(dgen, 50.0f, 0.5f, rng, soft);
  fstr<22> msg;
  bool ltext = true;
  int words[12] = {};
  jt9fano(soft, 10000, msg, ltext, words);
  EXPECT_EQ(msg, text);
  EXPECT_FALSE(ltext);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(words[i], dgen[i]);

  // A decode that reads "000AAA " is suppressed; the flag still tells
  // what the words were.
  const fstr<22> junk = "000AAA 000AAA";
  ASSERT_TRUE(packmsg(junk, dgen, itype));
  soft_frame(dgen, 50.0f, 0.0f, rng, soft);
  jt9fano(soft, 10000, msg, ltext, words);
  EXPECT_TRUE(msg.is_blank());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(words[i], dgen[i]);
  EXPECT_EQ(ltext, (dgen[9] & 8) != 0);

  // Noise only: the search runs out and nothing is written but the blank
  // message.
  std::normal_distribution<float> noise(0.0f, 40.0f);
  for (std::int8_t& s : soft) s = static_cast<std::int8_t>(std::clamp(std::lround(noise(rng)), -127L, 127L));
  ltext = true;
  words[0] = -7;
  jt9fano(soft, 50, msg, ltext, words);
  EXPECT_TRUE(msg.is_blank());
  EXPECT_TRUE(ltext);
  EXPECT_EQ(words[0], -7);
}

}  // namespace
}  // namespace zv
