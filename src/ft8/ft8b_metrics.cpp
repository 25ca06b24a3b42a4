// Candidate classification, the stored-signal search, and the metric
// rounds that turn the symbol spectra (alone, in two views, or together
// with a stored signal of the same station) into four LLR sets.
#include <algorithm>
#include <cmath>

#include "dsp/dsp.h"
#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"

namespace zv::ft8 {

namespace {

// Sorts a candidate by the known tones its symbol decisions match, then turns its symbol spectra
// into bit metrics, round by round. classify has to run first: it sets the candidate flags, fixes
// the number of rounds and puts a matching stored signal in w.csprev. metric_rounds then walks
// through the rounds, has round_metrics fill four LLR sets and hands them to decoding_passes,
// stopping at the first result other than failed. The steps share w and the flags of ft8b_call,
// and w.cs changes at round 2 for the rounds after it.
int first_max(const float* v, int n) { return static_cast<int>(std::max_element(v, v + n) - v); }

}  // namespace

// In round 1 with q at or below 2.3, the polynomial rises until about x = 5.77 and meets the
// square there, both near 134, so a stronger input never gets a smaller metric. The other rounds
// below q = 2.5 cube half the input: 4 becomes 8.
float shape_metric(int isd, float q, float x) {
  if (q >= 2.5f) return x;
  if (isd == 1) {
    if (q > 2.3f) return x * x;
    if (x < 5.77f) return 1.0f + 8.0f * x * x - 0.12f * x * x * x * x;
    return (x + 5.82f) * (x + 5.82f);
  }
  const float h = 0.5f * x;
  return h * h * h;
}

// A set with no energy stays all zero and never reaches normalizebmet.
void normalize174(llr174& v) {
  float s = 0.0f;
  for (float x : v) s += x * x;
  if (s > 0.0f) normalizebmet(v.data(), 174);
}

void ft8b_call::classify() {
  auto& m = ft8_mod1;
  // Coherent spectrum of data symbols 1..8 at 0.78 Hz resolution: a CQ
  // puts tone 0 on all of them, a steady line in bin 4.
  cfloat c256[256];
  // The offset 224 is seven symbols of 32 samples, the leading sync block; the 256 samples after
  // it span eight data symbols.
  for (int n = 0; n < 256; ++n) c256[n] = w.cd0(ibest + 224 + n) * m.ctwk256(n + 1);
  four2a(c256, 256, 1, -1, 1);
  float s256[27];
  for (int k = 0; k <= 26; ++k) s256[k] = std::abs(c256[k]);

  const float ncqtone = cq_tone_score(w.s8);
  nmyctone = 0;
  for (int k = 8; k <= 16; ++k)
    if (hard_tone(w.s8, k) == m.idtonemyc(k - 7)) ++nmyctone;
  // i1 counts from one, so 5 means bin 4. A peak one bin to either side counts as a CQ only if it
  // also tops the wider range of 27 bins.
  const int i1 = first_max(s256, 9) + 1;
  lcqcand = i1 == 5 || ncqtone > 3.1f;
  if (!lcqcand && (i1 == 4 || i1 == 6)) {
    const int i2 = first_max(s256, 27) + 1;
    lcqcand = i2 == 4 || i2 == 6;
  }

  nhistone = 0;
  int ncqnstone = 0;
  const int hislen = m.hiscall.len_trim();
  if (m.lhiscallstd) {
    for (int k = 17; k <= 26; ++k)
      if (hard_tone(w.s8, k) == m.idtone56(1, k - 7)) ++nhistone;
    lhisseen = nhistone > 3;
    lcqnsseen = false;
    lcqhisseen = lhisseen && lcqcand;
  } else if (hislen >= 3) {
    for (int k = 8; k <= 30; ++k)
      if (hard_tone(w.s8, k) == m.idtonecqdxcns(k - 7)) ++ncqnstone;
    for (int k = 12; k <= 30; ++k)
      if (hard_tone(w.s8, k) == m.idtonedxcns73(k - 7)) ++nhistone;
    lcqhisseen = false;
    if (dfqso < static_cast<float>(a.nqsotol)) {
      lhisseen = nhistone > 4;
      lcqnsseen = ncqnstone > 5;
    } else {
      lhisseen = nhistone > 5;
      lcqnsseen = ncqnstone > 6;
    }
  } else {
    lhisseen = lcqnsseen = lcqhisseen = false;
  }
  lmycand = nmyctone > 2 && m.lapmyc;
  reply_flags();
  hound_flags();

  nbaserounds = 2;
  // Away from the QSO frequency one round is enough, unless the candidate sits within 2 Hz of nftx
  // while an answer to the last transmission may be due.
  if (!a.lft8sens && !a.lswl && dfqso >= 2.0f) {
    const bool own_tx = !m.lhound && m.lapmyc && std::fabs(static_cast<float>(a.nftx) - a.f1) < 2.0f &&
                        section_lqsomsgdcd() == 0 && !a.lqsodone &&
                        (m.lskiptx1 ? m.nlasttx == 2 : m.nlasttx == 1);
    nbaserounds = own_tx ? 2 : 1;
  }

  // Stored signals of the same station in the previous period of the same
  // parity (this section's own lists); the last match wins.
  nrounds = nbaserounds;
  lcsprev = false;
  lhislist = false;
  const int th = a.nthr;
  // A record with a frequency above 5001 ends the list. With f1 at 1501.5, a record at 1500.0
  // matches if its dt is within 0.05, while one at 1499.0 does not.
  auto search = [&](auto& list, int nrec) {
    bool hit = false;
    for (int r = 1; r <= nrec; ++r) {
      const stored_signal& s = list(r, th);
      if (s.freq > 5001.0f) break;
      if (std::fabs(s.freq - a.f1) < 2.0f && std::fabs(s.dt - a.xdt) < 0.05f) {
        w.csprev = s.csymb;
        hit = true;
      }
    }
    // A miss does not clear the flag, so a match from an earlier list stays usable when a later
    // list has none.
    if (hit) lcsprev = true;
    return hit;
  };
  const bool lists = (a.leven || a.lodd) && th >= 1 && th <= kNsections;
  // Later blocks override earlier ones: CQ gives 3 rounds or 5 with a stored match, own call 6 or
  // 8, and the running contact 9 or 11.
  if (lcqcand) {
    nrounds = 3;
    if (lists && search(a.leven ? m.evencq : m.oddcq, 20)) nrounds = 5;
  }
  if (lmycand && m.lmycallstd) {
    nrounds = 6;
    if (lists && search(a.leven ? m.evenmyc : m.oddmyc, 5)) nrounds = 8;
    if (m.lhiscallstd && nhistone > 2 && section_lqsomsgdcd() == 0 &&
        dfqso < static_cast<float>(a.nqsotol) / 2.0f) {
      lhislist = true;
      nrounds = 9;
      if (lists && search(a.leven ? m.evenqso : m.oddqso, 1)) nrounds = 11;
    }
  }
}

void ft8b_call::round_metrics(int isd, llr174& llra, llr174& llrb, llr174& llrc, llr174& llrd) {
  const float q = ftsratio;
  // Rounds 3, 6 and 9 become kind 3, rounds 4, 7 and 10 kind 4, and rounds 5, 8 and 11 kind 5.
  const int kind = isd <= 2 ? isd : 3 + (isd - 3) % 3;  // 1, 2, then 3/4/5 repeating
  // Per symbol k and tone t, the round's complex spectra.
  const cspectra& A = w.cs;
  const cspectra& B = kind == 3 ? w.cs2 : w.csprev;
  const cspectra& C = kind == 3 ? w.cscs : w.cs;
  bit_metrics bm;
  bm.bmeta.fill(0.0f);
  bm.bmetb.fill(0.0f);
  bm.bmetc.fill(0.0f);
  bm.bmetd.fill(0.0f);

  float s2[512];
  for (int nsym = 1; nsym <= 3; ++nsym) {
    const int nt = 1 << (3 * nsym);
    const int ibmax = 3 * nsym - 1;
    for (int half = 0; half < 2; ++half) {
      for (int k = 1; k <= 29; k += nsym) {
        const int ks = k + (half == 0 ? 7 : 43);
        for (int i = 0; i < nt; ++i) {
          int tn[3];
          if (nsym == 1) {
            tn[0] = graymap[i];
          } else if (nsym == 2) {
            tn[0] = graymap[i / 8];
            tn[1] = graymap[i % 8];
          } else {
            tn[0] = graymap[i / 64];
            tn[1] = graymap[(i / 8) % 8];
            tn[2] = graymap[i % 8];
          }
          cfloat sa(0.0f, 0.0f), sb(0.0f, 0.0f), sc(0.0f, 0.0f);
          for (int n = 0; n < nsym; ++n) {
            // Complex values are added before the magnitude is taken, so the symbols of a group
            // combine coherently.
            sa += A(tn[n], ks + n);
            if (kind >= 3) {
              sb += B(tn[n], ks + n);
              sc += C(tn[n], ks + n);
            }
          }
          float x;
          switch (kind) {
            case 1:
            case 2: x = std::abs(sa); break;
            case 3: x = std::norm(sc) + std::norm(sb); break;
            case 4: x = std::norm(sa) + std::norm(sb); break;
            default: x = std::abs(sa) + std::abs(sb); break;
          }
          s2[i] = shape_metric(kind == 1 ? 1 : 2, q, x);
        }
        // With nsym 2 the group at k = 29 writes bits 85 to 90 in the first half. The second half
        // starts at bit 88 and overwrites the surplus, so the halves must run in this order.
        const int i32 = 1 + 3 * (k - 1) + (half == 0 ? 0 : 87);
        for (int ib = 0; ib <= ibmax; ++ib) {
          const int b = ibmax - ib;
          float m1 = -INFINITY, m0 = -INFINITY;
          for (int i = 0; i < nt; ++i) {
            if ((i >> b) & 1)
              m1 = std::max(m1, s2[i]);
            else
              m0 = std::max(m0, s2[i]);
          }
          const int bit = i32 + ib;
          if (bit > 174) continue;
          const float v = m1 - m0;
          if (nsym == 1) {
            bm.bmeta(bit) = v;
            const float mx = std::max(m1, m0);
            // The difference is taken relative to the stronger side: maxima of 6 and 4 give 2 in
            // bmeta but 0.33 in bmetd.
            bm.bmetd(bit) = mx > 0.0f ? v / mx : 0.0f;
          } else if (nsym == 2) {
            bm.bmetb(bit) = v;
          } else {
            bm.bmetc(bit) = v;
          }
        }
      }
    }
  }
  normalize174(bm.bmeta);
  normalize174(bm.bmetb);
  normalize174(bm.bmetc);
  normalize174(bm.bmetd);
  for (int i = 1; i <= 174; ++i) {
    llra(i) = 2.83f * bm.bmeta(i);
    llrb(i) = 2.83f * bm.bmetb(i);
    llrc(i) = 2.83f * bm.bmetc(i);
    llrd(i) = 2.83f * bm.bmetd(i);
  }
}

step ft8b_call::metric_rounds() {
  auto& m = ft8_mod1;
  llr174 llra, llrb, llrc, llrd;
  for (int isd = 1; isd <= nrounds; ++isd) {
    if (nbaserounds == 1 && isd == 2) continue;
    if (lmycand && isd >= 3 && isd <= 5) continue;
    // Rounds with a stored signal need one; without a match there is
    // nothing of this station to average with.
    const bool with_stored = isd >= 4 && (isd - 3) % 3 != 0;
    if (with_stored && !lcsprev) continue;
    // The switch lasts: rounds 4 and up that read w.cs then see the second view, unless round 2
    // was skipped.
    if (isd == 2) w.cs = w.cs2;
    // The spectra must be saved before decoding_passes runs, because store_signal reads w.cskeep
    // from inside it.
    if (isd == nbaserounds) {
      const bool penultimate = a.ipass == a.npass - 1 && (lcqcand || lmycand);
      const bool last = a.ipass == a.npass && m.lapmyc && nhistone > 2 && nmyctone > 2;
      if (penultimate || last) w.cskeep = w.cs;
    }
    round_metrics(isd, llra, llrb, llrc, llrd);
    const step r = decoding_passes(isd, llra, llrb, llrc, llrd);
    if (r != step::failed) return r;
  }
  return step::failed;
}

}  // namespace zv::ft8
