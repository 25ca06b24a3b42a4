// Standard message (types 1 and 2): CALL1 CALL2 [R] [GRID or REPORT].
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

void pack77_1(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  if (nwords < 2 || nwords > 4) return;
  fstr<6> bc1, bc2;
  bool ok1 = false, ok2 = false;
  chkcall(w(1), bc1, ok1);
  chkcall(w(2), bc2, ok2);
  if (w(1) == "DE" || w(1) == "CQ" || w(1) == "QRZ" || w(1).sub(1, 3) == "CQ_") ok1 = true;
  const bool br1 = bracket_accepted(w(1)), br2 = bracket_accepted(w(2));
  if (br1) ok1 = true;
  if (br2) ok2 = true;
  if (!ok1 || !ok2) return;
  if (!(br1 && br2)) {
    if (w(1)(1) == '<' && w(2).index("/") > 0) return;
    if (w(2)(1) == '<' && w(1).index("/") > 0) return;
  }

  int igrid = 0;
  int ir = 0;
  if (nwords == 2) {
    if (w(2).index("/") >= 2) return;
    igrid = MAXGRID4 + 1;
  } else {
    const fstr<13>& last = w(nwords);
    int irpt = 0;
    bool report = false;
    if (is_grid4(trim(last.sub(1, 4)))) {
      igrid = grid4_number(last.sub(1, 4));
      ir = w(3) == "R" ? 1 : 0;
    } else if (last(1) == '+' || last(1) == '-') {
      const auto r = read_int(last.view());
      if (!r) return;
      irpt = *r;
      report = true;
    } else if (last.sub(1, 2) == "R+" || last.sub(1, 2) == "R-") {
      const auto r = read_int(last.from(2));
      if (!r) return;
      irpt = *r;
      ir = 1;
      report = true;
    } else if (last == "RRR") {
      igrid = MAXGRID4 + 2;
    } else if (last == "73") {
      igrid = MAXGRID4 + 4;
    } else {
      return;
    }
    if (report) {
      // Outside -50..+50 a report would read back as a grid or as another
      // report: not a standard message.
      if (irpt < -50 || irpt > 50) return;
      if (irpt <= -31) irpt += 101;
      igrid = MAXGRID4 + irpt + 35;
    }
  }

  fstr<13> call1 = w(1), call2 = w(2);
  if (!(bc1.sub(1, 3) == "CQ_" || w(1)(1) == '<')) call1 = bc1;
  if (w(2)(1) != '<') call2 = bc2;
  int n28a = -1, n28b = -1;
  pack28(call1, n28a, ntxsave);
  pack28(call2, n28b, ntxsave);
  if (n28a < 0 || n28b < 0) return;
  // Four words need "R" as the third; the calls have been offered already.
  if (nwords == 4 && !(w(3) == "R")) return;

  const bool p_form = has_pr_suffix(w(1), 'P') || has_pr_suffix(w(2), 'P');
  i3 = p_form ? 2 : 1;
  n3 = 0;
  put_bits(c77, 1, 28, n28a);
  put_bits(c77, 29, 1, has_suffix_flag(w(1)) ? 1 : 0);
  put_bits(c77, 30, 28, n28b);
  put_bits(c77, 58, 1, has_suffix_flag(w(2)) ? 1 : 0);
  put_bits(c77, 59, 1, ir);
  put_bits(c77, 60, 15, igrid);
  put_bits(c77, 75, 3, i3);
}

}  // namespace zv::c77
