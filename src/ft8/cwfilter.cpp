// One-time FT8 table initialiser: constants, analysis windows, the
// waveform synthesiser's pulse and phase tables, the 200-Hz sync and tone
// templates, frequency tweaks, the LDPC generators, the a-priori bit
// patterns in +-1 form, the tones of the reference CQ messages and the
// filter kernels.  It also loads the call-sign list.  The order matters:
// the generators come before the first message is encoded, the pulse and
// phase tables before the first waveform.
#include <cmath>
#include <memory>

#include "fec/fec.h"
#include "ft8/callist.h"
#include "ft8/ft8.h"
#include "ft8/ft8_dsp.h"
#include "ft8/ft8_waveform.h"
#include "ft8/ft8_known.h"
#include "support/fmath.h"

namespace zv {

namespace {

// Reference CQ messages of other stations, against which a heard CQ must
// win: 17 plain with a grid (a plain one first), one without a grid,
// three "CQ DX", one each "CQ NA" and "CQ SA", and a "CQ JA" last.
constexpr const char* kMsgcq24[24] = {
    "CQ K1ABC FN42",     "CQ G4ABC IO91",     "CQ DX W9XYZ EN37",  "CQ DL1XX JO62",
    "CQ NA VE3KQ FN03",  "CQ F5XYZ JN18",     "CQ JA1ZZZ PM95",    "CQ I2ABC JN45",
    "CQ DX VK2AB QF56",  "CQ EA3XY JN11",     "CQ SA PY2AB GG66",  "CQ OH2AB KP20",
    "CQ SP9XY KO00",     "CQ ON4AB JO20",     "CQ DX ZL1AB RF73",  "CQ S52AB JN76",
    "CQ N2XYZ",          "CQ K5TR EM10",      "CQ W6ABC CM97",     "CQ LU1AA GF05",
    "CQ CE3AB FF46",     "CQ 9A2AB JN85",     "CQ UA3ABC KO85",    "CQ JA JH1ABC PM95",
};

// Bits of `value` in `nbits` places, most significant first, into b(first..).
template <typename Arr>
void put_bits(Arr& b, int first, long value, int nbits) {
  for (int k = 0; k < nbits; ++k) b(first + k) = static_cast<int>((value >> (nbits - 1 - k)) & 1);
}

// Tail of a standard message carrying the given 15-bit report token.
template <typename Arr>
void report_pattern(Arr& b, long token) {
  b(1) = 0;  // R flag
  put_bits(b, 2, token, 15);
  b(17) = 0;
  b(18) = 0;
  b(19) = 1;  // message type 1
}

template <typename Arr>
void to_plus_minus(Arr& b) {
  for (int& v : b) v = 2 * v - 1;
}

// Tweak of f Hz at 200 Hz over n samples into out(1..n) via a callback.
template <typename Put>
void tweak(float f, int n, Put put) {
  const float twopi = ft8_mod1.twopi;
  const float dphi = f * twopi * 0.005f;
  float phi = 0.0f;
  for (int i = 1; i <= n; ++i) {
    put(i, cfloat(std::cos(phi), std::sin(phi)));
    phi = std::fmod(phi + dphi, twopi);
  }
}

// 200-Hz waveform of 79 tones, tone 0 at 0 Hz.
void synth200(const farray<int, 1, 79>& t, farray<cfloat, 1, 2528>& csig0) {
  gen_ft8cwave(t.span(), 79, 32, 0.0f, csig0.span(), 2528);
}

// Tones of one reference message, through the same reduced codec as the
// messages they are compared with.
void reference_tones(const fstr<37>& msg, farray<int, 1, 79>& itone) {
  int i3 = -1, n3 = -1;
  fstr<37> msgsent;
  farray<std::int8_t, 1, 77> msgbits;
  genft8sd(msg, i3, n3, msgsent, msgbits, itone);
}

}  // namespace

void cwfilter() {
  ft8_mod1_t& m = ft8_mod1;

  index_allcall7();
  for (auto& c : m.nonstdc) c = "";

  m.pivalue = 3.1415927f;
  m.twopi = 6.2831855f;
  m.dt = 8.3333333e-5f;
  {
    static constexpr float tw[7] = {0.9045085f, 0.6545085f, 0.3454915f, 0.0f,
                                    0.3454915f, 0.6545085f, 0.9045085f};
    for (int i = 1; i <= 7; ++i) m.twindow(i) = tw[i - 1];
  }

  for (int j = 0; j <= 54; ++j) m.windowc1(j) = 0.5f * (1.0f + std::cos(static_cast<float>(j) * 0.05711987f));

  m.facx = 1.0f / 300.0f;
  for (int j = 1; j <= 200; ++j)
    m.windowx(j) = 0.5f * (1.0f + std::cos(static_cast<float>(j) * 0.015707963f));
  for (float& v : m.windowx) v *= m.facx;

  m.facc1 = 4.0343573e-5f;

  // A-priori bit patterns: "CQ" call token, then the RRR / RR73 / 73 tails.
  put_bits(m.mcq, 1, 2, 28);
  m.mcq(29) = 0;
  report_pattern(m.mrrr, 32402);
  report_pattern(m.mrr73, 32373);
  report_pattern(m.m73, 32404);
  to_plus_minus(m.mcq);
  to_plus_minus(m.mrrr);
  to_plus_minus(m.m73);
  to_plus_minus(m.mrr73);

  m.one.fill(false);
  for (int i = 0; i <= 511; ++i)
    for (int j = 0; j <= 8; ++j) m.one(i, j) = ((i >> j) & 1) != 0;

  make_ft8_pulse();
  make_ft8_ctab();

  ldpc174_fill_gen_dec(m.gen_dec);

  // Reference CQ messages: data tones of rows 2..25; the sync templates
  // from the first, the one-symbol tone templates from the last.
  {
    farray<int, 1, 79> t;
    auto csig0 = std::make_unique<farray<cfloat, 1, 2528>>();
    for (int r = 2; r <= 25; ++r) {
      fstr<37> msg = kMsgcq24[r - 2];
      reference_tones(msg, t);
      if (r == 2) {
        synth200(t, *csig0);
        for (int k = 1; k <= 7; ++k)
          for (int n = 1; n <= 32; ++n) m.csync(k, n) = (*csig0)(32 * (k - 1) + n);
        for (int k = 1; k <= 8; ++k)
          for (int n = 1; n <= 32; ++n) m.csynccq(k, n) = (*csig0)(224 + 32 * (k - 1) + n);
      }
      for (int j = 1; j <= 29; ++j) m.idtone25(r, j) = t(7 + j);
      for (int j = 30; j <= 58; ++j) m.idtone25(r, j) = t(14 + j);
    }
    for (int k = 1; k <= 8; ++k) t(7 + k) = k - 1;
    synth200(t, *csig0);
    for (int k = 1; k <= 8; ++k)
      for (int n = 1; n <= 32; ++n) m.csig8(k, n) = (*csig0)(224 + 32 * (k - 1) + n);
  }

  for (int k = 1; k <= 7; ++k)
    tweak(static_cast<float>(k - 4), 32, [&](int n, cfloat v) { m.ctwkw(k, n) = v; });
  for (int k = 1; k <= 15; ++k)
    tweak(0.5f * static_cast<float>(k - 8), 32, [&](int n, cfloat v) { m.ctwkm(k, n) = v; });
  tweak(3.125f, 256, [&](int n, cfloat v) { m.ctwk256(n) = v; });

  ldpc174_fill_gen(m.gen);

  ft8::build_filter_kernels();
}

}  // namespace zv
