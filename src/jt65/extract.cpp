#include "jt65/extract.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "codec/packjt.h"
#include "dsp/dsp.h"
#include "fec/fec.h"
#include "jt65/decode_filters.h"
#include "state/jt65_mod2.h"
#include "state/jt65_mod8.h"
#include "support/fmath.h"
#include "validate/jt65_filters.h"

namespace zv::jt65 {
namespace {

// Flattens the row of a tone that takes more than five of the 63 symbols
// (a birdie) and demodulates again, at most 31 times.  False when it never
// settles.  The demodulator output of the last pass is left in d.
bool remove_birdies(demod_out& d) {
  auto& s3 = jt65_mod2.s3;
  for (int iter = 1; iter <= 31; ++iter) {
    demod64a(d.mrsym, d.mrprob, d.mr2sym, d.mr2prob);
    int nhmax = 0, ihpk = 1;
    chkhist(d.mrsym, nhmax, ihpk);
    if (nhmax <= 5) return true;
    for (int j = 1; j <= 63; ++j) s3(ihpk, j) = 1.0f;
  }
  return false;
}

float strongest_tone_sum(const demod_out& d) {
  float s = 0.0f;
  for (int j = 1; j <= 63; ++j) s += jt65_mod2.s3(d.mrsym[j - 1] + 1, j);
  return s;
}

// Unpacks the accepted codeword; correct becomes the channel tones sent.
void unpack_codeword(fstr<22>& decoded, bool& freemsg) {
  auto& correct = jt65_mod2.correct;
  int dat12[12];
  for (int i = 1; i <= 12; ++i) dat12[i - 1] = correct(13 - i);
  farray<int, 1, 63> rev;
  for (int i = 1; i <= 63; ++i) rev(i) = correct(64 - i);
  correct = rev;
  interleave63(correct.data(), 1);
  graycode65(correct.data(), 63, 1);
  unpackmsg(dat12, decoded);
  freemsg = (dat12[9] & 8) != 0;
}

enum class verdict { stands, rejected, rejected_shape };

// The plausibility filters for a decode the soft decoder needed many
// corrections for.
verdict filter_suspicious(const extract_args& a, const demod_out& raw, const int* rsinfo,
                          const fstr<22>& decoded, bool freemsg, char& isfalse) {
  const std::string_view h3 = decoded.sub(1, 3);
  if (freemsg) {
    if (h3 == "CQ " || h3 == "DE " || h3 == "QRZ") return verdict::stands;
    bool lbad = false;
    filtersfree(decoded, lbad);
    return lbad ? verdict::rejected : verdict::stands;
  }
  const int i1 = decoded.index(" ");
  const int i2 = (i1 >= 1 && i1 < 22) ? text_index(decoded.from(i1 + 1), " ") : 0;
  if (i1 > 7 || (i1 > 4 && i1 + i2 > 14)) return verdict::rejected_shape;
  if (h3 == "CQ " || decoded.sub(1, 4) == "QRZ " || h3 == "DE ") {
    bool lbad = false;
    filterscq(decoded, lbad);
    if (h3 == "DE ") filtersde(decoded, lbad);
    return lbad ? verdict::rejected : verdict::stands;
  }
  if (h3 == "QRZ") return verdict::stands;
  bool lbad = false;
  filtersstd(decoded, fstr<6>(a.mycall12), lbad, a.syncpwr);
  if (lbad) return verdict::rejected;
  bool lbestfit = false;
  chkftrsd(raw.mrsym, raw.mr2sym, decoded, lbestfit);
  bool lfalse = false;
  chkfalse(decoded, fstr<12>(), lfalse);
  if (lbestfit) {
    if (rsinfo[1] > 44 && lfalse) isfalse = '?';
    return verdict::stands;
  }
  return lfalse ? verdict::rejected : verdict::stands;
}

// Unpacks an accepted codeword and applies the filters.  Returns true when
// a message stands; nft is left as the filters decide.
bool unpack_and_filter(const extract_args& a, const demod_out& raw, const int* rsinfo,
                       extract_result& out) {
  bool freemsg = false;
  unpack_codeword(out.decoded, freemsg);
  if (out.decoded.is_blank()) {
    out.nft = 0;
    return false;
  }
  out.freemsg = freemsg;
  auto& h = jt65_mod8;
  if (a.sync2 > 2.0f && a.sync2 > h.maxsync2) {
    h.maxsync2 = a.sync2;
    h.maxsync2freq = h.freq;
  }
  if (rsinfo[1] <= 30 && rsinfo[2] <= 0) return true;
  switch (filter_suspicious(a, raw, rsinfo, out.decoded, freemsg, out.isfalse)) {
    case verdict::stands:
      return true;
    case verdict::rejected_shape:
      out.nft = 0;
      [[fallthrough]];
    case verdict::rejected:
      out.decoded.blank();
      return false;
  }
  return false;
}

// The retry at twice and three times the tone spacing.
void wide_spacing_stage(const extract_args& a, extract_result& out) {
  auto& s3 = jt65_mod2.s3;
  struct trial {
    bool valid = false;
    float ratio = 0;
    symbol_spectra s3;
    demod_out d;
  };
  trial t2, t3;
  auto measure = [&](const symbol_spectra& src, trial& t) {
    s3 = src;
    if (!remove_birdies(t.d)) return false;
    t.ratio = a.syncpwr / strongest_tone_sum(t.d);
    t.valid = t.ratio > 0.6f && t.ratio < 1.81f;
    if (t.valid) t.s3 = s3;
    return true;
  };
  measure(*a.s3b, t2);
  if (!measure(*a.s3c, t3)) return;
  if (!t2.valid && !t3.valid) return;
  // Both valid: the ratio nearer 1, three times the spacing on a tie.
  const bool third = t2.valid && t3.valid
                         ? std::abs(t3.ratio - 1.0f) <= std::abs(t2.ratio - 1.0f)
                         : t3.valid;
  const trial* pick = nullptr;
  pick = third ? &t3 : &t2;
  s3 = pick->s3;
  jt65_mod2.s3a = pick->s3;
  int rsinfo[6];
  const int ntrials = a.njt65level <= 3 ? 10 : 100;
  if (!soft_decode(pick->d, ntrials, a.ipass, rsinfo)) return;
  out.nft = 1;
  if (!unpack_and_filter(a, pick->d, rsinfo, out)) return;
  out.jt65bc[third ? 1 : 0] = true;
  if (a.lhintdiag)
    std::printf(" %s %5d # %.22s\n", third ? "3rd-h" : "2nd-h",
                nint(jt65_mod8.freq), out.decoded.data());
}

}  // namespace

bool soft_decode(const demod_out& d0, int ntrials, int seed, int* rsinfo) {
  demod_out d = d0;
  graycode65(d.mrsym, 63, -1);
  interleave63(d.mrsym, -1);
  graycode65(d.mr2sym, 63, -1);
  interleave63(d.mr2sym, -1);
  interleave63(d.mrprob, -1);
  interleave63(d.mr2prob, -1);
  jt65_mod2.correct.fill(0);
  for (int i = 0; i < 6; ++i) rsinfo[i] = 0;
  // ftrsd2 leaves its results alone when it has nothing to score; a total
  // distance out of range then refuses the untouched all-zero codeword.
  rsinfo[5] = 32768;
  ftrsd2(d.mrsym, d.mrprob, d.mr2sym, d.mr2prob, ntrials, seed, jt65_mod2.correct.data(),
         rsinfo);
  return soft_decode_acceptable(rsinfo);
}

void chkhist(const int* mrsym, int& nhmax, int& ihpk) {
  int hist[64] = {};
  for (int j = 0; j < 63; ++j) ++hist[mrsym[j]];
  nhmax = 0;
  ihpk = 1;
  for (int v = 0; v < 64; ++v)
    if (hist[v] > nhmax) {
      nhmax = hist[v];
      ihpk = v + 1;
    }
}

bool soft_decode_acceptable(const int* rsinfo) {
  return rsinfo[5] <= 81 && rsinfo[4] <= 870 && rsinfo[1] <= 49;
}

void extract(const extract_args& a, extract_result& out) {
  out = extract_result{};
  auto& s3 = jt65_mod2.s3;
  float m = 0.0f;
  pctile(s3.data(), 4032, 50, m);
  // Silent or broken spectra carry no symbols; dividing by a zero or
  // non-finite median would only feed NaN into the demodulator.
  if (!(m > 0.0f) || !std::isfinite(m)) return;
  for (float& v : s3) v /= m;

  bool lmsg = true;
  float r = 1.0f;
  demod_out d;
  bool go_hints = false;  // run the hint stage
  bool go_wide_now = false;
  if (!remove_birdies(d)) {
    lmsg = false;
    go_hints = true;
  } else {
    jt65_mod2.s3a = s3;
    const bool run_soft =
        (a.ipass >= 4 && a.ipass <= 6) || (!a.bypass_ftrsd && a.sync2 >= 0.0021f);
    if (!run_soft) {
      lmsg = false;
      go_hints = true;
    } else {
      r = a.syncpwr / (m * strongest_tone_sum(d));
      if (r < 0.15f) {
        lmsg = false;
      } else if (a.njt65level > 0 && r > 1.81f) {
        go_wide_now = true;
        lmsg = false;
      } else {
        int rsinfo[6];
        if (soft_decode(d, a.nvec, a.ipass, rsinfo)) {
          out.nft = 1;
          if (!unpack_and_filter(a, d, rsinfo, out) && out.nft == 1) lmsg = false;
          if (out.nft == 0) go_hints = true;
        } else {
          lmsg = false;
          go_hints = true;
        }
      }
    }
  }

  if (go_hints && out.nft == 0) {
    hint_request hr = a.hints;
    hr.mrsym = d.mrsym;
    hr.mr2sym = d.mr2sym;
    fstr<22> hinted;
    if (hint_stage(hr, hinted)) {
      out.hint = '*';
      out.nft = 2;
      lmsg = true;
      out.freemsg = false;
      out.decoded = hinted;
      jt65_mod2.correct = jt65_mod2.correct_hint;
    }
  }
  if (lmsg && !go_wide_now) return;
  const bool wide = go_wide_now || (a.njt65level >= 3 && r > 0.0f) ||
                    (a.njt65level == 2 && r > 1.0f);
  if (wide) wide_spacing_stage(a, out);
}

}  // namespace zv::jt65
