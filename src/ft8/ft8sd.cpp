// Follow-up decoders: a candidate on the frequency and time of a message
// heard in the previous period of the same parity is tested against that
// message (a repeat, or a CQ) or against the short list of what its sender
// says next, by counting the data symbols whose expected tone is the
// strongest, then the second strongest, ... tone of the candidate.
// ft8sd1 is the early two-stage shortcut with high bars; ft8sd the late
// six-stage fallback, which leaves sign-offs and grid messages alone.
#include <string>

#include "ft8/ft8_known.h"
#include "ft8/known_messages_detail.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

// The messages under test: msgd alone, or msgd with RRR, RR73 and 73 of
// the same call pair.
struct followup_list {
  int n = 0;
  farray<fstr<37>, 1, 4> msg;
  farray2<int, 1, 4, 1, 79> itone;
  farray2<int, 1, 4, 1, 58> idtone;

  void add(const fstr<37>& text) {
    ++n;
    msg(n) = text;
    ft8_tones t;
    farray<std::int8_t, 1, 77> bits;
    fstr<37> sent;
    int i3 = -1, n3 = -1;
    genft8sd(text, i3, n3, sent, bits, t);
    for (int k = 1; k <= 79; ++k) itone(n, k) = t(k);
    for (int j = 1; j <= 58; ++j) idtone(n, j) = t(ft8::data_symbol(j));
  }
};

enum class list_kind { none, single, four };

// Word checks shared by both decoders: calls of 3 to 12 characters, and
// not a message this station sent.
bool plausible_pair(const ft8::msg_words& w) {
  const fstr<12> c2 = w.w2;
  return w.w1.size() <= 12 && w.w2.size() <= 12 && len_trim(w.w1) >= 3 && len_trim(w.w2) >= 3 &&
         !(c2 == ft8_mod1.mycall);
}

void build(followup_list& list, list_kind kind, const fstr<37>& msgd) {
  list.add(msgd);
  if (kind == list_kind::single) return;
  const ft8::msg_words w(msgd.view());
  const std::string pair = cat({trim(w.w1), " ", trim(w.w2)});
  for (const char* tail : {" RRR", " RR73", " 73"}) list.add(fstr<37>(pair + tail));
}

// Running counts of one test: m over data symbols 1-58, c over 26-58.
struct stage_counts {
  int m = 0, c = 0;
};

// Stage 1 over every message of the list; the best (highest m, earliest
// on ties) is returned, 0 when no message matches anywhere.  m22 is the
// best message's count over data symbols 1-22.
int first_stage(const followup_list& list, const farray<int, 1, 58>& ip, stage_counts& best,
                int& m22) {
  int ibest = 0;
  for (int i = 1; i <= list.n; ++i) {
    stage_counts s;
    int s22 = 0;
    for (int j = 1; j <= 58; ++j) {
      if (ip(j) != list.idtone(i, j)) continue;
      ++s.m;
      if (j >= 26) ++s.c;
      if (j <= 22) ++s22;
    }
    if (s.m > best.m) {
      best = s;
      m22 = s22;
      ibest = i;
    }
  }
  return ibest;
}

void accept(const followup_list& list, int ibest, ft8_tones& itone, fstr<37>& msg37, bool& lsd) {
  lsd = true;
  msg37 = list.msg(ibest);
  for (int k = 1; k <= 79; ++k) itone(k) = list.itone(ibest, k);
}

// One test in progress: the list, the spectra columns it takes tones
// from, the matched symbols and the counts so far.
struct followup_test {
  followup_list list;
  ft8::ft8_s8d work;
  farray<bool, 1, 58> lmatch;
  stage_counts n;
  int m22 = 0;
};

// Common opening of both decoders: builds the list, sets itone to its
// last message's tones, runs stage 1 and marks the matched symbols.
// Returns the best message, 0 to give up.
int open_test(const ft8_spectra& s8, list_kind kind, const fstr<37>& msgd, ft8_tones& itone,
              followup_test& t) {
  build(t.list, kind, msgd);
  for (int k = 1; k <= 79; ++k) itone(k) = t.list.itone(t.list.n, k);
  ft8::data_columns(s8, t.work);
  farray<int, 1, 58> ip;
  for (int j = 1; j <= 58; ++j) ip(j) = ft8::take_strongest(t.work, j);
  // No match anywhere falls below every first-stage bar as well.
  const int ibest = first_stage(t.list, ip, t.n, t.m22);
  if (ibest == 0) return 0;
  for (int j = 1; j <= 58; ++j) t.lmatch(j) = ip(j) == t.list.idtone(ibest, j);
  return ibest;
}

// One later stage: the next strongest tone of every unmatched symbol.
// keep_marks marks and removes what it found, as the six-stage test does.
void next_stage(ft8::ft8_s8d& work, const followup_list& list, int ibest,
                farray<bool, 1, 58>& lmatch, stage_counts& counts, bool keep_marks) {
  for (int j = 1; j <= 58; ++j) {
    if (lmatch(j)) continue;
    const int t = keep_marks ? ft8::take_strongest(work, j) : ft8::strongest_tone(work, j);
    if (t != list.idtone(ibest, j)) continue;
    ++counts.m;
    if (j >= 26) ++counts.c;
    if (keep_marks) lmatch(j) = true;
  }
}

}  // namespace

void ft8sd1(const ft8_spectra& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd,
            bool lcq) {
  const std::string_view text = msgd.view();
  list_kind kind = list_kind::single;
  if (!lcq) {
    const ft8::msg_words w(text);
    if (!plausible_pair(w)) return;
    const bool repeat = ft8::contains(text, " RR73") || ft8::contains(text, " 73") ||
                        (w.w3.size() == 4 && !ft8::starts_with(w.w3, "R+") &&
                         !ft8::starts_with(w.w3, "R-"));
    kind = repeat ? list_kind::single : list_kind::four;
  }
  followup_test t;
  const int ibest = open_test(s8, kind, msgd, itone, t);
  if (ibest == 0) return;
  const followup_list& list = t.list;
  stage_counts& n = t.n;
  if (n.m > 29 && n.c > 10) return accept(list, ibest, itone, msg37, lsd);
  if (n.m <= 21) return;
  next_stage(t.work, list, ibest, t.lmatch, n, false);
  if (n.m > 41 && n.c > 19) accept(list, ibest, itone, msg37, lsd);
}

void ft8sd(const ft8_spectra& s8, float ftsratio, ft8_tones& itone, const fstr<37>& msgd,
           fstr<37>& msg37, bool& lsd, bool lcq) {
  const std::string_view text = msgd.view();
  if (ft8::contains(text, " RR73") || ft8::contains(text, " 73")) return;
  if (!ft8::starts_with(text, "CQ ") && !ft8::contains(text, "-") && !ft8::contains(text, "+") &&
      !ft8::contains(text, " RRR"))
    return;
  const list_kind kind = lcq ? list_kind::single : list_kind::four;
  if (!lcq && !plausible_pair(ft8::msg_words(text))) return;
  followup_test t;
  const int ibest = open_test(s8, kind, msgd, itone, t);
  if (ibest == 0) return;
  const followup_list& list = t.list;
  stage_counts& n = t.n;
  const bool single = kind == list_kind::single;
  if (!single && ftsratio > 3.0f && t.m22 <= 11) return;

  const int m1 = n.m;
  if (single ? m1 > 26 : (m1 > 26 && n.c > 10)) return accept(list, ibest, itone, msg37, lsd);
  if (m1 <= 15) return;
  farray<int, 1, 6> ms;
  ms(1) = m1;
  for (int stage = 2; stage <= 6; ++stage) {
    next_stage(t.work, list, ibest, t.lmatch, n, true);
    ms(stage) = n.m;
    bool ok = false;
    switch (stage) {
      case 2: ok = n.m > 38 && n.c > 19; break;
      case 3: ok = n.m > 44 && n.c > 21; break;
      case 4: ok = n.m > 47 && n.c > 23; break;
      case 5:
        ok = n.m > 50 && (ms(1) > 21 || ms(2) > 31 || ms(3) > 38 || ms(4) > 46) && n.c > 25;
        break;
      default:
        ok = n.m > 54 &&
             (ms(1) > 22 || ms(2) > 27 || ms(3) > 35 || ms(2) - ms(1) > 9 || ms(3) - ms(2) > 10) &&
             n.c > 29;
    }
    if (ok) return accept(list, ibest, itone, msg37, lsd);
  }
}

}  // namespace zv
