/*
 * Scores a list of known messages against one candidate and picks a winner. A reference power is
 * computed once, each usable entry is turned into a ratio against it, and the ranking keeps the
 * two highest ratios with differing texts. The margin between them feeds the caller's rule, and
 * the verdict step then copies out the winner's text and tones.
 */
#include "jt65/hint_scheme.h"

#include <algorithm>
#include <limits>

namespace zv::hints {

// In the frame-wide form a tone that is strongest in several symbols is added once for each of
// them, so the sum has nsym * nsym terms.
float hint_reference(const candidate_view& c, reference_form form) {
  float r0 = 0.0f;
  if (form == reference_form::frame_wide) {
    for (int j = 1; j <= c.nsym; ++j)
      for (int i = 1; i <= c.nsym; ++i) r0 += c.power(c.best_tone(i), j);
  } else {
    for (int j = 1; j <= c.nsym; ++j) r0 += c.power(c.best_tone(j), j);
  }
  return r0;
}

// Symbol-wise example: 63 symbols with strongest power 4 and 1 on all other tones give r0 = 252. A
// message hitting 40 strongest tones has psum 160 + 23 = 183 and reference 252 - 40 * 3 = 132, a
// ratio of about 1.39.
template <class Sym>
float hint_ratio(const candidate_view& c, reference_form form, float r0, const Sym* sym) {
  float psum = 0.0f;
  float ref = r0;
  for (int j = 1; j <= c.nsym; ++j) {
    const int t = sym[j - 1];
    psum += c.power(t, j);
    // A message that uses the strongest tone is measured against the
    // runner-up there, so its own power does not inflate the reference.
    if (t == c.best_tone(j)) ref = ref - c.power(c.best_tone(j), j) + c.power(c.second_tone(j), j);
  }
  // No reference power: a message with none on its tones either scores
  // nothing (below every ratio), one holding all the power fits without bound.
  if (ref == 0.0f) return psum > 0.0f ? std::numeric_limits<float>::infinity() : kNoRatio;
  if (form == reference_form::frame_wide) return static_cast<float>(c.nsym) * psum / ref;
  return psum / ref;
}

template <class Sym>
hint_ranking rank_hints(const candidate_view& c, reference_form form, const list_view<Sym>& list) {
  hint_ranking r;
  const float r0 = hint_reference(c, form);
  for (int k = 1; k <= list.count; ++k) {
    if (list.usable != nullptr && list.usable[k - 1] == 0) continue;
    const fstr<22>& text = list.msg0[k - 1];
    const float rk = hint_ratio(c, form, r0, list.sym2 + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(c.nsym));
    // Ratios 1.2, 1.5, 1.3 of differing texts end as best 1.5, second 1.3. The old best must move
    // down before it is overwritten. A ratio that is not a number fails both comparisons and
    // leaves the ranking alone.
    if (rk > r.best) {
      if (!(text == r.text)) r.second = r.best;
      r.best = rk;
      r.text = text;
      r.ibest = k;
    }
    if (!(text == r.text) && rk > r.second) r.second = rk;
  }
  return r;
}

// The floor of 0.35 stands in when there is no real runner-up: a lone ratio of 0.6 gives a margin
// of 25.
float hint_margin(const hint_ranking& r) {
  return 100.0f * (r.best - std::max(1.12f * r.second, 0.35f));
}

template <class Sym>
void hint_verdict(const hint_ranking& r, bool accepted, const list_view<Sym>& list, int nsym,
                  fstr<22>& decoded, bool& lhinted, int* tones_out) {
  decoded.blank();
  lhinted = false;
  // ibest starts at 1 even when nothing was scored, so the test against count keeps an empty list
  // from being read.
  if (!accepted || r.ibest < 1 || r.ibest > list.count) return;
  decoded = r.text;
  lhinted = true;
  const Sym* sym = list.sym2 + static_cast<std::size_t>(r.ibest - 1) * static_cast<std::size_t>(nsym);
  for (int j = 0; j < nsym; ++j) tones_out[j] = sym[j];
}

template float hint_ratio<int>(const candidate_view&, reference_form, float, const int*);
template float hint_ratio<std::int8_t>(const candidate_view&, reference_form, float, const std::int8_t*);
template hint_ranking rank_hints<int>(const candidate_view&, reference_form, const list_view<int>&);
template hint_ranking rank_hints<std::int8_t>(const candidate_view&, reference_form,
                                              const list_view<std::int8_t>&);
template void hint_verdict<int>(const hint_ranking&, bool, const list_view<int>&, int, fstr<22>&,
                                bool&, int*);
template void hint_verdict<std::int8_t>(const hint_ranking&, bool, const list_view<std::int8_t>&,
                                        int, fstr<22>&, bool&, int*);

}  // namespace zv::hints
