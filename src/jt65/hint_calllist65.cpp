// The hint decoders with lists of their own read from CALL3.TXT: a listed
// station answering me with its grid, and a listed station calling CQ DX.
#include "jt65/call3_hint_list.h"
#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"
#include "state/jt65_mod2.h"

namespace zv::jt65 {
namespace {

// Builds the saved list on its first use; false when CALL3.TXT had no
// entry.
bool build_call3_list(call3_hint_list& saved, std::string_view head) {
  saved.first = false;
  return hints::fill_call3_list<encode_hint65<std::int8_t>>(saved.list, head);
}

void score_call3_list(const call3_hint_list& saved, const int* mrsym, const int* mr2sym,
                      fstr<22>& decoded, bool& lhinted, bool (*rule)(float, float, bool), bool npass1) {
  hints::score_hints(jt65_hint_candidate(mrsym, mr2sym), hints::reference_form::symbol_wise,
                     saved.list.view(), "",
                     [rule, npass1](float q, float best) { return rule(q, best, npass1); }, decoded,
                     lhinted, jt65_mod2.correct_hint.data());
}

bool rx_rule(float q, float best, bool) { return accept_hint_rx(q, best); }

}  // namespace

void hintrxgrid(call3_hint_list& saved, const int* mrsym, const int* mr2sym, const fstr<6>& mycall,
                fstr<22>& decoded, bool& lhinted) {
  if (saved.first && !build_call3_list(saved, cat({mycall, " "}))) return;
  lhinted = false;
  score_call3_list(saved, mrsym, mr2sym, decoded, lhinted, rx_rule, false);
}

void hintrxgrid(const int* mrsym, const int* mr2sym, const fstr<6>& mycall, fstr<22>& decoded,
                bool& lhinted) {
  static call3_hint_list saved;
  hintrxgrid(saved, mrsym, mr2sym, mycall, decoded, lhinted);
}

void hintwidedx(call3_hint_list& saved, const int* mrsym, const int* mr2sym, fstr<22>& decoded,
                bool& lhinted, bool npass1) {
  if (saved.first && !build_call3_list(saved, "CQ DX ")) return;
  score_call3_list(saved, mrsym, mr2sym, decoded, lhinted, accept_hint_wide, npass1);
}

void hintwidedx(const int* mrsym, const int* mr2sym, fstr<22>& decoded, bool& lhinted, bool npass1) {
  static call3_hint_list saved;
  hintwidedx(saved, mrsym, mr2sym, decoded, lhinted, npass1);
}

}  // namespace zv::jt65
