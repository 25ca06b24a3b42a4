// False-decode rules for FT8 and FT4 messages (chkfalse8, chkspecial8) and
// the removal of the brackets around resolved hashed calls (delbraces).
//
// A decode that passed its CRC can still be one that was never sent,
// above all from the a-priori passes.  The rules look at the shape of the
// message, its a-priori type and the plausibility of its calls, grid and
// report, and turn an implausible decode into a rejection.
#include <mutex>
#include <string_view>

#include "state/ft8_mod1.h"
#include "state/ft8_section_contact.h"
#include "validate/jt65_filters.h"
#include "validate/validate.h"

namespace zv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Position (1-based) of the first blank at or after position `from`, 0
// when there is none.
int blank_from(const fstr<37>& m, int from) {
  if (from < 1 || from > 37) return 0;
  const int p = text_index(m.from(from), " ");
  return p == 0 ? 0 : from + p - 1;
}

// The first three blanks of a message and its words.
struct words {
  int b1 = 0, b2 = 0, b3 = 0;
  fstr<12> w1, w2, w3, w4;
};

// Characters i..j of m (empty when j < i or out of range), cut to 12.
fstr<12> part(const fstr<37>& m, int i, int j) {
  if (i < 1) i = 1;
  if (j > 37) j = 37;
  return j < i ? fstr<12>() : fstr<12>(m.sub(i, j));
}

words split_words(const fstr<37>& m) {
  words w;
  w.b1 = blank_from(m, 1);
  w.b2 = w.b1 > 0 ? blank_from(m, w.b1 + 1) : 0;
  w.b3 = w.b2 > 0 ? blank_from(m, w.b2 + 1) : 0;
  const int b4 = w.b3 > 0 ? blank_from(m, w.b3 + 1) : 0;
  const auto end = [](int b) { return b > 0 ? b - 1 : 37; };
  w.w1 = part(m, 1, end(w.b1));
  if (w.b1 > 0) w.w2 = part(m, w.b1 + 1, end(w.b2));
  if (w.b2 > 0) w.w3 = part(m, w.b2 + 1, end(w.b3));
  if (w.b3 > 0) w.w4 = part(m, w.b3 + 1, end(b4));
  return w;
}

bool begins(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool contains(const fstr<37>& m, std::string_view s) { return m.index(s) > 0; }

// Four characters, field letters A..R, then two characters not above '9'.
bool grid_shape(const fstr<12>& w) {
  return w.len_trim() == 4 && w(1) >= 'A' && w(1) <= 'R' && w(2) >= 'A' && w(2) <= 'R' && w(3) <= '9' &&
         w(4) <= '9';
}

// The recently decoded nonstandard calls, as the calling FT8 section
// sees them in this pass.
bool in_nonstdc(const fstr<12>& w) {
  const farray<fstr<12>, 1, 30> copy = ft8::section_nonstdc();
  for (const fstr<12>& c : copy)
    if (c == w) return true;
  return false;
}

// Verdict of one check: reject the decode, or let it pass and say how.
enum class verdict { reject, by_lookup, on_map };

class judge {
 public:
  judge(const fstr<37>& m, int nmode, float xsnr, float dt) : m_(m), w_(split_words(m)) {
    weak_ = nmode == 8 && (xsnr < -22.0f || ((dt < -0.8f || dt > 1.0f) && xsnr < -20.0f));
  }

  const words& w() const { return w_; }
  bool weak() const { return weak_; }

  // Look W up alone, with the placeholder "CQ" or "MYCALL" before it.
  static bool listed_with(std::string_view placeholder, const fstr<12>& call) {
    fstr<12> c = call;
    bool falsedec = false;
    chkflscall(fstr<12>(placeholder), c, falsedec);
    return !falsedec;
  }

  // Calls that no station can have: leading Q, leading 0, two leading digits.
  static bool odd_start(const fstr<12>& c) {
    return c(1) == 'Q' || c(1) == '0' || (is_digit(c(1)) && is_digit(c(2)));
  }

  // Pair test: true when the decode survives.
  static bool pair_ok(const fstr<12>& c1, const fstr<12>& c2) {
    if (odd_start(c1) || odd_start(c2)) return false;
    fstr<12> b = c2;
    bool falsedec = false;
    chkflscall(c1, b, falsedec);
    return !falsedec;
  }

  // Prefix test: a digit and two letters start only a few real prefixes.
  static bool prefix_ok(const fstr<12>& c) {
    if (!(is_digit(c(1)) && is_letter(c(2)) && is_letter(c(3)))) return true;
    const std::string_view p = c.sub(1, 3);
    return p == "3DA" || p == "3XY" || p == "5UA";
  }

  // Report test: reports weaker than -26 dB are not sent.
  static bool report_ok(const fstr<12>& r) {
    const auto above26 = [](char a, char b) { return a > '2' || (a == '2' && b > '6'); };
    const int n = r.len_trim();
    if (n == 4 && r.sub(1, 2) == "R-" && above26(r(3), r(4))) return false;
    if (n == 3 && r(1) == '-' && above26(r(2), r(3))) return false;
    return true;
  }

  static verdict grid_verdict(const fstr<12>& call, const fstr<12>& grid, std::string_view placeholder) {
    bool lchkcall = false, lgvalid = false, lwrongcall = false;
    chkgrid(call, grid, lchkcall, lgvalid, lwrongcall, 1);
    if (lchkcall) return listed_with(placeholder, call) ? verdict::by_lookup : verdict::reject;
    if (lwrongcall || !lgvalid) return verdict::reject;
    return verdict::on_map;
  }

  // The grid word after " R " (word 4) or of a message without it
  // (word 3); none when " R " stands early or the word is no grid.
  fstr<12> roger_grid() const {
    const int k = m_.index(" R ");
    fstr<12> g;
    if (k > 7) g = w_.w4;
    else if (k == 0) g = w_.w3;
    return grid_shape(g) ? g : fstr<12>();
  }

  bool cq_rules(int i3, int iaptype) const;
  bool branch_b(int iaptype) const;
  bool branch_c() const;
  bool branch_d() const;
  bool default_rules(int i3, int n3, bool lhashfirst, int nplainfirst) const;

 private:
  bool type4_cq() const;
  bool tu_test() const;
  const fstr<37>& m_;
  words w_;
  bool weak_ = false;
};

// "CQ <call>" of type 4, nonstandard call in word 2.
bool judge::type4_cq() const {
  const fstr<12>& w2 = w_.w2;
  if (!w2.is_blank() && in_nonstdc(w2)) return true;
  const int s = m_.index("/");
  if (s == 0) {
    const int n = w2.len_trim();
    if (n == 0) return true;
    if (w2(n) <= '9') return false;
    if (!prefix_ok(w2)) return false;
    if (n <= 9) return true;
    bool falsedec = false;
    chklong8(w2, falsedec);
    return !falsedec;
  }
  const fstr<12> p = part(m_, w_.b1 + 1, s - 1);
  const fstr<12> x = part(m_, s + 1, w_.b2 - 1);
  fstr<12> w;
  if (s - 1 - w_.b1 > w_.b2 - 1 - s) {
    if (x == "MM" || x == "QRP" || x == "QRPP") return true;
    w = p;
  } else {
    w = x;
  }
  return prefix_ok(w) && listed_with("CQ", w);
}

bool judge::cq_rules(int i3, int iaptype) const {
  if (i3 == 4) return type4_cq();
  const auto cq_grid = [](const fstr<12>& g) {
    return g.len_trim() == 4 && g.sub(1, 4).find(' ') == std::string_view::npos && g(1) >= 'A' && g(4) <= '9';
  };
  // 2. CQ decoded with CQ a-priori bits.
  if (iaptype == 1) {
    fstr<12> w = w_.w2;
    const int n = w.len_trim();
    const bool rover = n >= 2 && w.sub(n - 1, n) == "/R";
    if (n >= 2 && (rover || w.sub(n - 1, n) == "/P")) w.set(n - 1, n, "");
    if (grid_shape(w_.w3)) {
      const verdict v = grid_verdict(w, w_.w3, "CQ");
      if (v == verdict::reject) return false;
      if (v == verdict::on_map && rover && weak_ && !listed_with("CQ", w)) return false;
    }
  }
  // 3. Directed CQ: "CQ nXX call ...".
  if (is_digit(m_(4)) && m_(7) == ' ') {
    if (i3 != 1 && i3 != 2) return true;
    const int s = m_.index("/");
    if (s >= 11 && s <= 14) {
      const fstr<12> w = part(m_, 8, s - 1);
      const fstr<12> g = part(m_, s + 3, s + 6);
      if (cq_grid(g)) {
        const verdict v = grid_verdict(w, g, "CQ");
        if (v == verdict::reject) return false;
        if (v == verdict::on_map && weak_ && !listed_with("CQ", w)) return false;
      }
    }
  }
  // 4. Standard CQ with a grid, possibly from a rover.
  if (!(i3 == 1 && iaptype == 0)) return true;
  const int c = m_.index("/R ");
  fstr<12> w, g;
  if (c > 6) {
    w = part(m_, 4, c - 1);
    g = part(m_, c + 3, c + 6);
  } else if (c == 0) {
    const bool three_words = w_.b3 > 0 && m_.len_trim() == w_.b3 - 1 && !w_.w3.is_blank();
    if (!three_words) return true;
    w = w_.w2;
    g = w_.w3;
  } else {
    return true;
  }
  if (!cq_grid(g)) return true;
  const verdict v = grid_verdict(w, g, "CQ");
  if (v == verdict::reject) return false;
  if (v == verdict::by_lookup || c <= 6) return true;
  return !weak_ || listed_with("CQ", w);
}

// a-priori types 3, 11, 21, 41: the own call and the partner's call known.
bool judge::branch_b(int iaptype) const {
  const int k = m_.index(" R ");
  if (iaptype == 21 && k > 0) return false;
  if (w_.b1 <= 3 || w_.b2 <= 7) return true;
  const int s = m_.index("/");
  const bool own_and_partner = s < w_.b1 || (s == w_.b2 - 2 && m_(w_.b2 - 1) <= '9');
  if (own_and_partner && w_.w1 == ft8_mod1.mycall && w_.w2 == ft8_mod1.hiscall) {
    const fstr<12> g = roger_grid();
    if (!g.is_blank() && !(g == ft8_mod1.hisgrid4)) {
      if (iaptype == 21) return g == "RR73";
      if (grid_verdict(ft8_mod1.hiscall, g, "MYCALL") == verdict::reject) return false;
    }
  }
  return report_ok(w_.w3);
}

// a-priori type 40.
bool judge::branch_c() const {
  const fstr<12> g = roger_grid();
  if (g.is_blank()) return true;
  return grid_verdict(w_.w2, g, "MYCALL") != verdict::reject;
}

// a-priori type 2.
bool judge::branch_d() const {
  fstr<12> w = w_.w2;
  const int r = w.index("/R");
  if (r > 3) w.set(r, 12, "");
  const int k = m_.index(" R ");
  fstr<12> g;
  if (k > 7 && w_.w4.len_trim() == 4) {
    if (!grid_shape(w_.w4)) return false;
    g = w_.w4;
  } else if (k >= 1 && k <= 7) {
    return true;
  } else if (k == 0 && w_.w3.len_trim() == 4) {
    if (!grid_shape(w_.w3)) return false;
    g = w_.w3;
  }
  if (g.is_blank()) return true;
  return grid_verdict(w, g, "MYCALL") != verdict::reject;
}

// "TU; ..." of type 3: test the two calls after the courtesy word.
bool judge::tu_test() const {
  if (w_.b2 <= 7 || w_.b3 <= 11) return true;
  return pair_ok(w_.w2, w_.w3);
}

bool judge::default_rules(int i3, int n3, bool lhashfirst, int nplainfirst) const {
  const fstr<12>& mycall = ft8_mod1.mycall;
  const fstr<12>& hiscall = ft8_mod1.hiscall;
  if (i3 >= 1 && i3 <= 3) {
    // 1. Calls with a roger or a suffix.
    if ((contains(m_, " R ") || contains(m_, "/R ") || contains(m_, "/P ")) && w_.b1 > 3 && w_.b2 > 7) {
      const int s = m_.index("/");
      if (s == 0) {
        if (!(w_.w2 == hiscall) && !pair_ok(w_.w1, w_.w2)) return false;
      } else {
        fstr<12> c1, c2;
        if (s > w_.b1) {
          c1 = w_.w1;
          c2 = part(m_, w_.b1 + 1, s - 1);
        } else {
          c1 = part(m_, 1, s - 1);
          // A second slash (in word 2) ends the second call.
          const int s2 = s < 37 ? text_index(m_.from(s + 1), "/") : 0;
          c2 = s2 > 0 ? part(m_, w_.b1 + 1, s + s2 - 1) : w_.w2;
        }
        if (odd_start(c1) || odd_start(c2)) return false;
        if (!(c1 == mycall) && !(c2 == hiscall)) {
          bool falsedec = false;
          chkflscall(c1, c2, falsedec);
          if (falsedec) return false;
        }
      }
    }
    // 2. A hashed first call with a grid: judge the second call's grid.
    if (lhashfirst && i3 == 1) {
      if (!(w_.w1 == mycall) && w_.w2.index("/") == 0 && !(w_.w2 == hiscall) && grid_shape(w_.w3) &&
          grid_verdict(w_.w2, w_.w3, "CQ") == verdict::reject)
        return false;
    } else if (i3 == 2) {
      return true;
    }
    const bool tu = i3 == 3 && begins(m_.view(), "TU;");
    // 3. and 4. Messages with a roger, a slash or an unresolved hash.
    if (contains(m_, " R ") || contains(m_, "/") || begins(m_.view(), "<.")) return !tu || tu_test();
    if (!(w_.b1 <= 3 || w_.b2 <= 7 || w_.w1 == mycall) && !pair_ok(w_.w1, w_.w2)) return false;
    return !tu || tu_test();
  }
  if (i3 == 0) {
    if (n3 == 3 && !begins(m_.view(), "<.") && !(w_.b1 <= 3 || w_.b2 <= 7 || w_.w1 == mycall) &&
        !pair_ok(w_.w1, w_.w2))
      return false;
    if (n3 == 0) {
      if (contains(m_, "/.")) return false;
      bool falsedec = false;
      filtersfree(fstr<22>(m_.sub(1, 22)), falsedec, free_text_signal::none);
      if (falsedec) return false;
    }
    return !(begins(m_.view(), "CQ_") || contains(m_, "^"));
  }
  if (i3 == 4) {
    fstr<12> w = nplainfirst == 1 ? w_.w1 : w_.w2;
    const int s = w.index("/");
    const int n = w.len_trim();
    if (s > 3 && (w.sub(s, n) == "/MM" || w.sub(s, n) == "/QRP")) return true;
    if (n == 0 || in_nonstdc(w)) return true;
    if (s == 0) {
      if (w(n) <= '9' || !prefix_ok(w)) return false;
      if (n > 9) {
        bool falsedec = false;
        chklong8(w, falsedec);
        return !falsedec;
      }
      if (n >= 8) return true;
      return listed_with("CQ", w);
    }
    if (!prefix_ok(w)) return false;
    w = (s - 1 > n - s) ? fstr<12>(w.sub(1, s - 1)) : fstr<12>(w.sub(s + 1, n));
    return listed_with("CQ", w);
  }
  return true;
}

void reject(fstr<37>& msg37, int& nbadcrc) {
  nbadcrc = 1;
  msg37.blank();
}

}  // namespace

void chkfalse8(fstr<37>& msg37, int i3, int n3, int& nbadcrc, int iaptype, bool lhashfirst, float xsnr,
               float dt, int nplainfirst, int nmode) {
  const judge j(msg37, nmode, xsnr, dt);
  bool ok;
  if (begins(msg37.view(), "CQ ")) ok = j.cq_rules(i3, iaptype);
  else if (iaptype == 3 || iaptype == 11 || iaptype == 21 || iaptype == 41) ok = j.branch_b(iaptype);
  else if (iaptype == 40) ok = j.branch_c();
  else if (iaptype == 2) ok = j.branch_d();
  else ok = j.default_rules(i3, n3, lhashfirst, nplainfirst);
  if (!ok) reject(msg37, nbadcrc);
}

void chkspecial8(fstr<37>& msg1, fstr<37>& msg2, int& nbadcrc) {
  const words w = split_words(msg1);
  if (w.b1 <= 3 || w.b2 <= 7) return;
  if (w.w2 == ft8_mod1.hiscall) return;
  fstr<12> c1 = w.w1;
  fstr<12> c2 = split_words(msg2).w1;
  if (c1 == ft8_mod1.mycall || c2 == ft8_mod1.mycall) return;
  bool falsedec = false;
  chkflscall(c1, c2, falsedec);
  if (falsedec) {
    nbadcrc = 1;
    msg1.blank();
    msg2.blank();
  }
}

namespace {

// Removes character p, shifting the rest left and blank-filling position 37.
void remove_char(fstr<37>& m, int p) {
  const std::string rest(m.from(p + 1 <= 37 ? p + 1 : 37));
  m.set(p, 37, p < 37 ? std::string_view(rest) : std::string_view(""));
}

// The word that starts at `start` qualifies when it is a bracketed call
// other than the unresolved "<...>"; unwrap it (closing bracket first).
bool unwrap_at(fstr<37>& m, int start) {
  if (start < 1 || start > 36 || m(start) != '<' || m(start + 1) == '.') return false;
  const int b = blank_from(m, start);
  const int last = b > 0 ? b - 1 : 37;
  remove_char(m, last);
  remove_char(m, start);
  return true;
}

}  // namespace

void delbraces(fstr<37>& msg37, int i3) {
  const words w = split_words(msg37);
  if (unwrap_at(msg37, 1)) {
    if (i3 == 1 || i3 == 5) {
      const int b1 = blank_from(msg37, 1);
      if (b1 > 0) unwrap_at(msg37, b1 + 1);
    }
    return;
  }
  if (w.b1 > 0 && unwrap_at(msg37, w.b1 + 1)) return;
  if (w.b2 > 0) unwrap_at(msg37, w.b2 + 1);
}

}  // namespace zv
