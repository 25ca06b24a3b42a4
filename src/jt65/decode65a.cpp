// One JT65 candidate: baseband, frequency and drift, symbol spectra, and
// up to two tries at extracting a message.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dsp/dsp.h"
#include "jt65/candidate_chain.h"
#include "jt65/filbig.h"
#include "state/jt65_mod11.h"
#include "state/jt65_mod2.h"
#include "state/jt65_mod4.h"
#include "support/fmath.h"

namespace zv::jt65 {
namespace {

constexpr int kNcx = 90000;
// 56 s at 1378.125 samples/s. The buffer of kNcx samples is longer, and decode65a zeroes the tail.
constexpr int kNc4a = 77175;
// An eighth of kNc4a, rounded down: the slow baseband runs at 172.265625 samples/s.
constexpr int kNcslow = 9646;

// Baseband buffers of the candidate being decoded, kept to avoid
// reallocating them per candidate.
struct decode65a_state_t {
  std::vector<cfloat> cx = std::vector<cfloat>(kNcx);
  std::vector<cfloat> cslow = std::vector<cfloat>(kNcslow);
  sym_spectra s1x, s2x, s3x;
};
decode65a_state_t decode65a_state;

// Data-symbol positions and the sync power of the last first try.
struct decode65b_state_t {
  bool first = true;
  farray<int, 1, 63> mdat;
  // Kept across candidates; starting at zero, it also makes a first candidate without any sync
  // power count as a repeat.
  float storedsyncpwr1 = 0.0f;
};
decode65b_state_t decode65b_state;

// Removes the found offset and drift from cx(1..77175) in place.
void correct_frequency(std::vector<cfloat>& cx, const float* a) {
  // step is renewed every 100 samples, so drift is followed as a staircase, while w carries over
  // and keeps the phase continuous. The constant is 2 pi / 1378.125. The drift term is centred:
  // a[1] = 2 Hz shifts by about -1 Hz at the start and +1 Hz at the end, the same model fchisq65
  // searched with.
  cfloat w(1.0f, 0.0f), step(1.0f, 0.0f);
  for (int i = 1; i <= kNc4a; ++i) {
    if ((i - 1) % 100 == 0) {
      const float dphi =
          0.0045592277f * (a[0] + a[1] * (static_cast<float>(i) - 0.5f * kNc4a) / kNc4a);
      step = cfloat(std::cos(dphi), std::sin(dphi));
    }
    w *= step;
    cx[static_cast<std::size_t>(i - 1)] *= w;
  }
}

// The 126 symbol spectra at the basic, twice and three times the tone
// spacing; bin 0 is the sync tone.
void take_symbol_spectra(const std::vector<cfloat>& cx, int i0, bool power, sym_spectra& s1x,
                    sym_spectra& s2x, sym_spectra& s3x) {
  cfloat c5a[512];
  for (int j = 1; j <= 126; ++j) {
    for (int k = 0; k < 512; ++k) {
      const int idx = i0 + 1 + k;  // 1-based sample
      // i0 may be negative or run past the buffer; samples outside count as zero. With i0 = -100
      // the first 100 samples of symbol 1 are zero.
      c5a[k] = (idx >= 1 && idx <= kNcx) ? cx[static_cast<std::size_t>(idx - 1)]
                                          : cfloat(0.0f, 0.0f);
    }
    i0 += 512;
    four2a(c5a, 512, 1, 1, 1);
    for (int k = 0; k <= 65; ++k) {
      // Only the basic spacing switches to power; s2x and s3x stay magnitudes.
      s1x(k, j) = power ? std::norm(c5a[k]) : std::abs(c5a[k]);
      s2x(k, j) = std::abs(c5a[2 * k]);
      s3x(k, j) = std::abs(c5a[3 * k]);
    }
  }
}

}  // namespace

void decode65b(const sym_spectra& s1x, const sym_spectra& s2x, const sym_spectra& s3x,
               bool lfirsttry, const extract_args& xa0, extract_result& out) {
  auto& st = decode65b_state;
  const auto& prc = jt65_mod4.prc;
  if (st.first) {
    int k = 0;
    for (int j = 1; j <= 126; ++j)
      if (!prc(j)) st.mdat(++k) = j;
    st.first = false;
  }
  float p = 0.0f;
  for (int j = 1; j <= 126; ++j)
    if (prc(j)) p += s1x(0, j);
  // Exact equality is meant: the same samples give the same sum. A second try is compared with its
  // own first try, a new candidate with the previous first try, and a repeat returns a blank
  // result without running extract.
  if (p == st.storedsyncpwr1) {
    out = extract_result{};
    return;
  }
  if (lfirsttry) st.storedsyncpwr1 = p;
  symbol_spectra s3b, s3c;
  auto& s3 = jt65_mod2.s3;
  for (int k = 1; k <= 63; ++k)
    for (int i = 1; i <= 64; ++i) {
      // Data tones start at bin 2, so bins 2..65 become 1..64; bin 0 is the sync tone and bin 1 is
      // left out.
      s3(i, k) = s1x(i + 1, st.mdat(k));
      s3b(i, k) = s2x(i + 1, st.mdat(k));
      s3c(i, k) = s3x(i + 1, st.mdat(k));
    }
  extract_args xa = xa0;
  // Pointers to locals, valid only until extract returns.
  xa.s3b = &s3b;
  xa.s3c = &s3c;
  xa.syncpwr = p;
  extract(xa, out);
}

void dt_window(int njt65dtwin, float& dtmin, float& dtmax) {
  const int n = njt65dtwin;
  // Code 2 gives -1.0..2.0 s, code 4 gives -2.5..4.0 s and code 5 gives -3.5..5.0 s; above 5 the
  // lower edge returns to -0.5 s.
  dtmin = n <= 3 ? -0.5f * static_cast<float>(n) : n == 4 ? -2.5f : n == 5 ? -3.5f : -0.5f;
  dtmax = static_cast<float>(n);
}

bool weak_and_early(float syncfig, float dtx) {
  // The weaker the figure, the longer the suspect stretch: at dtx = 1.2 s a figure of 1500 is
  // caught by the second test, while 5000 passes all three.
  return (syncfig < 10000.0f && dtx < 1.0f) || (syncfig < 2000.0f && dtx < 1.5f) ||
         (syncfig < 500.0f && dtx < 2.0f);
}

void decode65a(const chain_args& a, chain_io& io, chain_result& r) {
  auto& st = decode65a_state;
  // Cleared first, so every early return leaves a blank decode for the caller.
  r = chain_result{};
  float dtmin = 0.0f, dtmax = 0.0f;
  dt_window(a.njt65dtwin, dtmin, dtmax);

  int nc4a = 0, ncslow = 0;
  float sqref = 0.0f;
  filbig(a.freq, a.newfft, st.cx.data(), nc4a, sqref, st.cslow.data(), ncslow);
  std::fill(st.cx.begin() + kNc4a, st.cx.end(), cfloat(0.0f, 0.0f));
  float syncfig = 0.0f, tpk = 0.0f;
  afc65b(st.cslow.data(), ncslow, 172.265625f, r.a, syncfig, tpk);
  const float dtx0 = tpk - 0.000251f;

  // These flags live outside the loop, so what the first try found still holds in the second.
  bool ldtdup = false, lstrong = false, lstrongdup = false, lfirsttry = true;
  for (int ntry = 1; ntry <= 2; ++ntry) {
    r.dtx = dtx0;
    r.sync2 = 0.00015f * syncfig / sqref;
    if (r.sync2 > 0.3f) lstrong = true;
    // Zero at a raw offset of 3.1666665 s, the nominal start.
    const float dt = r.dtx - 1.0f - 2.1666665f;
    const bool ldtwin = dtmin <= dt && dt <= dtmax;
    const bool ldt05 = -0.5f <= dt && dt <= 1.0f;
    const bool ldt1 = -1.0f <= dt && dt <= 2.5f;
    const int nf = nint(a.freq + r.a[0]);
    // Cleared in io, so the change outlasts this candidate. With nfqso = 1500, rounded frequencies
    // 1497..1503 keep it.
    if (nf < a.nfqso - 3 || nf > a.nfqso + 3) io.hintedrxfreq = false;
    const bool early = weak_and_early(syncfig, r.dtx);
    // The first pass and hinted candidates are never dropped here, only marked for bypass; the
    // rest are dropped, uncounted, when both outside the DT window and weak and early.
    if (a.npass1) {
      if (a.sync1_lt1) io.bypass_ftrsd = true;
    } else if (io.hintedrxfreq) {
      if (ldtwin && (a.sync1_lt1 || early)) io.bypass_ftrsd = true;
    } else if (!ldtwin && early) {
      return;
    }
    io.ncandcount += 1;
    if (io.ncandcount > 500) {
      std::printf(" input audio signal is distorted\n");
      std::fflush(stdout);
      return;
    }
    if (io.ncandcount >= 3) {
      // Fixed before the loop because a match lowers the count. A match is an earlier decode
      // within 5 ms, and giving the count back keeps a duplicate from using up a slot.
      const int last = io.ncandcount - 1;
      for (int k = 1; k <= last; ++k) {
        const jt65_dt_check& c = jt65_mod11.dtchk(k);
        if (c.flag != 0 && std::abs(r.dtx - c.dt) < 0.005f) {
          io.ncandcount -= 1;
          ldtdup = true;
        }
      }
    }
    if (ldtdup && a.freq > 1500.0f && syncfig > 10000.0f) lstrongdup = true;
    // lstrong is set after a failed first try, so a bypassed candidate stops here on its second.
    if (io.bypass_ftrsd && (!a.hint_on || lstrong)) return;

    correct_frequency(st.cx, r.a);
    // The second try starts one sample (about 0.73 ms) later: dtx = 3.1666665 gives 4364, then
    // 4365.
    const int i0 = nint(r.dtx * 1378.125f) + (ntry == 2 ? 1 : 0);
    take_symbol_spectra(st.cx, i0, a.ncand <= 16 && r.sync2 < 0.01f, st.s1x, st.s2x, st.s3x);

    extract_args xa;
    xa.nvec = a.nvec;
    xa.bypass_ftrsd = io.bypass_ftrsd;
    xa.sync2 = r.sync2;
    xa.ipass = a.ipass;
    xa.njt65level = a.njt65level;
    xa.lhintdiag = a.lhintdiag;
    xa.mycall12 = a.mycall;
    hint_request& h = xa.hints;
    h.hint_on = a.hint_on;
    h.hintedrxfreq = io.hintedrxfreq;
    h.npass1 = a.npass1;
    h.ldtwin = ldtwin;
    h.ldt05 = ldt05;
    h.ldt1 = ldt1;
    h.lstrong = lstrong;
    h.lstrongdup = lstrongdup;
    h.nstophint = a.nstophint;
    h.nlasttx = a.nlasttx;
    h.dtx = r.dtx;
    h.sync2 = r.sync2;
    h.mycall = a.mycall;
    h.hiscall = a.hiscall;
    h.hisgrid = a.hisgrid;
    decode65b(st.s1x, st.s2x, st.s3x, lfirsttry, xa, r.x);

    if (!r.x.decoded.is_blank()) {
      // A decoded duplicate takes back a count, so that its offset is recorded too. The range test
      // guards the array index, since several matches can lower the count more than once.
      if (ldtdup) io.ncandcount += 1;
      if (io.ncandcount >= 1 && io.ncandcount <= 500)
        jt65_mod11.dtchk(io.ncandcount) = jt65_dt_check{r.dtx, 1};
      return;
    }
    if (ntry == 2) return;
    // A retry needs either passes 4 to 6 with njt65mult above 1, or a hinted or first-pass
    // candidate when strong candidates are not few.
    const bool again = (a.ipass >= 4 && a.ipass <= 6 && a.njt65mult > 1) ||
                       ((io.hintedrxfreq || a.npass1) && !a.ncand_lt9);
    if (!again) return;
    lstrong = true;
    lfirsttry = false;
  }
}

}  // namespace zv::jt65
