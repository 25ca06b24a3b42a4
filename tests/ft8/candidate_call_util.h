// Fixture of the candidate-decoder rule tests: one call of the candidate
// decoder built by hand (every argument a member with the driver's start
// values), a quiet contact state, and codeword LLRs of chosen messages, so
// that a test can enter a single phase of the call (passes, acceptance,
// bookkeeping, subtraction) with crafted inputs.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "codec/packjt77.h"
#include "fec/fec.h"
#include "ft8/ft8b.h"
#include "ft8/ft8b_detail.h"
#include "ft8b_test_util.h"
#include "state/ft8_mod1.h"

namespace zv::ft8test {

// All the arguments of one candidate-decoder call, as the driver sets them
// before a call, at the QSO frequency 1500 Hz with DT 0.
struct candidate_args {
  int newdat = 0, nqsoprogress = 0, nfqso = 1500, nftx = 1500, nqsotol = 10, lsubtract = 0;
  int nfreqsub = 0;
  farray<float, 1, 200> freqsub{};
  ft8_cqdecs cqdecs{};
  ft8_mycdecs mycdecs{};
  bool lqsoonly = false;
  int iaptype = 0;
  float f1 = 1500.0f, xdt = 0.5f;
  int nbadcrc = 1;
  bool lqsodone = false;
  fstr<37> msg37, msg37_2;
  float xsnr = 0.0f;
  bool lswl = false, lhintoff = false;
  int nthr = 1, nfreetext = 0, ipass = 1;
  bool lft8sens = false;
  int nsecond = 0;
  bool lcandq = false;
  int ntmpcqsig = 0, ntmpmycsig = 0, npass = 5, nspecial = 0;
  bool lhidehash = false, lft8s = false, leven = true, lodd = false, lsd = false;
  int i3 = 16, n3 = 16, nft8depth = 3, nmsgsrcvd = 0;
  farray<fstr<37>, 1, 180> msgsrcvd;
  bool lhisbusy = false, lbraces = false, lqsoband = true, llowsync = false, llowcand = false,
       ldd8changed = false;
  farray<ft8::stored_signal, 1, 20> tmpcqsig;
  farray<ft8::stored_signal, 1, 5> tmpmycsig;
  ft8::stored_signal tmpqsosig;
  bool lhiscallshort = true, lmycallshort = false, lnohisgrid = true;
  farray<int, 1, 12> nfspec, nispec, n10spec;
  bool lcarrier = true;
  float xbase = 1.0f;

  candidate_args() {
    for (int i = 1; i <= 40; ++i) cqdecs(1, i) = 6000.0f;
    for (int i = 1; i <= 25; ++i) mycdecs(1, i) = 6000.0f;
    for (auto& s : tmpcqsig) s.freq = 6000.0f;
    for (auto& s : tmpmycsig) s.freq = 6000.0f;
    tmpqsosig.freq = 6000.0f;
    nfspec.fill(-4);
    nispec.fill(0);
    n10spec.fill(0);
  }

  // The whole call through the decoder's public entry.
  void run() {
    ft8b(newdat, nqsoprogress, nfqso, nftx, nqsotol, lsubtract, nfreqsub, freqsub, cqdecs, mycdecs,
         lqsoonly, iaptype, f1, xdt, nbadcrc, lqsodone, msg37, msg37_2, xsnr, lswl, lhintoff, nthr,
         nfreetext, ipass, lft8sens, nsecond, lcandq, ntmpcqsig, ntmpmycsig, npass, nspecial,
         lhidehash, lft8s, leven, lodd, lsd, i3, n3, nft8depth, nmsgsrcvd, msgsrcvd, lhisbusy,
         lbraces, lqsoband, llowsync, llowcand, ldd8changed, tmpcqsig, tmpmycsig, tmpqsosig,
         lhiscallshort, lmycallshort, lnohisgrid, nfspec, nispec, n10spec, lcarrier, xbase);
  }

  ft8::ft8b_args refs() {
    return ft8::ft8b_args{newdat,    nqsoprogress, nfqso,     nftx,       nqsotol,     lsubtract,
                          nfreqsub,  freqsub,      cqdecs,    mycdecs,    lqsoonly,    iaptype,
                          f1,        xdt,          nbadcrc,   lqsodone,   msg37,       msg37_2,
                          xsnr,      lswl,         lhintoff,  nthr,       nfreetext,   ipass,
                          lft8sens,  nsecond,      lcandq,    ntmpcqsig,  ntmpmycsig,  npass,
                          nspecial,  lhidehash,    lft8s,     leven,      lodd,        lsd,
                          i3,        n3,           nft8depth, nmsgsrcvd,  msgsrcvd,    lhisbusy,
                          lbraces,   lqsoband,     llowsync,  llowcand,   ldd8changed, tmpcqsig,
                          tmpmycsig, tmpqsosig,    lhiscallshort, lmycallshort, lnohisgrid,
                          nfspec,    nispec,       n10spec,   lcarrier,   xbase};
  }
};

// One hand-built call: its arguments, work arrays and state.
struct candidate_call {
  candidate_args args;
  ft8::ft8b_args refs = args.refs();
  std::unique_ptr<ft8::ft8b_work> work = std::make_unique<ft8::ft8b_work>();
  ft8::ft8b_call call{refs, *work};
};

// The contact state of a station that is in no contact: own call W9XYZ
// (standard), no partner, no a-priori own-call passes, nothing heard yet.
inline void quiet_contact_state() {
  init_tables();
  auto& m = ft8_mod1;
  m.mycall = m.mybcall = "W9XYZ";
  m.mycalllen1 = 5;
  m.hiscall = m.hisbcall = "";
  m.hisgrid4 = "";
  m.msgroot = "";
  m.msgrootlen = 0;
  m.lmycallstd = true;
  m.lhiscallstd = false;
  m.lapmyc = false;
  m.lhound = false;
  m.lskiptx1 = false;
  m.lenabledxcsearch = false;
  m.lwidedxcsearch = false;
  m.lmshv = m.lpelmix = false;
  m.nlasttx = 0;
  m.lqsomsgdcd = 0;
  m.ndecodes = 0;
  m.lastrxmsg.flag = 0;
  m.lastrxmsg.msg = "";
  m.lastrxmsg.dt = 0.0f;
  m.nincallthr.fill(0);
}

// The 77 payload bits of a message of the full codec.
inline farray<std::int8_t, 1, 77> message_bits(const std::string& text) {
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>(text), i3, n3, c77, 0);
  farray<std::int8_t, 1, 77> m;
  for (int k = 1; k <= 77; ++k) m(k) = static_cast<std::int8_t>(c77(k) == '1');
  return m;
}

inline farray<std::int8_t, 1, 174> codeword_of(const std::string& text) {
  const farray<std::int8_t, 1, 77> m = message_bits(text);
  farray<std::int8_t, 1, 174> cw;
  encode174_91(m.data(), cw.data());
  return cw;
}

// LLRs of the codeword of `text` at magnitude `mag` (positive means 1).
inline ft8::llr174 llrs_of(const std::string& text, float mag = 4.0f) {
  const auto cw = codeword_of(text);
  ft8::llr174 l;
  for (int k = 1; k <= 174; ++k) l(k) = cw(k) ? mag : -mag;
  return l;
}

// Codeword LLRs of `text` through a Gaussian channel: each bit +-1 plus
// noise of standard deviation sigma, scaled to LLRs as 2 x / sigma^2.
inline ft8::llr174 noisy_llrs_of(const std::string& text, float sigma, unsigned seed) {
  const auto cw = codeword_of(text);
  std::mt19937 rng(seed);
  std::normal_distribution<float> g(0.0f, sigma);
  ft8::llr174 l;
  for (int k = 1; k <= 174; ++k) l(k) = 2.0f * ((cw(k) ? 1.0f : -1.0f) + g(rng)) / (sigma * sigma);
  return l;
}

}  // namespace zv::ft8test
