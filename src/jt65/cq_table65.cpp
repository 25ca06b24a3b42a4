// The CQ table of CALL3.TXT (jt65_mod10), and the check of a soft-decision
// decode against it.
#include "jt65/call3_file.h"
#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"
#include "state/jt65_mod10.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {
namespace {

hints::list_view<std::int8_t> cq_table(int count) {
  return {jt65_mod10.msg0.data(), jt65_mod10.sym2.data(), count};
}

void read_cq_table_once() {
  if (jt65_mod10.first) {
    cqcall3();
    jt65_mod10.first = false;
  }
}

// Scores the candidate against the whole CQ table (read on first use) with
// the member's acceptance rule.
template <class Rule>
void score_cq_table(const int* mrsym, const int* mr2sym, Rule rule, fstr<22>& decoded,
                    bool& lhinted) {
  read_cq_table_once();
  lhinted = false;
  if (jt65_mod10.nused == 0) return;
  hints::score_hints(jt65_hint_candidate(mrsym, mr2sym), hints::reference_form::symbol_wise,
                     cq_table(jt65_mod10.nused), "", rule, decoded, lhinted,
                     jt65_mod2.correct_hint.data());
}

}  // namespace

void cqcall3() {
  const std::vector<call3_entry> entries = read_call3();
  jt65_mod10.first = false;
  int n = 0;
  for (const call3_entry& e : entries) {
    if (n == jt65_mod10_t::maxentries) break;
    fstr<22> text = join_hint_text({"CQ ", e.call, " ", e.grid});
    // An entry whose call cannot be packed is left out of the table.
    if (!encode_hint65(text, jt65_mod10.sym2.col(n + 1).data())) continue;
    ++n;
    jt65_mod10.msg0(n) = text;
  }
  jt65_mod10.nused = n;
}

void chkftrsd(const int* mrsym, const int* mr2sym, const fstr<22>& decoded, bool& lbestfit) {
  read_cq_table_once();
  if (jt65_mod10.nused < 5000) return;
  const int s = jt65_mod10.nused + 1;  // the scratch slot, within the array
  fstr<22> text = decoded;
  if (!encode_hint65(text, jt65_mod10.sym2.col(s).data())) return;
  jt65_mod10.msg0(s) = decoded;
  const hints::hint_ranking r = hints::rank_hints(jt65_hint_candidate(mrsym, mr2sym),
                                                  hints::reference_form::symbol_wise, cq_table(s));
  if (jt65_mod10.msg0(r.ibest) == decoded) lbestfit = true;
}

void hintrxcq(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted) {
  score_cq_table(mrsym, mr2sym, accept_hint_rx, decoded, lhinted);
}

void hintwidecq(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted, bool npass1) {
  score_cq_table(
      mrsym, mr2sym, [npass1](float q, float best) { return accept_hint_wide(q, best, npass1); },
      decoded, lhinted);
}

}  // namespace zv::jt65
