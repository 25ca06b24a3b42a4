// Acceptance of a decode: the split of two-part messages, the two SNR
// estimates with their corrections, and the false-decode rules that may
// still reject the message.
#include <cmath>
#include <string>

#include "codec/packjt77.h"
#include "ft8/ft8b_detail.h"
#include "state/ft8_section_contact.h"
#include "validate/validate.h"

namespace zv::ft8 {

// xsnr compares the power of each sent tone with the mean of the other seven tones in the same
// symbol; xsnr2 compares the summed tone power with the baseline xbase.
void snr_estimates(const ft8_spectra& s8, const farray<int, 1, 79>& itone, float xbase,
                   float& xsnr, float& xsnr2) {
  // The small start value and the 1.01 for symbols without a visible signal keep A / 79 above 1,
  // so the logarithm gets a positive argument. With 1.01 in every symbol xsnr is about -46.5 dB;
  // with a ratio of 11 in every symbol it is -16.5 dB.
  float A = 0.001f, P = 0.0f;
  for (int j = 1; j <= 79; ++j) {
    // The tone is used as an array index, so it is held within 0..7.
    const int tone = std::clamp(itone(j), 0, 7);
    const float s = s8(tone, j) * s8(tone, j);
    float tot = 0.0f;
    for (int k = 0; k <= 7; ++k) tot += s8(k, j) * s8(k, j);
    // The floor prevents a division by zero when the other seven tones are empty.
    const float noise = std::max(0.01f, (tot - s) / 7.0f);
    A += s > noise ? s / noise : 1.01f;
    P += s;
  }
  xsnr = 10.0f * std::log10(A / 79.0f - 1.0f) - 26.5f;
  xsnr2 = 0.001f;
  // With no usable baseline, or too little excess power, xsnr2 keeps its placeholder 0.001. The
  // smallest computed value is just above -37 dB.
  const float x2 = xbase > 0.0f ? P / xbase / 3.0e6f - 1.0f : 0.0f;
  if (x2 > 0.1f) xsnr2 = 10.0f * std::log10(x2) - 27.0f;
}

float corrected_snr(float raw, int iaptype, bool lknown) {
  float x = raw;
  // Strong signals are stretched: raw 10 gives 11.5, and raw 30 gives 41.5 and then 39.5 after
  // both one-dB steps. The result is capped at 49.
  if (x > 7.0f) {
    x += 0.5f * (x - 7.0f);
    if (x > 30.0f) x -= 1.0f;
    if (x > 40.0f) x -= 1.0f;
    if (x > 49.0f) x = 49.0f;
  } else if (x < -17.0f) {
    // The next line divides by 23 + x, so values around -23 are first moved to -22.5. For raw -20,
    // r is about 1.47 and the result about -20.95.
    if (x > -23.5f && x < -22.5f) x = -22.5f;
    const float r = 1.0f + 1.4f / (23.0f + x);
    x = x - r * r + 1.2f;
  }
  x = std::max(x, iaptype == 0 ? -23.0f : -24.0f);
  // Decodes of known messages may go below the floor just applied. This starts again from the raw
  // value: raw -23 gives -24, and raw -30 gives -26.
  if (lknown && x < -22.0f) x = std::max(-26.0f, raw - 1.0f);
  return x;
}

namespace {

// Words 1..4 of a message (between single blanks) and the blank positions.
struct words {
  // Each position is the 0-based start of the next word, so it also tells length: p1 > 3 means a
  // first word of at least three characters. "K1ABC W9XYZ EN37" gives p1 6, p2 12, p3 17. Missing
  // words are empty strings.
  int p1 = 0, p2 = 0, p3 = 0;
  std::string w1, w2, w3, w4;
  explicit words(const fstr<37>& msg) {
    const std::string s = msg.str() + " ";
    auto next = [&](int from) {
      const auto p = s.find(' ', static_cast<std::size_t>(from));
      return p == std::string::npos ? static_cast<int>(s.size()) : static_cast<int>(p) + 1;
    };
    p1 = next(0);
    p2 = next(p1);
    p3 = next(p2);
    const int p4 = next(p3);
    auto cut = [&](int a, int b) { return b - 1 > a ? s.substr(a, b - 1 - a) : std::string(); };
    w1 = cut(0, p1);
    w2 = cut(p1, p2);
    w3 = cut(p2, p3);
    w4 = cut(p3, p4);
  }
};

bool is_grid_word(const std::string& w) {
  // RR73 has this shape too, so the rules below that test for a grid word also see it as one.
  return w.size() == 4 && w[0] >= 'A' && w[0] <= 'R' && w[1] >= 'A' && w[1] <= 'R' &&
         w[2] <= '9' && w[3] <= '9';
}

std::string without_suffix(std::string w, const char* suffix) {
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, suffix) == 0) w.resize(w.size() - 2);
  return w;
}

bool us_or_canada(const std::string& c) {
  if (c.empty()) return false;
  // A one-character call gets a blank as second character, which fails every range test below.
  const char a = c[0], b = c.size() > 1 ? c[1] : ' ';
  if (a == 'K' || a == 'N' || a == 'W') return true;
  if (a == 'A') return b >= 'A' && b <= 'L';
  if (a == 'C') return (b >= 'F' && b <= 'K') || b == 'Y' || b == 'Z';
  if (a == 'V') return (b >= 'A' && b <= 'G') || b == 'O' || b == 'X' || b == 'Y';
  if (a == 'X') return b >= 'J' && b <= 'O';
  return false;
}

// Grid plausibility: false when the call's prefix is refused or the grid
// is outside its home area.
bool grid_ok(const std::string& call, const std::string& grid, bool* lchkcall = nullptr) {
  bool lchk = false, lgvalid = false, lwrong = false;
  chkgrid(fstr<12>(call), fstr<12>(grid), lchk, lgvalid, lwrong, 1);
  if (lchkcall) *lchkcall = lchk;
  return !lwrong && lgvalid;
}

bool listed(const std::string& call_a, const std::string& call_b) {
  // Inverts the answer of chkflscall. Where a rule has only one call to test, it passes "CQ" as
  // the first.
  bool falsedec = false;
  fstr<12> b(call_b);
  chkflscall(fstr<12>(call_a), b, falsedec);
  return !falsedec;
}

}  // namespace

// The rules after the SNR; false rejects.  Ends early (true) where a rule
// sends the message straight on to the duplicate test.
bool ft8b_call::false_decode_rules() {
  auto& m = ft8_mod1;
  fstr<37>& msg = a.msg37;
  const float xdtd = a.xdt - 0.5f;
  const int t = a.iaptype;
  const words wd(msg);
  auto in = [](int v, std::initializer_list<int> l) {
    for (int x : l)
      if (x == v) return true;
    return false;
  };

  // Types 35-39 skip the quality test; they are held back here only when a leading /R call is not
  // found by searchcalls.
  if (t >= 35 && t <= 39) {
    if (wd.p1 > 5 && wd.w1.size() >= 2 && wd.w1.compare(wd.w1.size() - 2, 2, "/R") == 0) {
      bool lfound = false;
      fstr<12> blank;
      searchcalls(fstr<12>(without_suffix(wd.w1, "/R")), blank, lfound);
      if (!lfound) return false;
    }
  } else {
    // The score falls with hard errors and distance: 10 errors and dmin 20 give 0.5, and 0.39 is
    // reached at a sum of 36.6.
    const float q = 1.0f - (static_cast<float>(nharderror) + dmin) / 60.0f;
    bool pass = false;
    if (q >= 0.39f && a.xsnr >= -20.5f && xdtd >= -0.5f && xdtd <= 1.9f &&
        !in(t, {1, 2, 3, 11, 21, 40, 41})) {
      pass = true;
    } else if (in(t, {4, 5, 6})) {
      // Types 4, 5 and 6 that miss the quality test are accepted at once, without R3 to R10.
      return true;
    } else if (!in(t, {2, 3, 11, 21, 40, 41}) &&
               ((!m.mybcall.is_blank() && msg.index(m.mybcall.view()) > 0) ||
                (!m.hisbcall.is_blank() && msg.index(m.hisbcall.view()) > 0))) {
      pass = true;
    }
    // Types 2, 3, 11, 21, 40 and 41 always arrive here, because both ways to pass exclude them. If
    // they survive the check they skip R3 to R10. accept() has cleared nbadcrc, so a 1 comes from
    // the check just made.
    if (!pass) {
      if (a.nspecial == 1)
        chkspecial8(msg, a.msg37_2, a.nbadcrc);
      else
        chkfalse8(msg, a.i3, a.n3, a.nbadcrc, t, lhashlead, a.xsnr, xdtd, ih1, 8);
      if (a.nbadcrc == 1) return false;
      if (in(t, {2, 3, 11, 21, 40, 41})) return true;
    }
  }

  // R3: directed CQ with a grid.
  if (t == 0 && a.i3 == 1 && msg.view().substr(0, 3) == "CQ " && (wd.w2.size() == 3 || wd.w2.size() == 4) &&
      wd.w3.size() >= 3 && wd.w4.size() == 4 && is_grid_word(wd.w4)) {
    // In "CQ TEST K1ABC FN42" the call is word 3 and the grid word 4. A two-letter word 2, as in
    // "CQ DX", is not covered.
    if (!grid_ok(wd.w3, wd.w4)) return false;
  }
  // R4: roger with a grid.
  if ((a.i3 == 1 || a.i3 == 2) && msg.index(" R ") > 0 && wd.w3 == "R") {
    const char* sfx = a.i3 == 1 ? "/R" : "/P";
    const std::string call2 = without_suffix(wd.w2, sfx);
    // A hashed second call cannot be compared with the grid, so the first call is looked up
    // instead.
    if (lhash2) {
      if (!listed("CQ", without_suffix(wd.w1, sfx))) return false;
    } else if (call2.size() > 2 && is_grid_word(wd.w4)) {
      if (!grid_ok(call2, wd.w4)) return false;
    }
  }
  // R5: Field Day exchange.
  if (a.i3 == 0 && (a.n3 == 3 || a.n3 == 4) && wd.p1 > 3 && wd.p2 > 7) {
    const std::string call1 = without_suffix(without_suffix(wd.w1, "/R"), "/P");
    const std::string call2 = without_suffix(without_suffix(wd.w2, "/R"), "/P");
    // The second call must have a US or Canadian prefix unless the message contains the section
    // DX.
    if (!us_or_canada(call2) && msg.index(" DX ") == 0) return false;
    if ((a.xsnr < -19.0f || xdtd < -0.5f || xdtd > 1.0f) && !listed(call1, call2)) return false;
  }
  // R6: rover pair.
  if (t == 0 && a.i3 == 1 && a.n3 == 0 && msg.index("/R ") > 3 && wd.p1 > 3 && wd.p2 > 6) {
    if (!listed(without_suffix(wd.w1, "/R"), without_suffix(wd.w2, "/R"))) return false;
  }
  // R7: leading unresolved hash.
  if (msg.view().substr(0, 2) == "<." && a.i3 == 1 && a.n3 == 1 &&
      (a.xsnr < -18.0f || xdtd < -0.5f || xdtd > 1.0f) && is_grid_word(wd.w3)) {
    // The three flags are needed separately here, so grid_ok() does not serve: a wrong grid
    // rejects outright, while a doubtful one rejects only if the call is not listed either.
    bool lchk = false, lgvalid = false, lwrong = false;
    chkgrid(fstr<12>(wd.w2), fstr<12>(wd.w3), lchk, lgvalid, lwrong, 1);
    if (lwrong) return false;
    if ((lchk || !lgvalid) && !listed("CQ", wd.w2)) return false;
  }
  // R8: unresolved hash before a grid.
  if (a.i3 == 1 && wd.w2.substr(0, 2) == "<." && is_grid_word(wd.w3)) {
    if (!listed("CQ", wd.w1)) return false;
  }
  // R9: "TU;" exchange, split in two lines.
  if (a.i3 == 3 && msg.view().substr(0, 3) == "TU;") {
    if (!listed(wd.w2, wd.w3)) return false;
    a.nsecond = 1;
    // The second line must be copied before msg, a reference to the same string, is overwritten.
    // "TU; K1ABC W9XYZ 579 WI" becomes "DE W9XYZ TU" plus "K1ABC W9XYZ 579 WI".
    a.msg37_2 = std::string(msg.sub(5, 37)) + "    ";
    msg = "DE " + wd.w3.substr(0, 12) + " TU";
  }
  // R10: weak decodes of the DX-search types.
  if (t >= 35 && t <= 39 && (a.xsnr < -21.0f || xdtd < -0.5f || xdtd > 1.0f) && wd.p1 > 1) {
    if (!listed("CQ", wd.w1)) return false;
  }
  return true;
}

void ft8b_call::reject() {
  a.msg37.blank();
  a.nbadcrc = 1;
}

void ft8b_call::accept() {
  auto& m = ft8_mod1;
  // Cleared before the rules run, because they read nbadcrc back after the checks.
  a.nbadcrc = 0;
  if (a.lft8s && a.lhisbusy) {
    reject();
    return;
  }
  a.msg37_2.blank();
  if (a.nspecial == 1 && !a.lft8s && !a.lsd) {
    int nerr = 0;
    msgparser(a.msg37, a.msg37_2, nerr);
    a.nsecond = 1;
    // The pending list takes one entry per frequency, give or take 2 Hz. Empty slots hold -4, so
    // they do not count as near for a frequency of 0 or more.
    const int f = static_cast<int>(a.f1);
    bool far = true;
    for (int k = 1; k <= 12; ++k)
      if (std::abs(f - a.nfspec(k)) <= 2) far = false;
    if (nerr == 0 && far && lc77) {
      int h = 0;
      // Reads the 10-bit hash from payload bits 57-66, most significant first: 0000000101 gives 5.
      // It goes into the first empty slot, and is dropped when all twelve are taken.
      for (int k = 57; k <= 66; ++k) h = 2 * h + (c77(k) == '1' ? 1 : 0);
      for (int k = 1; k <= 12; ++k) {
        if (a.nfspec(k) < 0) {
          a.nfspec(k) = f;
          a.n10spec(k) = h;
          a.nispec(k) = a.leven ? 0 : 1;
          break;
        }
      }
    }
    // Once this mark is set, dt_source() returns at once for later candidates of the section.
    if (m.lhound && std::fabs(a.f1 - static_cast<float>(a.nfqso)) < 2.0f) section_set_lqsomsgdcd();
  }

  float raw = 0.0f;
  // The SNR has to be ready before false_decode_rules(), which compares a.xsnr with its limits.
  snr_estimates(w.s8, itone, a.xbase, raw, xsnr2);
  a.xsnr = corrected_snr(raw, a.iaptype, a.lft8s || a.lsd);

  if (a.lft8s || a.lsd) {
    const int mylen = m.mycall.len_trim();
    // The leading blank in the pattern means an own call at the very start is not found. On a
    // match nbadcrc stays 0 with a blank msg37, and bookkeeping() is skipped.
    if (mylen > 3 && a.msg37.index(" " + std::string(m.mycall.trimmed()) + " ") > 1) {
      a.msg37.blank();  // own call not first: dropped, not rejected
      return;
    }
  } else if (!false_decode_rules()) {
    reject();
    return;
  }
  bookkeeping();
}

}  // namespace zv::ft8
