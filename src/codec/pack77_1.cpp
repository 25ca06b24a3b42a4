// Standard message (types 1 and 2): CALL1 CALL2 [R] [GRID or REPORT].
// The word checks, the grid-or-report word, the call texts and the payload
// layout are shared with the reduced codec, whose report coding and slash
// rule differ.
#include "codec/packjt77_detail.h"
#include "support/freeread.h"

namespace zv::c77 {

namespace {

// Suffix flag: the word ends in "/P" or "/R" after at least three characters.
bool has_pr_suffix(const fstr<13>& w, char which) {
  const int n = w.len_trim();
  return n >= 5 && w(n - 1) == '/' && w(n) == which;
}
bool has_suffix_flag(const fstr<13>& w) { return has_pr_suffix(w, 'P') || has_pr_suffix(w, 'R'); }

bool bracket_accepted(const fstr<13>& w) { return w(1) == '<' && w.index(">") >= 5; }

}  // namespace

bool standard_words_ok(const words_t& w, fstr<6>& bc1, fstr<6>& bc2, bool& both_bracketed) {
  bool ok1 = false, ok2 = false;
  chkcall(w(1), bc1, ok1);
  chkcall(w(2), bc2, ok2);
  if (w(1) == "DE" || w(1) == "CQ" || w(1) == "QRZ" || w(1).sub(1, 3) == "CQ_") ok1 = true;
  const bool br1 = bracket_accepted(w(1)), br2 = bracket_accepted(w(2));
  if (br1) ok1 = true;
  if (br2) ok2 = true;
  both_bracketed = br1 && br2;
  return ok1 && ok2;
}

bool slash_beside_bracket(const words_t& w) {
  return (w(1)(1) == '<' && w(2).index("/") > 0) || (w(2)(1) == '<' && w(1).index("/") > 0);
}

std_tail standard_tail(int nwords, const words_t& w, int& igrid, int& ir, int& report) {
  ir = 0;
  if (nwords == 2) {
    if (w(2).index("/") >= 2) return std_tail::refused;
    igrid = MAXGRID4 + 1;
    return std_tail::value;
  }
  const fstr<13>& last = w(nwords);
  if (is_grid4(trim(last.sub(1, 4)))) {
    igrid = grid4_number(last.sub(1, 4));
    ir = w(3) == "R" ? 1 : 0;
    return std_tail::value;
  }
  if (last(1) == '+' || last(1) == '-' || last.sub(1, 2) == "R+" || last.sub(1, 2) == "R-") {
    const bool acked = last(1) == 'R';
    const auto r = read_int(acked ? last.from(2) : last.view());
    if (!r) return std_tail::refused;
    report = *r;
    ir = acked ? 1 : 0;
    return std_tail::report;
  }
  if (last == "RRR") {
    igrid = MAXGRID4 + 2;
    return std_tail::value;
  }
  if (last == "73") {
    igrid = MAXGRID4 + 4;
    return std_tail::value;
  }
  return std_tail::refused;
}

void standard_call_texts(const words_t& w, const fstr<6>& bc1, const fstr<6>& bc2,
                         fstr<13>& call1, fstr<13>& call2) {
  call1 = (bc1.sub(1, 3) == "CQ_" || w(1)(1) == '<') ? w(1) : fstr<13>(bc1.view());
  call2 = w(2)(1) == '<' ? w(2) : fstr<13>(bc2.view());
}

void put_standard(const words_t& w, int n28a, int n28b, int ir, int igrid, int& i3, int& n3,
                  fstr<77>& c77) {
  i3 = (has_pr_suffix(w(1), 'P') || has_pr_suffix(w(2), 'P')) ? 2 : 1;
  n3 = 0;
  put_bits(c77, 1, 28, n28a);
  put_bits(c77, 29, 1, has_suffix_flag(w(1)) ? 1 : 0);
  put_bits(c77, 30, 28, n28b);
  put_bits(c77, 58, 1, has_suffix_flag(w(2)) ? 1 : 0);
  put_bits(c77, 59, 1, ir);
  put_bits(c77, 60, 15, igrid);
  put_bits(c77, 75, 3, i3);
}

void pack77_1(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords < 2 || nwords > 4) return;
  fstr<6> bc1, bc2;
  bool both_bracketed = false;
  if (!standard_words_ok(w, bc1, bc2, both_bracketed)) return;
  if (!both_bracketed && slash_beside_bracket(w)) return;

  int igrid = 0, ir = 0, irpt = 0;
  const std_tail tail = standard_tail(nwords, w, igrid, ir, irpt);
  if (tail == std_tail::refused) return;
  if (tail == std_tail::report) {
    // Outside -50..+50 a report would read back as a grid or as another
    // report: not a standard message.
    if (irpt < -50 || irpt > 50) return;
    if (irpt <= -31) irpt += 101;
    igrid = MAXGRID4 + irpt + 35;
  }

  fstr<13> call1, call2;
  standard_call_texts(w, bc1, bc2, call1, call2);
  int n28a = -1, n28b = -1;
  pack28(call1, n28a, ntxsave);
  pack28(call2, n28b, ntxsave);
  if (n28a < 0 || n28b < 0) return;
  // Four words need "R" as the third; the calls have been offered already.
  if (nwords == 4 && !(w(3) == "R")) return;

  put_standard(w, n28a, n28b, ir, igrid, i3, n3, c77);
}

}  // namespace zv::c77
