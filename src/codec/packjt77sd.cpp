// The reduced 77-bit codec of the known-message tone builders: standard
// messages (types 1 and 2) and free text only, with no hash tables and no
// shared state, so that any FT8 section may call it at any time.
//
// Word splitting and the free-text field are the main codec's routines,
// which keep no state either.
#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "support/freeread.h"
#include "support/numfmt.h"

namespace zv {

namespace packjt77sd {

using namespace c77;

namespace {

int standard_code(std::string_view c6) {
  const std::string_view al[6] = {a1, a2, a3, a4, a4, a4};
  int m = 0;
  for (int k = 0; k < 6; ++k) {
    const int v = alpha_index(al[k], c6[static_cast<std::size_t>(k)]);
    if (v < 0) return -1;
    m = m * static_cast<int>(al[k].size()) + v;
  }
  return m;
}

}  // namespace

// 28-bit call field without hashing of standard calls and without saving.
// Every call gets a defined value: calls with no six-character standard
// form (bracketed, compound, without an area digit at 2 or 3) are sent as
// their 22-bit hash; -1 (refused) only when a character of the standard
// form lies outside its alphabet or would be cut off.
void pack28(const fstr<13>& c13, int& n28) {
  n28 = -1;
  if (c13.sub(1, 3) == "DE ") { n28 = 0; return; }
  if (c13.sub(1, 4) == "QRZ ") { n28 = 1; return; }
  if (c13.sub(1, 3) == "CQ ") { n28 = 2; return; }
  const int n = c13.len_trim();
  if (c13.sub(1, 3) == "CQ_" && n >= 4 && n <= 7) {
    int nd = 0, nl = 0, nother = 0;
    for (int i = 4; i <= n; ++i) {
      if (is_digit(c13(i))) ++nd;
      else if (is_letter(c13(i))) ++nl;
      else ++nother;
    }
    if (nother == 0 && nd == 3 && nl == 0) {
      n28 = 3 + (c13(4) - '0') * 100 + (c13(5) - '0') * 10 + (c13(6) - '0');
      return;
    }
    if (nother == 0 && nd == 0 && nl >= 1 && nl <= 4) {
      int m = 0;
      for (int i = 4; i < 8; ++i) {
        const int src = i - (7 - n);
        m = 27 * m + (src >= 4 ? c13(src) - 'A' + 1 : 0);
      }
      n28 = 1003 + m;
      return;
    }
  }
  if (c13(1) == '<') {
    n28 = NTOKENS + ihashcall(between_brackets(c13).view(), 22);
    return;
  }

  std::string c6;
  int iarea = 0;
  for (int i = n; i >= 2; --i)
    if (is_digit(c13(i))) { iarea = i; break; }
  if (iarea == 2 || iarea == 3) {
    if (n > iarea + 3) return;  // characters would be cut off
    c6 = iarea == 2 ? cat({" ", c13.sub(1, 5)}) : std::string(c13.sub(1, 6));
  } else if (c13.sub(1, 4) == "3DA0") {
    c6 = cat({"3D0", c13.sub(5, 7)});
  } else if (c13.sub(1, 2) == "3X" && is_letter(c13(3))) {
    c6 = cat({"Q", c13.sub(3, 6), " "});
  } else {
    n28 = NTOKENS + ihashcall(c13.view(), 22);
    return;
  }
  const int code = standard_code(c6);
  if (code < 0) return;
  n28 = (NTOKENS + MAX22 + code) & ((1 << 28) - 1);
}

void unpack28(int n28, fstr<13>& c13, bool& success) {
  success = true;
  c13.blank();
  if (n28 < 0) {
    c13 = "QU1RK";
    success = false;
    return;
  }
  if (n28 <= 2) {
    static const char* const tok[3] = {"DE", "QRZ", "CQ"};
    c13 = tok[n28];
  } else if (n28 <= 1002) {
    c13 = cat({"CQ_", fmt_i(n28 - 3, 3, 3)});
  } else if (n28 <= 532443) {
    int m = n28 - 1003;
    const char c4[4] = {a4[static_cast<std::size_t>(m / 19683)],
                        a4[static_cast<std::size_t>((m % 19683) / 729)],
                        a4[static_cast<std::size_t>((m % 729) / 27)],
                        a4[static_cast<std::size_t>(m % 27)]};
    c13 = cat({"CQ_", adjustl(std::string_view(c4, 4))});
  } else if (n28 < NTOKENS + MAX22) {
    c13 = "<...>";  // hashed or unassigned: no tables here
  } else {
    int n = n28 - NTOKENS - MAX22;
    if (n > 262177559) n = 262177559;
    char c6[6];
    c6[0] = a1[static_cast<std::size_t>(n / 7085880)];
    n %= 7085880;
    c6[1] = a2[static_cast<std::size_t>(n / 196830)];
    n %= 196830;
    c6[2] = a3[static_cast<std::size_t>(n / 19683)];
    n %= 19683;
    c6[3] = a4[static_cast<std::size_t>(n / 729)];
    n %= 729;
    c6[4] = a4[static_cast<std::size_t>(n / 27)];
    c6[5] = a4[static_cast<std::size_t>(n % 27)];
    c13 = adjustl(std::string_view(c6, 6));
  }
  const int nt = c13.len_trim();
  if (nt > 0 && c13.sub(1, nt).find(' ') != std::string_view::npos) {
    c13 = "QU1RK";
    success = false;
  }
}

namespace {

bool has_pr_suffix(const fstr<13>& w, char which) {
  const int n = w.len_trim();
  return n >= 5 && w(n - 1) == '/' && w(n) == which;
}

}  // namespace

void pack77_1(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77) {
  if (nwords < 2 || nwords > 4) return;
  fstr<6> bc1, bc2;
  bool ok1 = false, ok2 = false;
  chkcall(w(1), bc1, ok1);
  chkcall(w(2), bc2, ok2);
  if (w(1) == "DE" || w(1) == "CQ" || w(1) == "QRZ" || w(1).sub(1, 3) == "CQ_") ok1 = true;
  if (w(1)(1) == '<' && w(1).index(">") >= 5) ok1 = true;
  if (w(2)(1) == '<' && w(2).index(">") >= 5) ok2 = true;
  if (!ok1 || !ok2) return;
  if (w(1)(1) == '<' && w(2).index("/") > 0) return;
  if (w(2)(1) == '<' && w(1).index("/") > 0) return;

  int igrid = 0, ir = 0;
  if (nwords == 2) {
    if (w(2).index("/") >= 2) return;
    igrid = MAXGRID4 + 1;
  } else {
    const fstr<13>& last = w(nwords);
    if (is_grid4(trim(last.sub(1, 4)))) {
      igrid = grid4_number(last.sub(1, 4));
      ir = w(3) == "R" ? 1 : 0;
    } else if (last(1) == '+' || last(1) == '-') {
      const auto r = read_int(last.view());
      if (!r) return;
      igrid = MAXGRID4 + *r + 35;
    } else if (last.sub(1, 2) == "R+" || last.sub(1, 2) == "R-") {
      const auto r = read_int(last.from(2));
      if (!r) return;
      igrid = MAXGRID4 + *r + 35;
      ir = 1;
    } else if (last == "RRR") {
      igrid = MAXGRID4 + 2;
    } else if (last == "73") {
      igrid = MAXGRID4 + 4;
    } else {
      return;
    }
    // A report so large that the 15-bit field cannot hold it is not sent.
    if (igrid < 0 || igrid > 32767) return;
  }
  if (nwords == 4 && !(w(3) == "R")) return;

  fstr<13> call1 = w(1), call2 = w(2);
  if (!(bc1.sub(1, 3) == "CQ_" || w(1)(1) == '<')) call1 = bc1;
  if (w(2)(1) != '<') call2 = bc2;
  int n28a = -1, n28b = -1;
  pack28(call1, n28a);
  pack28(call2, n28b);
  if (n28a < 0 || n28b < 0) return;

  auto suffix_flag = [](const fstr<13>& x) { return has_pr_suffix(x, 'P') || has_pr_suffix(x, 'R'); };
  i3 = (has_pr_suffix(w(1), 'P') || has_pr_suffix(w(2), 'P')) ? 2 : 1;
  n3 = 0;
  put_bits(c77, 1, 28, n28a);
  put_bits(c77, 29, 1, suffix_flag(w(1)) ? 1 : 0);
  put_bits(c77, 30, 28, n28b);
  put_bits(c77, 58, 1, suffix_flag(w(2)) ? 1 : 0);
  put_bits(c77, 59, 1, ir);
  put_bits(c77, 60, 15, igrid);
  put_bits(c77, 75, 3, i3);
}

}  // namespace packjt77sd

void pack77sd(const fstr<37>& msg0, int& i3, int& n3, fstr<77>& c77) {
  fstr<37> msg = msg0;
  c77::words_t w;
  int nwords = 0;
  split77(msg, nwords, w);
  i3 = -1;
  n3 = -1;
  if (nwords >= 2 && nwords <= 4) {
    packjt77sd::pack77_1(nwords, w, i3, n3, c77);
    if (i3 >= 0) return;
  }
  i3 = 0;
  n3 = 0;
  msg.set(14, 37, "");
  fstr<71> c71;
  packtext77(fstr<13>(msg.sub(1, 13)), c71);
  c77.set(1, 71, c71.view());
  c77::put_bits(c77, 72, 3, n3);
  c77::put_bits(c77, 75, 3, i3);
}

void unpack77sd(const fstr<77>& c77, fstr<37>& msg, bool& success) {
  using namespace c77;
  success = true;
  for (int i = 1; i <= 77; ++i)
    if (c77(i) != '0' && c77(i) != '1') {
      msg = "failed unpack";
      success = false;
      return;
    }
  const int n3 = static_cast<int>(get_bits(c77, 72, 3));
  const int i3 = static_cast<int>(get_bits(c77, 75, 3));
  msg.blank();

  if (i3 == 0 && n3 == 0) {
    fstr<13> c13;
    unpacktext77(fstr<71>(c77.sub(1, 71)), c13);
    msg = adjustl(c13.view());
    return;
  }
  if (i3 == 4) {
    if (c77(74) != '1') {
      success = false;
      return;
    }
    long long n58 = get_bits(c77, 13, 58);
    char c11[11];
    for (int i = 10; i >= 0; --i) {
      c11[i] = acall[static_cast<std::size_t>(n58 % 38)];
      n58 /= 38;
    }
    msg = cat({"CQ ", adjustl(std::string_view(c11, 11))});
    return;
  }
  if (i3 != 1 && i3 != 2) return;

  const int n28a = static_cast<int>(get_bits(c77, 1, 28));
  const bool ipa = c77(29) == '1';
  const int n28b = static_cast<int>(get_bits(c77, 30, 28));
  const bool ipb = c77(58) == '1';
  const int ir = c77(59) == '1' ? 1 : 0;
  const int igrid = static_cast<int>(get_bits(c77, 60, 15));
  fstr<13> call_1, call_2;
  bool ok1 = true, ok2 = true;
  packjt77sd::unpack28(n28a, call_1, ok1);
  packjt77sd::unpack28(n28b, call_2, ok2);
  if (!ok1 || !ok2) success = false;
  if (call_1.sub(1, 3) == "CQ_") call_1(3) = ' ';
  const char* sfx = i3 == 1 ? "/R" : "/P";
  if (call_1.index("<") == 0) {
    const int ib = call_1.index(" ");
    if (ib >= 4 && ib <= 12 && ipa) call_1.set(ib, ib + 1, sfx);
  }
  if (call_2.index("<") == 0) {
    const int ib = call_2.index(" ");
    if (ib >= 4 && ib <= 12 && ipb) call_2.set(ib, ib + 1, sfx);
  }
  const std::string head = cat({call_1.trimmed(), " ", call_2.trimmed()});
  bool reply_form = false;
  if (igrid <= MAXGRID4) {
    const char g[4] = {static_cast<char>('A' + igrid / 1800),
                       static_cast<char>('A' + (igrid % 1800) / 100),
                       static_cast<char>('0' + (igrid % 100) / 10),
                       static_cast<char>('0' + igrid % 10)};
    msg = cat({head, ir ? " R " : " ", std::string_view(g, 4)});
    reply_form = ir == 1;
  } else if (igrid == MAXGRID4 + 1) {
    msg = head;
  } else if (igrid <= MAXGRID4 + 4) {
    static constexpr std::string_view kReply[3] = {" RRR", " RR73", " 73"};
    msg = cat({head, kReply[igrid - MAXGRID4 - 2]});
    reply_form = true;
  } else {
    std::string r = fmt_i(igrid - 32435, 3, 2);
    if (r[0] == ' ') r[0] = '+';
    msg = cat({head, ir ? " R" : " ", r});
    reply_form = true;
  }
  if (reply_form && msg.sub(1, 3) == "CQ ") success = false;
}

}  // namespace zv
