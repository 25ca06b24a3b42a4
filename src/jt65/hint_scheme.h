// The common scheme of the a-priori ("hint") decoders of the one-minute
// modes: a short list of expected messages, each stored with the channel
// tones a transmitter would send, is scored against one candidate's
// symbol spectra; the best message is accepted only when it stands clear
// of the runner-up and the member's own rule holds.
//
// The scheme knows nothing of the code or the frame: the JT65 members use
// 63 symbols of 64 tones, the JT9 and JT10 members 69 symbols of 8 tones,
// each with its own encoder (hint_encode65.h for JT65).  A member chooses
//   - the reference form: frame_wide (the power at every tone that is the
//     strongest somewhere in the frame, summed over all symbols, ratio
//     scaled by the symbol count) or symbol_wise (the strongest tone of
//     each symbol, ratio unscaled);
//   - its acceptance rule, a predicate of the hint margin q and the best
//     ratio; a margin or ratio that is not a number fails any rule written
//     as comparisons that must hold;
//   - an optional dummy prefix: a best text that begins with it is a
//     built-in competitor and yields nothing.
//
// Units: spectra are powers in any common scale (ratios do not depend on
// it); tone numbers count from 0; symbols from 1.  All arithmetic is
// 32-bit float in the order written in hint_scheme.cpp, since acceptance
// sits on thresholds.
//
// Thread rules: everything here is a pure function of its arguments; a
// hint_list is plain storage owned by one decoder and used by one thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/fstr.h"

namespace zv::hints {

enum class reference_form { frame_wide, symbol_wise };

// One candidate as the hint decoders read it.  power(t, j) is the power
// of tone t (0..ntone-1) in data symbol j (1..nsym): s3 is column-major,
// ntone values per symbol.  best(j) and second(j) (j = 1..nsym) are the
// strongest and second-strongest tone numbers of each symbol, in the same
// symbol order as the list tones.
struct candidate_view {
  const float* s3;
  int ntone;
  int nsym;
  const int* best;
  const int* second;

  float power(int t, int j) const { return s3[t + ntone * (j - 1)]; }
  int best_tone(int j) const { return best[j - 1]; }
  int second_tone(int j) const { return second[j - 1]; }
};

// A list of messages with their channel tones.  Sym is int for the short
// lists and std::int8_t for the call lists (up to 35,000 messages).
// Entries count from 1; entry k's tones are nsym consecutive values.
template <class Sym>
struct list_view {
  const fstr<22>* msg0;  // msg0[k-1]: normalised text of entry k
  const Sym* sym2;       // sym2[(k-1)*nsym + j-1]: tone of symbol j
  int count;             // entries 1..count are scored
  const std::uint8_t* usable = nullptr;  // usable[k-1] == 0: never scored; null: all
};

// Owning storage of one decoder's list.
template <class Sym>
class hint_list {
 public:
  hint_list(int nsym, int size) : nsym_(nsym) { resize(size); }

  void resize(int size) {
    msg0_.assign(static_cast<std::size_t>(size), fstr<22>());
    sym2_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(nsym_), Sym{});
    usable_.assign(static_cast<std::size_t>(size), 1);
  }
  // Keeps entries 1..size (size no more than the present size).
  void resize_keep(int size) {
    msg0_.resize(static_cast<std::size_t>(size));
    sym2_.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(nsym_));
    usable_.resize(static_cast<std::size_t>(size));
  }
  int size() const { return static_cast<int>(msg0_.size()); }
  int nsym() const { return nsym_; }
  fstr<22>& text(int k) { return msg0_.at(static_cast<std::size_t>(k - 1)); }
  const fstr<22>& text(int k) const { return msg0_.at(static_cast<std::size_t>(k - 1)); }
  Sym* tones(int k) { return sym2_.data() + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(nsym_); }
  // An entry whose message could not be encoded is kept out of the ranking.
  void set_usable(int k, bool ok) { usable_.at(static_cast<std::size_t>(k - 1)) = ok ? 1 : 0; }
  list_view<Sym> view() const { return {msg0_.data(), sym2_.data(), size(), usable_.data()}; }

 private:
  int nsym_;
  std::vector<fstr<22>> msg0_;
  std::vector<Sym> sym2_;
  std::vector<std::uint8_t> usable_;
};

// The saved list of one member that follows a QSO: partner messages are
// rebuilt when the partner call changes, dummy messages built once.
// Encode normalises a text and writes its tones; false when the text
// cannot be packed (that entry is never scored).
template <bool (*Encode)(fstr<22>&, int*)>
struct saved_hint_list {
  saved_hint_list(int nsym, int size) : list(nsym, size) {}

  hint_list<int> list;
  // Zero bytes equal no call, so the first call always builds.
  fstr<6> prevcall = fstr<6>::zeros();
  bool first = true;

  // True once: the caller builds the dummy messages now.
  bool dummies_pending() {
    if (!first) return false;
    first = false;
    return true;
  }
  // True when call differs from the one the partner messages were built
  // for; remembers it.
  bool partner_changed(const fstr<6>& call) {
    if (call == prevcall) return false;
    prevcall = call;
    return true;
  }
  // Encodes the joined text into position k.
  void set(int k, fstr<22> text) {
    list.set_usable(k, Encode(text, list.tones(k)));
    list.text(k) = text;
  }
};

// Below every hint ratio: the best of a list that scored nothing.
inline constexpr float kNoRatio = -99.0f;

// Best and second-best ratios of a scored list.
struct hint_ranking {
  float best = kNoRatio;
  float second = kNoRatio;
  int ibest = 1;     // list position of the best message
  fstr<22> text;     // its text (blank when nothing scored above -99)
};

// Reference power R0 of the candidate in the given form.
float hint_reference(const candidate_view& c, reference_form form);

// Hint ratio of one message with tones sym(1..nsym) against R0.
template <class Sym>
float hint_ratio(const candidate_view& c, reference_form form, float r0, const Sym* sym);

// Scores entries 1..list.count in order and ranks them: a higher ratio
// takes the lead (the old leader becomes runner-up unless it has the
// same text); a message with the leader's text never becomes runner-up;
// of equal ratios the earlier keeps its place.
template <class Sym>
hint_ranking rank_hints(const candidate_view& c, reference_form form, const list_view<Sym>& list);

// Hint margin q = 100 (best - max(1.12 second, 0.35)).
float hint_margin(const hint_ranking& r);

// The verdict of a member: decoded becomes blank; when `accepted` it takes
// the best text, lhinted is set and the best message's tones are widened
// into tones_out(1..nsym).  Otherwise lhinted is false and tones_out is
// left as it was.
template <class Sym>
void hint_verdict(const hint_ranking& r, bool accepted, const list_view<Sym>& list, int nsym,
                  fstr<22>& decoded, bool& lhinted, int* tones_out);

// Steps 5 to 8 in one call: rank, refuse a best text beginning with
// dummy_prefix (empty: no dummy test), then ask rule(q, best).  Returns
// the ranking it judged, so a caller can compare lists scored against the
// same reference.
template <class Sym, class Rule>
hint_ranking score_hints(const candidate_view& c, reference_form form, const list_view<Sym>& list,
                 std::string_view dummy_prefix, Rule rule, fstr<22>& decoded, bool& lhinted,
                 int* tones_out) {
  const hint_ranking r = rank_hints(c, form, list);
  bool accepted = false;
  if (dummy_prefix.empty() || r.text.view().substr(0, dummy_prefix.size()) != dummy_prefix)
    accepted = rule(hint_margin(r), r.best);
  hint_verdict(r, accepted, list, c.nsym, decoded, lhinted, tones_out);
  return r;
}

}  // namespace zv::hints
