// Matched-filter decoders: each expected message is scored by the share of
// the candidate's strength on its tones, N / D, where D sums per data
// symbol the strongest tone that is not the expected one.  The best
// message must stand clear of the runner-up.  ft8mf1 chooses among the
// follow-ups of a heard two-station message; ft8mfcq confirms a heard CQ
// only when it beats 24 reference CQ messages of other stations.
#include <limits>

#include "ft8/ft8_known.h"
#include "ft8/known_messages_detail.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

// Per-call scorer: the per-symbol maxima are found once.
class mf_scorer {
 public:
  explicit mf_scorer(const ft8_spectra& s8) {
    ft8::data_columns(s8, s8d_);
    for (int j = 1; j <= 58; ++j) {
      float a = -1.0e6f, b = -1.0e6f;
      int i1 = 0, i2 = 0;
      for (int t = 0; t <= 7; ++t)
        if (s8d_(t, j) > a) {
          a = s8d_(t, j);
          i1 = t;
        }
      for (int t = 0; t <= 7; ++t)
        if (t != i1 && s8d_(t, j) > b) {
          b = s8d_(t, j);
          i2 = t;
        }
      ip1_(j) = i1;
      ip2_(j) = i2;
      base_ += a;
    }
  }

  // Score of the message whose data tone at symbol j is tone(j).
  template <typename Tone>
  float score(Tone tone) const {
    float num = 0.0f, den = base_;
    for (int j = 1; j <= 58; ++j) {
      const int t = tone(j);
      num += s8d_(t, j);
      if (t == ip1_(j)) den = den - s8d_(ip1_(j), j) + s8d_(ip2_(j), j);
    }
    // Nothing off the message's tones: silence scores nothing, power on
    // its tones alone is a match without bound.
    if (den == 0.0f) return num > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    return num / den;
  }

 private:
  ft8::ft8_s8d s8d_;
  farray<int, 1, 58> ip1_, ip2_;
  float base_ = 0.0f;
};

struct best_two {
  int best = 0;
  float rb = 0.0f, rs = 0.0f;
  void offer(int m, float r) {
    if (r > rb) {
      rs = rb;
      rb = r;
      best = m;
    } else if (r > rs) {
      rs = r;
    }
  }
  bool clear_winner() const { return ft8::mf_clear_winner(rb, rs); }
};

// Which follow-up numbers (1-36 reports, 37-72 R reports, 73 RRR, 74
// RR73, 75 73, 76 grid form) may follow a heard message with word 3 w3.
bool allowed_after(std::string_view w3, int k, const fstr<37>& grid_form) {
  const bool report = k <= 36, rreport = k >= 37 && k <= 72;
  if (w3 == "RR73" || w3 == "73") return k == 74 || k == 75;
  if (w3.size() == 4 && !ft8::starts_with(w3, "R+") && !ft8::starts_with(w3, "R-")) {
    if (w3[0] == '+' || w3[0] == '-') return false;
    const fstr<4> grid = ft8::msg_words(grid_form.view()).w3;
    return rreport || (k == 76 && !(grid == "AA00"));
  }
  if (!w3.empty() && (w3[0] == '+' || w3[0] == '-')) return report || (k >= 73 && k <= 75);
  if (ft8::starts_with(w3, "R+") || ft8::starts_with(w3, "R-")) return rreport || k == 74 || k == 75;
  if (w3 == "RRR") return k >= 73 && k <= 75;
  return true;
}

}  // namespace

void ft8mf1(const ft8_spectra& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd) {
  const ft8::msg_words w(msgd.view());
  if (w.w1.size() > 12 || w.w2.size() > 12 || len_trim(w.w1) < 3 || len_trim(w.w2) < 3) return;
  const ft8_mod1_t& m = ft8_mod1;
  const int sec = ft8::this_section;
  const auto& idtone = m.idtone76(sec);
  const mf_scorer scorer(s8);
  best_two r;
  for (int k = 1; k <= 76; ++k) r.offer(k, scorer.score([&](int j) { return idtone(k, j); }));
  if (r.best == 0) return;
  if (!allowed_after(w.w3, r.best, m.msgsd76(sec)(76))) return;
  if (!r.clear_winner()) return;
  msg37 = m.msgsd76(sec)(r.best);
  for (int k = 1; k <= 79; ++k) itone(k) = m.itone76(sec)(r.best, k);
  lsd = true;
}

void ft8mfcq(const ft8_spectra& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd) {
  if (msgd.len_trim() < 6) return;
  ft8_mod1_t& m = ft8_mod1;
  const int sec = ft8::this_section;
  int i3 = -1, n3 = -1;
  fstr<37> sent;
  farray<std::int8_t, 1, 77> bits;
  genft8sd(msgd, i3, n3, sent, bits, itone);
  for (int j = 1; j <= 58; ++j) m.idtone25row1(j, sec) = itone(ft8::data_symbol(j));

  const mf_scorer scorer(s8);
  best_two r;
  r.offer(1, scorer.score([&](int j) { return m.idtone25row1(j, sec); }));
  for (int row = 2; row <= 25; ++row) r.offer(row, scorer.score([&](int j) { return m.idtone25(row, j); }));
  if (r.best != 1 || !r.clear_winner()) return;
  msg37 = msgd;
  lsd = true;
}

}  // namespace zv
