/*
 * Turns soft bit metrics into messages by trying passes in order until the caller's acceptance
 * reports finished. The functions are joined by the state in ft4_ap: one fills the constant CQ
 * bits and pass lists, one derives the bits of an expected message from the current calls, and the
 * pass loop reads both. The tables must be built before the first refresh, and the refresh must
 * precede the passes, or held bits could belong to earlier calls. A-priori bits are kept scrambled
 * and as -1 or +1, to match the received bits.
 */
#include "ft4/ft4_passes.h"

#include <cmath>

#include "codec/packjt77.h"
#include "fec/fec.h"
#include "ft4/ft4_frame.h"
#include "state/ft4_ap.h"
#include "state/ft8_mod1.h"

namespace zv::ft4 {

namespace {

constexpr int kMaxiterations = 40;
constexpr int kNdeep = 3;
constexpr float kScale = 2.83f;   // bit metric to log-likelihood ratio
constexpr int kUnavailable = 99;  // apbits marker: no codeword / no partner

}  // namespace

void ft4_ap_tables() {
  ft4_ap_t& ap = ft4_ap;
  if (!ap.first) return;
  // CQ in the first call field: the 28-bit value 2 and a zero flag bit.
  for (int i = 1; i <= 29; ++i) {
    const int b = (i == 27) ? 1 : 0;
    // XOR with the scrambling bit, then 0 becomes -1 and 1 becomes +1: at i = 27 both bits are 1,
    // which gives -1.
    ap.mcq(i) = 2 * ((b + scramble_bit(i)) % 2) - 1;
  }
  // Zeros only pad the rows, since the pass count stops the reading before them; progress 5 runs
  // types 3, 1, 2.
  constexpr int types[6][4] = {{1, 2, 0, 0}, {2, 3, 0, 0}, {2, 3, 0, 0},
                               {3, 6, 0, 0}, {3, 6, 0, 0}, {3, 1, 2, 0}};
  constexpr int passes[6] = {2, 2, 2, 2, 2, 3};
  for (int q = 0; q <= 5; ++q) {
    for (int k = 1; k <= 4; ++k) ap.naptypes(q, k) = types[q][k - 1];
    ap.nappasses(q) = passes[q];
  }
  // Nothing is known before the calls are first looked at: with blank
  // calls the refresh sees no change and would leave all-zero bits for
  // the own-call passes to hold.
  ap.apbits(1) = kUnavailable;
  ap.apbits(30) = kUnavailable;
  ap.mycall0.blank();
  ap.hiscall0.blank();
  ap.first = false;
}

// New bits are taken only if the packed text unpacks to itself as a type 1 message; otherwise both
// markers stay and the own-call passes are skipped. The calls are remembered even then, so a
// failing pair is not packed again until a call changes.
void ft4_refresh_apbits() {
  ft4_ap_t& ap = ft4_ap;
  const fstr<12>& mycall = ft8_mod1.mycall;
  const fstr<12>& hiscall = ft8_mod1.hiscall;
  if (mycall == ap.mycall0 && hiscall == ap.hiscall0) return;

  ap.apbits.fill(0);
  ap.apbits(1) = kUnavailable;
  ap.apbits(30) = kUnavailable;
  if (len_trim(mycall.view()) >= 3) {
    fstr<12> partner = hiscall;
    bool lnohiscall = false;
    if (len_trim(partner.view()) < 3) {
      partner = mycall;
      lnohiscall = true;
    }
    const fstr<37> text(std::string(trim(mycall.view())) + " " + std::string(trim(partner.view())) + " RR73");
    int i3 = -1, n3 = -1;
    fstr<77> c77;
    // Saved in the transmit tables: these are the calls this station
    // sends, and its own messages then unpack with them in full.
    pack77(text, i3, n3, c77, 1);
    fstr<37> check;
    bool success = false;
    unpack77(c77, 1, check, success, 1, -128);
    if (i3 == 1 && check == text && success) {
      message_bits bits;
      for (int i = 1; i <= 77; ++i)
        bits(i) = static_cast<std::int8_t>(((c77(i) - '0') + scramble_bit(i)) % 2);
      farray<std::int8_t, 1, 174> cw;
      encode174_91(bits.data(), cw.data());
      for (int i = 1; i <= 174; ++i) ap.apbits(i) = 2 * cw(i) - 1;
      // The loop has overwritten both markers. Restoring this one keeps types 3 and 6 off, while
      // type 2 can still hold the own call.
      if (lnohiscall) ap.apbits(30) = kUnavailable;
    }
  }
  ap.mycall0 = mycall;
  ap.hiscall0 = hiscall;
}

bool ft4_decode_passes(const bit_metrics& bitmetrics, float f1, const pass_settings& ps,
                       const std::function<pass_verdict(const pass_decode&)>& accept) {
  const ft4_ap_t& ap = ft4_ap;
  // Code bits: the data symbols' metrics, the sync symbols left out.
  farray2<float, 1, 174, 1, 3> llr;
  for (int k = 1; k <= 3; ++k) {
    // Symbol k has rows 2k-1 and 2k, so symbols 5-33 are rows 9-66, 38-66 are 75-132 and 71-99 are
    // 141-198.
    for (int i = 1; i <= 58; ++i) {
      llr(i, k) = kScale * bitmetrics(8 + i, k);
      llr(58 + i, k) = kScale * bitmetrics(74 + i, k);
      llr(116 + i, k) = kScale * bitmetrics(140 + i, k);
    }
  }
  float maxabs = 0.0f;
  for (int i = 1; i <= 174; ++i) maxabs = std::max(maxabs, std::abs(llr(i, 1)));
  // Held bits must outweigh every measured one: a largest magnitude of 10 gives them 11.
  const float apmag = 1.1f * maxabs;

  const bool qvalid = ps.nqsoprogress >= 0 && ps.nqsoprogress <= 5;
  int npasses = 3;
  if (ps.nft4depth != 1) {
    if (ps.lhintoff)
      npasses = 4;
    else if (qvalid)
      npasses = 3 + ap.nappasses(ps.nqsoprogress);
  }

  // A skipped pass leaves this unchanged, so it describes the last pass that really decoded.
  bool last_failed = true;
  farray<float, 1, 174> llrap;
  farray<std::int8_t, 1, 174> apmask, cw;
  for (int ipass = 1; ipass <= npasses; ++ipass) {
    apmask.fill(0);
    int iaptype = 0;
    if (ipass <= 3) {
      for (int i = 1; i <= 174; ++i) llrap(i) = llr(i, ipass);
    } else {
      for (int i = 1; i <= 174; ++i) llrap(i) = llr(i, 1);
      iaptype = ps.lhintoff ? 1 : ap.naptypes(ps.nqsoprogress, ipass - 3);
      const bool near_qso = std::abs(f1 - static_cast<float>(ps.nfqso)) <= 50.0f;
      int nmask = 0;
      const int* source = nullptr;
      if (iaptype == 1) {
        nmask = 29;
        source = ap.mcq.data();
      } else if (iaptype == 2) {
        // Real entries are -1 or +1, so a value above 1 is the marker.
        if (ap.apbits(1) > 1) continue;
        nmask = 29;
      } else if (iaptype == 3 || iaptype == 6) {
        if (!near_qso || ap.apbits(1) > 1 || ap.apbits(30) > 1) continue;
        nmask = iaptype == 3 ? 58 : 77;
      }
      if (nmask > 0 && source == nullptr) source = ap.apbits.data();
      // 29 bits hold the first call with its flag, 58 both calls, 77 the whole payload including
      // RR73.
      for (int i = 1; i <= nmask; ++i) {
        apmask(i) = 1;
        llrap(i) = apmag * static_cast<float>(source[i - 1]);
      }
    }

    message_bits bits;
    bits.fill(0);
    int nharderror = -1, niter = 0;
    bpdecode174_91(llrap.data(), apmask.data(), kMaxiterations, bits.data(), cw.data(), nharderror, niter);
    if (ps.losd && nharderror < 0) {
      int ndeep = kNdeep;
      float dmin = 0.0f;
      osd4_174_91(llrap.data(), apmask.data(), ndeep, bits.data(), cw.data(), nharderror, dmin);
    }
    last_failed = nharderror < 0;
    // The all-zero word satisfies every parity check of a linear code, so it is no evidence of a
    // signal.
    bool allzero = true;
    for (int i = 1; i <= 77; ++i) allzero = allzero && bits(i) == 0;
    if (allzero || nharderror < 0) continue;

    pass_decode d;
    fstr<77> c77;
    for (int i = 1; i <= 77; ++i) {
      d.bits(i) = static_cast<std::int8_t>((bits(i) + scramble_bit(i)) % 2);
      c77(i) = static_cast<char>('0' + d.bits(i));
    }
    d.n3 = 4 * d.bits(72) + 2 * d.bits(73) + d.bits(74);
    d.i3 = 4 * d.bits(75) + 2 * d.bits(76) + d.bits(77);
    d.nbit71 = d.bits(71);
    d.iaptype = iaptype;
    unpack77(c77, 1, d.message, d.success, 1, static_cast<int>(f1));
    if (accept(d) == pass_verdict::finished) return true;
  }
  // A codeword that was rejected on the last attempt also returns true, which ends the search over
  // time segments.
  return !last_failed;
}

}  // namespace zv::ft4
