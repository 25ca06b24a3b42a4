// Tones and waveforms of FT8 messages: the tone frame, the Gray mapping,
// bad messages, the amplitude ramps and phase steps, and a demodulation
// round trip of the 12000-Hz waveform back to the tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "fec/fec.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_waveform.h"

namespace zv {
namespace {

class Waveform : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    make_ft8_pulse();
    make_ft8_ctab();
    ldpc174_fill_gen_dec(ft8_mod1.gen_dec);
  }
};

// Inverse of the Gray map.
int ungray(int tone) {
  for (int v = 0; v < 8; ++v)
    if (ft8::graymap[v] == tone) return v;
  return -1;
}

TEST_F(Waveform, MessagesPackToFramedTonesThatCarryTheirBits) {
  for (const char* text : {"CQ K1ABC FN42", "K1ABC W9XYZ -12", "W9XYZ K1ABC RR73",
                           "CQ DX VK2AB QF56", "HELLO WORLD"}) {
    SCOPED_TRACE(text);
    int i3 = 0, n3 = 0;
    fstr<37> msgsent;
    farray<std::int8_t, 1, 77> bits;
    farray<int, 1, 79> itone;
    genft8_dec(text, i3, n3, 0, msgsent, bits, itone);
    EXPECT_EQ(msgsent, text);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(itone(1 + i), ft8::icos7[i]);
      EXPECT_EQ(itone(37 + i), ft8::icos7[i]);
      EXPECT_EQ(itone(73 + i), ft8::icos7[i]);
    }
    // Read the codeword back from the data symbols (1-29 at 8-36, 30-58
    // at 44-72) and compare it with the encoder's.
    farray<std::int8_t, 1, 174> cw, expect;
    for (int j = 1; j <= 58; ++j) {
      const int pos = j <= 29 ? j + 7 : j + 14;
      const int v = ungray(itone(pos));
      ASSERT_GE(v, 0);
      cw(3 * j - 2) = static_cast<std::int8_t>((v >> 2) & 1);
      cw(3 * j - 1) = static_cast<std::int8_t>((v >> 1) & 1);
      cw(3 * j) = static_cast<std::int8_t>(v & 1);
    }
    // A plain CQ fixes the first nine data symbols: tone 0 eight times,
    // then tone 1 (the CQ token's low bit).
    if (std::string_view(text).substr(0, 3) == "CQ " && std::string_view(text).substr(3, 3) != "DX ") {
      for (int pos = 8; pos <= 15; ++pos) EXPECT_EQ(itone(pos), 0) << pos;
      EXPECT_EQ(itone(16), 1);
    }
    encode174_91(bits.data(), expect.data());
    for (int i = 1; i <= 174; ++i) ASSERT_EQ(cw(i), expect(i)) << "bit " << i;
    for (int i = 1; i <= 77; ++i) ASSERT_EQ(cw(i), bits(i)) << "payload bit " << i;
  }
}

// Tone strings worked out apart from this code base, from the payload, its
// CRC-14 and the parity rows of the generator, then Gray-mapped into the
// frame.  The payload with only its last bit set has CRC 14452 and the
// parity bits dfc73ae8cbb2ee2b18a38 (hexadecimal, one 0 bit appended).
TEST_F(Waveform, KnownPayloadsGiveKnownTones) {
  struct {
    const char* msg;  // nullptr: no message, the payload alone
    const char* c77;
    const char* tones;
  } const cases[] = {
      {nullptr,
       "00000000000000000000000000000000000000000000000000000000000000000000000000001",
       "3140652000000000000000000000000024073140652322741426260437212641341535253140652"},
      {"CQ K1ABC FN42",
       "00000000000000000000000000100000010011011110111100011010100010100001100110001",
       "3140652000000001005476704606021533433140652736011047517007334745455133543140652"},
      {"K1ABC W9XYZ RR73",
       "00001001101111011110001101010000011000010100100111011100000111111001110101001",
       "3140652032247523504061147017426332613140652071301161600346511151226424023140652"},
      {"TNX BOB 73 GL",
       "01100011111011011100111011100010101001001010111000000111111101010000000000000",
       "3140652207447147063336401773500017703140652646427306546072440503670130533140652"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.msg != nullptr ? c.msg : c.c77);
    auto tone_string = [](const farray<int, 1, 79>& t) {
      std::string s;
      for (int i = 1; i <= 79; ++i) s += static_cast<char>('0' + t(i));
      return s;
    };
    farray<std::int8_t, 1, 77> bits;
    for (int i = 1; i <= 77; ++i) bits(i) = static_cast<std::int8_t>(c.c77[i - 1] - '0');
    farray<int, 1, 79> itone;
    get_tones_from_77bits(bits, itone);
    EXPECT_EQ(tone_string(itone), c.tones);
    if (c.msg == nullptr) continue;

    int i3 = 0, n3 = 0;
    fstr<37> msgsent;
    farray<std::int8_t, 1, 77> packed;
    itone.fill(9);
    genft8_dec(c.msg, i3, n3, 0, msgsent, packed, itone);
    std::string payload;
    for (int i = 1; i <= 77; ++i) payload += static_cast<char>('0' + packed(i));
    EXPECT_EQ(payload, c.c77);
    EXPECT_EQ(tone_string(itone), c.tones);
  }
}

// The phase table holds cos + i sin of k 32-bit turns of 2*pi/65536, close
// to the exact angle over the whole turn, and its extra last entry repeats
// entry 65535 rather than wrapping to entry 0.
TEST_F(Waveform, PhaseTableIsAccurateOverTheWholeTurn) {
  const auto& ctab = ft8_mod1.ctab;
  double worst = 0.0;
  for (int k = 0; k <= 65535; ++k) {
    const float x = static_cast<float>(k) * ft8_mod1.twopi * (1.0f / 65536.0f);
    ASSERT_EQ(ctab(k), cfloat(std::cos(x), std::sin(x))) << k;
    const double exact = 2.0 * M_PI * k / 65536.0;
    worst = std::max(worst, std::fabs(ctab(k).real() - std::cos(exact)));
    worst = std::max(worst, std::fabs(ctab(k).imag() - std::sin(exact)));
  }
  EXPECT_LT(worst, 1.0e-6);
  EXPECT_EQ(ctab(65536), ctab(65535));
  EXPECT_EQ(ctab(0), cfloat(1.0f, 0.0f));
  EXPECT_EQ(ft8_mod1.twopi, 6.2831855f);
}

TEST_F(Waveform, FirstDataSymbolIsGrayMapped) {
  // Payloads chosen so that the codeword starts 1,1,0 (value 6) and
  // 0,1,1 (value 3): tones 4 and 2 at position 8.
  struct {
    std::int8_t b1, b2, b3;
    int tone;
  } const cases[] = {{1, 1, 0, 4}, {0, 1, 1, 2}, {0, 0, 0, 0}, {1, 1, 1, 7}};
  for (const auto& c : cases) {
    farray<std::int8_t, 1, 77> bits;
    bits.fill(0);
    bits(1) = c.b1;
    bits(2) = c.b2;
    bits(3) = c.b3;
    farray<int, 1, 79> itone;
    get_tones_from_77bits(bits, itone);
    EXPECT_EQ(itone(8), c.tone);
  }
}

TEST_F(Waveform, BadMessageGivesZeroBitsAndTones) {
  // Characters that neither a call nor free text can carry.
  int i3 = 0, n3 = 0;
  fstr<37> msgsent;
  farray<std::int8_t, 1, 77> bits;
  farray<int, 1, 79> itone;
  itone.fill(5);
  bits.fill(1);
  genft8_dec("@@@@@", i3, n3, 0, msgsent, bits, itone);
  EXPECT_EQ(msgsent, "*** bad message ***");
  for (int i = 1; i <= 77; ++i) EXPECT_EQ(bits(i), 0);
  for (int i = 1; i <= 79; ++i) EXPECT_EQ(itone(i), 0);
}

TEST_F(Waveform, RampsAndSteadyPhaseAt200Hz) {
  farray<int, 1, 79> zeros;
  zeros.fill(0);
  farray<cfloat, 1, 2528> c;
  gen_ft8cwave(std::as_const(zeros).span(), 79, 32, 0.0f, c.span(), 2528);
  // The end ramp is measured from the nominal end: 2525..2528 scale by
  // 1, 0.8536, 0.5, 0.1464.
  const float head[4] = {0.0f, 0.1464466f, 0.5f, 0.8535534f};
  const float tail[4] = {1.0f, 0.8535534f, 0.5f, 0.1464466f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c(1 + i).real(), head[i], 1e-5f) << i;
    EXPECT_NEAR(c(2525 + i).real(), tail[i], 1e-5f) << i;
  }
  for (int n = 5; n <= 2524; ++n) {
    ASSERT_NEAR(c(n).real(), 1.0f, 1e-6f) << n;
    ASSERT_NEAR(c(n).imag(), 0.0f, 1e-6f) << n;
  }

  // Tone 7 held throughout advances the phase by 7*2*pi/32 per sample.
  farray<int, 1, 79> sevens;
  sevens.fill(7);
  gen_ft8cwave(std::as_const(sevens).span(), 79, 32, 0.0f, c.span(), 2528);
  const float step = 7.0f * 6.2831855f / 32.0f;
  for (int n = 100; n <= 2400; ++n) {
    const float d = std::arg(c(n + 1) * std::conj(c(n)));
    ASSERT_NEAR(d, std::remainder(step, 6.2831855f), 2e-3f) << n;
    ASSERT_NEAR(std::abs(c(n)), 1.0f, 1e-5f);
  }
}

TEST_F(Waveform, SamplesBeyondOneSymbolAfterTheFrameAreSilent) {
  farray<int, 1, 79> t;
  t.fill(2);
  farray<cfloat, 1, 2600> c;
  c.fill(cfloat(9.0f, 9.0f));
  gen_ft8cwave(std::as_const(t).span(), 79, 32, 0.0f, c.span(), 2600);
  EXPECT_NEAR(std::abs(c(2540)), 1.0f, 1e-5f);  // full amplitude after the end ramp
  for (int n = 2561; n <= 2600; ++n) ASSERT_EQ(c(n), cfloat(0.0f, 0.0f)) << n;
}

TEST_F(Waveform, PhaseStepAt12000Hz) {
  static farray<cfloat, 1, 151680> c;
  for (int tone : {0, 3}) {
    farray<int, 1, 79> t;
    t.fill(tone);
    gen_ft8cwave(std::as_const(t).span(), 79, 1920, 1500.0f, c.span(), 151680);
    EXPECT_EQ(c(1), cfloat(0.0f, 0.0f));
    const float step = 6.2831855f * (1500.0f + 6.25f * static_cast<float>(tone)) / 12000.0f;
    for (int n = 1000; n <= 150000; n += 997) {
      const float d = std::arg(c(n + 1) * std::conj(c(n)));
      ASSERT_NEAR(d, step, 1e-3f) << "tone " << tone << " sample " << n;
    }
    for (int n = 241; n <= 151680 - 240; n += 101) ASSERT_NEAR(std::abs(c(n)), 1.0f, 1e-5f);
  }
}

TEST_F(Waveform, AudioWaveformDemodulatesToItsTones) {
  farray<int, 1, 79> itone;
  int i3 = 0, n3 = 0;
  fstr<37> msgsent;
  farray<std::int8_t, 1, 77> bits;
  genft8_dec("K1ABC W9XYZ R-09", i3, n3, 0, msgsent, bits, itone);
  static farray<cfloat, 1, 151680> c;
  const float f0 = 1234.5f;
  gen_ft8cwave(std::as_const(itone).span(), 79, 1920, f0, c.span(), 151680);
  // Correlate the real signal of each symbol's middle half with each tone.
  const double twopi = 2.0 * M_PI;
  for (int j = 1; j <= 79; ++j) {
    int best = -1;
    double pbest = -1.0;
    for (int k = 0; k < 8; ++k) {
      const double f = f0 + 6.25 * k;
      std::complex<double> acc = 0.0;
      for (int n = 480; n < 1440; ++n) {
        const int idx = (j - 1) * 1920 + n + 1;
        acc += static_cast<double>(c(idx).real()) * std::polar(1.0, -twopi * f * idx / 12000.0);
      }
      if (std::abs(acc) > pbest) {
        pbest = std::abs(acc);
        best = k;
      }
    }
    ASSERT_EQ(best, itone(j)) << "symbol " << j;
  }
}

// A decode makes its 200-Hz reference and then its 12000-Hz subtraction
// waveform from the same tones, and the second reuses the phase
// increments of the first: every waveform must still be exactly the one
// its own tones give on a thread that has made nothing before.
TEST_F(Waveform, WaveformDoesNotDependOnWhatWasMadeBefore) {
  auto tones_of = [](const char* text) {
    farray<int, 1, 79> itone;
    int i3 = 0, n3 = 0;
    fstr<37> msgsent;
    farray<std::int8_t, 1, 77> bits;
    genft8_dec(text, i3, n3, 0, msgsent, bits, itone);
    return itone;
  };
  const farray<int, 1, 79> a = tones_of("K1ABC W9XYZ R-09");
  const farray<int, 1, 79> b = tones_of("CQ DX VK2AB QF56");
  static farray<cfloat, 1, 151680> fresh, made;
  farray<cfloat, 1, 2528> fresh32, made32;
  // Each waveform as a new thread, with nothing made before, makes it.
  auto on_new_thread = [&](const farray<int, 1, 79>& t, int nsps, float f0, cfloat* out, int n) {
    std::thread([&] { gen_ft8cwave(t.span(), 79, nsps, f0, fspan<cfloat>(out, 1, n), n); }).join();
  };
  struct order {
    const char* name;
    const farray<int, 1, 79>* before;  // made just before, at 200 Hz
    const farray<int, 1, 79>* wanted;  // then made at 12000 Hz, and again at 200 Hz
    float f0;
  };
  for (const order& o : {order{"after its own baseband", &a, &a, 1500.0f},
                         order{"after another message", &b, &a, 1500.0f},
                         order{"after another message, other carrier", &a, &b, 731.25f}}) {
    SCOPED_TRACE(o.name);
    on_new_thread(*o.wanted, 1920, o.f0, fresh.data(), 151680);
    gen_ft8cwave(std::as_const(*o.before).span(), 79, 32, 0.0f, made32.span(), 2528);
    gen_ft8cwave(std::as_const(*o.wanted).span(), 79, 1920, o.f0, made.span(), 151680);
    EXPECT_EQ(std::memcmp(fresh.data(), made.data(), sizeof(cfloat) * 151680), 0);
    on_new_thread(*o.wanted, 32, 0.0f, fresh32.data(), 2528);
    gen_ft8cwave(std::as_const(*o.wanted).span(), 79, 32, 0.0f, made32.span(), 2528);
    EXPECT_EQ(std::memcmp(fresh32.data(), made32.data(), sizeof(cfloat) * 2528), 0);
  }
}

}  // namespace
}  // namespace zv
