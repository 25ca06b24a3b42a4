#include "ft8/ft8_waveform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "codec/packjt77.h"
#include "dsp/dsp.h"
#include "dsp/ft8_tones.h"
#include "dsp/gfsk_wave.h"
#include "fec/fec.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr float kTwopi = 6.2831855f;      // 2*pi as a 32-bit real
constexpr float kDt = 1.0f / 12000.0f;    // audio sample interval [s]
constexpr int kPulseSps = 1920;           // the pulse table is built for 1920 samples/symbol

// Work arrays of gen_ft8cwave, one set per thread, allocated on the
// thread's first call and reused.  dphi holds the full-rate phase
// increments without the carrier for the tones in `tones`: a decode
// builds its 200-Hz reference and then its 12000-Hz subtraction waveform
// from the same tones, and the second reuses the first's increments,
// adding its carrier as it goes.
struct cwave_work {
  std::vector<float> dphi;
  std::vector<float> dphi32;
  std::vector<int> tones;  // empty: dphi holds nothing reusable
  int nsym = 0;
  int N = 0;
  float hmod = 0.0f;
};

cwave_work& work_for_thread() {
  thread_local cwave_work w;
  return w;
}

// Full-rate increments without carrier for itone(1..nsym), built unless
// the last call on this thread had the same tones and pulse length.
const float* carrier_free_dphi(cwave_work& w, const int* itone, int nsym, int N, float hmod) {
  const bool same = w.nsym == nsym && w.N == N && w.hmod == hmod &&
                    w.tones.size() == static_cast<std::size_t>(nsym) &&
                    std::equal(itone, itone + nsym, w.tones.begin());
  if (same) return w.dphi.data();
  const std::size_t ndphi = static_cast<std::size_t>(nsym + 2) * kPulseSps;
  if (w.dphi.size() < ndphi) w.dphi.resize(ndphi);
  gfsk_dphi(ft8_mod1.pulse.data(), itone, nsym, N, hmod, 0.0f, w.dphi.data());
  w.tones.assign(itone, itone + nsym);
  w.nsym = nsym;
  w.N = N;
  w.hmod = hmod;
  return w.dphi.data();
}

}  // namespace

void genft8_dec(const fstr<37>& msg, int& i3, int& n3, int ntx, fstr<37>& msgsent,
                farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone) {
  i3 = -1;
  n3 = -1;
  fstr<77> c77;
  pack77(msg, i3, n3, c77, ntx);
  bool unpk77_success = false;
  unpack77(c77, 0, msgsent, unpk77_success, ntx == 1 ? 26 : 27, -128);
  tones_from_c77(c77, unpk77_success, msgsent, msgbits, itone);
}

void tones_from_c77(const fstr<77>& c77, bool unpacked, fstr<37>& msgsent,
                    farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone) {
  bool read_ok = true;
  for (int i = 1; i <= 77 && read_ok; ++i) {
    const char c = c77(i);
    read_ok = c == '0' || c == '1';
    if (read_ok) msgbits(i) = static_cast<std::int8_t>(c - '0');
  }
  if (!read_ok || !unpacked) {
    msgbits.fill(0);
    itone.fill(0);
    msgsent = "*** bad message ***";
    return;
  }
  get_tones_from_77bits(msgbits, itone);
}

void get_tones_from_77bits(const farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone) {
  farray<std::int8_t, 1, 174> codeword;
  encode174_91_dec(msgbits.data(), codeword.data());
  ft8_tones_from_codeword(codeword.data(), itone.data());
}

void gen_ft8cwave(fspan<const int> itone, int nsym, int nsps, float f0, fspan<cfloat> cwave,
                  int nwave) {
  const auto& m = ft8_mod1;
  // At 200 Hz the phase increments are built at the full rate and summed
  // in groups of 60, so that the baseband phase follows the full-rate pulse.
  const int N = (nsps == 32) ? kPulseSps : nsps;
  const float hmod = m.twopi / static_cast<float>(N);
  // Requests the tables cannot serve (a pulse longer than the table, no
  // symbols) give silence rather than reads outside the tables; samples
  // asked for beyond one symbol after the frame are silent too.
  if (nsym < 1 || N < 1 || 3 * N > 5760) {
    for (int n = 1; n <= nwave; ++n) cwave(n) = cfloat(0.0f, 0.0f);
    return;
  }
  const int nphase = std::min(nwave, (nsym + 1) * nsps);
  for (int n = nphase + 1; n <= nwave; ++n) cwave(n) = cfloat(0.0f, 0.0f);

  cwave_work& w = work_for_thread();
  // index 0..(nsym+2)*1920-1; every increment is the carrier-free one plus
  // the carrier, the sum gfsk_dphi forms when given the carrier.
  const float* dphi = carrier_free_dphi(w, itone.ptr(1), nsym, N, hmod);
  const float carrier = m.twopi * f0 * m.dt;

  const float* dd = dphi;
  int P = nsps;
  float phase_carrier = carrier;
  if (nsps == 32) {
    const int n32 = (nsym + 2) * 32;
    if (w.dphi32.size() < static_cast<std::size_t>(n32)) w.dphi32.resize(static_cast<std::size_t>(n32));
    for (int k = 0; k < n32; ++k) {
      float sum = 0.0f;
      if (carrier == 0.0f) {
        for (int i = 0; i < 60; ++i) sum += dphi[60 * k + i];
      } else {
        for (int i = 0; i < 60; ++i) sum += dphi[60 * k + i] + carrier;
      }
      w.dphi32[static_cast<std::size_t>(k)] = sum;
    }
    dd = w.dphi32.data();
    P = 32;
    phase_carrier = 0.0f;  // already in the sums
  }

  // The leading dummy symbol is not sent.
  gfsk_phase_to_cwave(dd + P, nphase, m.ctab.data(), m.twopi, cwave.ptr(1), phase_carrier);
  gfsk_ramps(cwave.ptr(1), nullptr, nsym, nsps, m.twopi, nphase);
}

void make_ft8_pulse() {
  auto& m = ft8_mod1;
  for (int i = 1; i <= 5760; ++i)
    m.pulse(i) = gfsk_pulse(2.0f, static_cast<float>(i - 2880) / 1920.0f);
}

void make_ft8_ctab() {
  auto& m = ft8_mod1;
  m.twopi = kTwopi;
  m.dt = kDt;
  // The angle is formed from the 32-bit twopi in 32-bit arithmetic, as
  // every other phase of the synthesiser is: the table and the phase
  // accumulator must agree on what a full turn is.
  for (int k = 0; k <= 65535; ++k) {
    const float x = static_cast<float>(k) * m.twopi * (1.0f / 65536.0f);
    m.ctab(k) = cfloat(std::cos(x), std::sin(x));
  }
  m.ctab(65536) = m.ctab(65535);
}

}  // namespace zv
