// The candidate chains on synthesised signals: the time offset, refined
// frequency and soft bits of a JT9 and a JT10 signal, and the chains'
// behaviour on flat input and at the limits of the spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/packjt.h"
#include "fec/fec.h"
#include "jt9/jt9_driver.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"
#include "jt9_test_util.h"

namespace zv {
namespace {

struct chain_case {
  bool jt10;
  float f, dt, snr;
};

TEST(Chain, FindsOffsetFrequencyAndDecodableSoftBits) {
  const chain_case cases[] = {{false, 1500.0f, 0.0f, -10.0f}, {false, 1000.3f, 0.5f, -20.0f},
                              {false, 2222.0f, -1.1f, -15.0f}, {true, 1500.0f, 0.0f, -10.0f},
                              {true, 1801.7f, 0.7f, -18.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.jt10 ? "jt10" : "jt9") + " f " + std::to_string(c.f) + " dt " +
                 std::to_string(c.dt) + " seed 11");
    const std::string msg = "K1ABC W9XYZ R-07";
    jt9::test::load_interval({{c.f, c.dt, c.snr, msg}}, c.jt10, 11);
    jt9::chain_out o;
    bool newdat = true;
    if (c.jt10)
      jt9::softsym10(78000, newdat, c.f + 0.4f, false, 0.0f, o);
    else
      jt9::softsym9s(78000, newdat, c.f + 0.4f, false, 0.0f, o);
    EXPECT_FALSE(newdat);
    // The lag is found in baseband samples of 0.036 s; JT10 finds it from
    // half its sync symbols.
    EXPECT_NEAR(o.dtsig, c.dt, c.jt10 ? 0.1f : 0.04f);
    EXPECT_NEAR(o.fsig, c.f, 0.3f);
    fstr<22> text;
    bool lfree = false;
    int words[12];
    jt9fano(o.isoft.data(), 10000, text, lfree, words);
    EXPECT_EQ(text.trimmed(), msg);
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST(Chain, RefinementEndsOnFlatAndConstantFrames) {
  // A frame of zeros gives the same sync measure at every step, and so
  // does one whose frequency correction cannot change its power.
  for (const cfloat v : {cfloat(0.0f, 0.0f), cfloat(1.0f, -1.0f)}) {
    jt9::frame_t c3;
    c3.fill(v);
    float a[3] = {9.0f, 9.0f, 9.0f};
    float syncpk = -1.0f;
    jt9::afc9(c3, 27.777779f, a, syncpk);
    EXPECT_TRUE(std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]));
    jt9::afc10(c3, 27.777779f, a, syncpk);
    EXPECT_TRUE(std::isfinite(syncpk));
  }
}

TEST(Chain, CandidatesAtAndBeyondTheEdgesOfTheSpectrum) {
  // The kept spectrum ends at 6000 Hz; the baseband of a candidate above
  // 5985 Hz (JT10: 5778 Hz) reaches past it, and a request may hold any
  // frequency.  Nothing beyond the spectrum may be read, and the chain
  // still gives finite figures for a candidate in noise.
  jt9::test::load_interval({}, false, 4);
  for (float f : {-50.0f, 0.0f, 5990.0f, 6500.0f, 1.0e9f}) {
    SCOPED_TRACE(f);
    jt9::chain_out o;
    bool newdat = true;
    jt9::softsym9s(78000, newdat, f, false, 0.0f, o);
    EXPECT_TRUE(std::isfinite(o.snrest));
    jt9::softsym10(78000, newdat, f, false, 0.0f, o);
    EXPECT_TRUE(std::isfinite(o.snrest));
  }
}

TEST(Chain, SilentIntervalGivesFiniteSnrAndZeroSoftBits) {
  jt9::test::load_interval({}, true, 1, false);
  jt9::chain_out o;
  bool newdat = true;
  jt9::softsym10(78000, newdat, 1500.0f, false, 0.0f, o);
  // No power at all: the JT10 estimate is held at -99 dB instead of
  // minus infinity, and there is nothing to tell the bits apart.  The
  // sync measures are zero, which every gate refuses, and the time
  // search takes no lag.
  EXPECT_EQ(o.snrest, -99.0f);
  for (int i = 0; i <= 205; ++i) EXPECT_EQ(o.isoft(i), 0);
  EXPECT_EQ(o.synchk, 0.0f);
  EXPECT_EQ(o.syncratio, 0.0f);
  EXPECT_EQ(o.toneratio, 0.0f);
  EXPECT_TRUE(std::isfinite(o.dtsig));
  jt9::chain_out o9;
  newdat = true;
  jt9::softsym9s(78000, newdat, 1500.0f, false, 0.0f, o9);
  EXPECT_EQ(o9.synchk, 0.0f);
  EXPECT_TRUE(std::isfinite(o9.snrest));
  EXPECT_TRUE(std::isfinite(o9.dtsig));
  for (int i = 0; i <= 205; ++i) EXPECT_EQ(o9.isoft(i), 0);
  EXPECT_EQ(jt9::snr_db(-INFINITY), -99);
  EXPECT_EQ(jt9::snr_db(NAN), -99);
  EXPECT_EQ(jt9::snr_db(-25.5f), -26);
}

TEST(Chain, FrameShift) {
  jt9::frame_t c3, work;
  for (int i = 0; i < 1360; ++i) c3(i) = cfloat(static_cast<float>(i), 0.0f);
  struct {
    float a3;
    int at0, at1359;  // work(0), work(1359) real parts
  } const cases[] = {{0.0f, 0, 1359}, {2.4f, 2, 0}, {-2.6f, 1357, 1356}, {1.0e9f, 0, 1359}};
  for (const auto& c : cases) {
    float done = -1.0f;
    jt9::shft(c3, c.a3, done, work);
    EXPECT_EQ(done, c.a3);
    EXPECT_EQ(work(0).real(), static_cast<float>(c.at0)) << c.a3;
    EXPECT_EQ(work(1359).real(), static_cast<float>(c.at1359)) << c.a3;
  }
}

TEST(Chain, DataTonesAndSoftBits) {
  jt9::s3_t s3;
  s3.fill(1.0f);
  // Symbol 2: tone 6 far above the rest; symbol 3: tone 3 first, tone 5
  // second.
  s3(7, 2) = 500.0f;
  s3(4, 3) = 3.0f;
  s3(6, 3) = 2.0f;
  jt9::sym69_t ibest, i2nd;
  jt9::scrambled_t bits;
  jt9::data_tones(s3, ibest, i2nd, bits);
  // Eight equal powers: the first tone wins and the bits carry nothing.
  EXPECT_EQ(ibest(1), 0);
  EXPECT_EQ(i2nd(1), 1);
  EXPECT_EQ(bits(1), 0);
  EXPECT_EQ(bits(2), 0);
  EXPECT_EQ(bits(3), 0);
  // Tone 6 is the Gray code of value 4 (bits 1 0 0), clipped at 127.
  EXPECT_EQ(ibest(2), 6);
  EXPECT_EQ(bits(4), 127);
  EXPECT_EQ(bits(5), -127);
  EXPECT_EQ(bits(6), -127);
  EXPECT_EQ(ibest(3), 3);
  EXPECT_EQ(i2nd(3), 5);
}

TEST(Chain, MessageRoundTripThroughIdealSoftBits) {
  // Encoder, Gray code, tone mapping, soft bits and de-interleaving agree:
  // ideal tone powers give soft bits the Fano decoder reads back, also
  // with a step limit whose cycle budget exceeds 32 bits.
  for (const char* text : {"CQ K1ABC FN42", "K1ABC W9XYZ RRR", "TNX BOB 73 GL"}) {
    SCOPED_TRACE(text);
    int dat[12], itype = 0;
    ASSERT_TRUE(packmsg(fstr<22>(text), dat, itype));
    int sym[69];
    jt9::gray_symbols(dat, sym);
    jt9::s3_t s3;
    s3.fill(1.0f);
    for (int m = 1; m <= 69; ++m) s3(sym[m - 1] + 1, m) = 3.0f;
    jt9::sym69_t ibest, i2nd;
    jt9::scrambled_t bits;
    jt9::data_tones(s3, ibest, i2nd, bits);
    for (int m = 1; m <= 69; ++m) EXPECT_EQ(ibest(m), sym[m - 1]);
    jt9::isoft_t isoft;
    interleave9(bits.data(), -1, isoft.data());
    for (int limit : {10000, 21000000}) {
      fstr<22> msg;
      bool lfree = false;
      int words[12];
      jt9fano(isoft.data(), limit, msg, lfree, words);
      EXPECT_EQ(msg.trimmed(), fstr<22>(text).trimmed()) << "limit " << limit;
      EXPECT_EQ(lfree, std::string(text) == "TNX BOB 73 GL");
    }
  }
}

}  // namespace
}  // namespace zv
