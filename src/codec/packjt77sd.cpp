// The reduced 77-bit codec of the known-message tone builders: standard
// messages (types 1 and 2) and free text only, with no hash tables and no
// shared state, so that any FT8 section may call it at any time.
//
// Word splitting and the free-text field are the main codec's routines,
// which keep no state either.
#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace packjt77sd {

using namespace c77;

// 28-bit call field without saving.  Tokens, directed CQ and standard
// calls as in the full codec, but only the area-digit rule (no test of the
// letters and digits around it), with the "3DA0" and "3X" rewritings.
// Every call gets a defined value: calls with no six-character standard
// form (bracketed, compound, without an area digit at 2 or 3) are sent as
// their 22-bit hash; -1 (refused) only when a character of the standard
// form lies outside its alphabet or would be cut off.
void pack28(const fstr<13>& c13, int& n28) {
  n28 = -1;
  if (c13.sub(1, 3) == "DE ") { n28 = 0; return; }
  if (c13.sub(1, 4) == "QRZ ") { n28 = 1; return; }
  if (c13.sub(1, 3) == "CQ ") { n28 = 2; return; }
  const int cq = directed_cq(c13);
  if (cq >= 0) { n28 = cq; return; }
  if (cq == kCqRefused) return;
  if (c13(1) == '<') {
    n28 = NTOKENS + ihashcall(between_brackets(c13).view(), 22);
    return;
  }

  std::string c6;
  const int iarea = area_digit(c13);
  if (iarea == 2 || iarea == 3) {
    c6 = standard_six(c13, iarea);
    if (c6.empty()) return;  // characters would be cut off
  } else if (c13.sub(1, 4) == "3DA0") {
    c6 = cat({"3D0", c13.sub(5, 7)});
  } else if (c13.sub(1, 2) == "3X" && is_letter(c13(3))) {
    c6 = cat({"Q", c13.sub(3, 6), " "});
  } else {
    n28 = NTOKENS + ihashcall(c13.view(), 22);
    return;
  }
  n28 = standard_field(c6);
}

// No hash tables and no two-leading-digits rule here.
void unpack28(int n28, fstr<13>& c13, bool& success) {
  if (!unpack28_plain(n28, c13, success)) c13 = "<...>";  // hashed or unassigned
  if (success && has_inner_blank(c13)) {
    c13 = "QU1RK";
    success = false;
  }
}

// Differs from the full packer: nothing saved, reports coded without the
// move of -50..-31, and the slash rules kept for two bracketed calls.
void pack77_1(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77) {
  if (nwords < 2 || nwords > 4) return;
  fstr<6> bc1, bc2;
  bool both_bracketed = false;
  if (!standard_words_ok(w, bc1, bc2, both_bracketed)) return;
  if (slash_beside_bracket(w)) return;

  int igrid = 0, ir = 0, irpt = 0;
  const std_tail tail = standard_tail(nwords, w, igrid, ir, irpt);
  if (tail == std_tail::refused) return;
  if (tail == std_tail::report) {
    igrid = MAXGRID4 + irpt + 35;
    // A report so large that the 15-bit field cannot hold it is not sent.
    if (igrid < 0 || igrid > 32767) return;
  }
  if (nwords == 4 && !(w(3) == "R")) return;

  fstr<13> call1, call2;
  standard_call_texts(w, bc1, bc2, call1, call2);
  int n28a = -1, n28b = -1;
  pack28(call1, n28a);
  pack28(call2, n28b);
  if (n28a < 0 || n28b < 0) return;
  put_standard(w, n28a, n28b, ir, igrid, i3, n3, c77);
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
  c77::pack_free_text(msg, i3, n3, c77);
}

void unpack77sd(const fstr<77>& c77, fstr<37>& msg, bool& success) {
  using namespace c77;
  int i3 = 0, n3 = 0;
  if (!unpack_entry(c77, msg, success, i3, n3)) return;

  if (i3 == 0 && n3 == 0) {
    free_text_of(c77, msg);
    return;
  }
  if (i3 == 4) {
    if (c77(74) != '1') {
      success = false;
      return;
    }
    msg = cat({"CQ ", nonstandard_call_of(get_bits(c77, 13, 58)).view()});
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
  if (call_1.index("<") == 0) add_suffix(call_1, ipa, i3);
  if (call_2.index("<") == 0) add_suffix(call_2, ipb, i3);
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
    msg = cat({head, ir ? " R" : " ", report_text(igrid - 32435)});
    reply_form = true;
  }
  if (reply_form && msg.sub(1, 3) == "CQ ") success = false;
}

}  // namespace zv
