// Costas check: whether a synchronised candidate shows enough of its sync
// tones to be worth the decoding passes.  Judged on the arrays that lie
// inside the period for the candidate's DT.
#include <algorithm>

#include "ft8/ft8b_detail.h"

namespace zv::ft8 {

int hard_tone(const ft8_spectra& s8, int k) {
  int best = 0;
  for (int t = 1; t <= 7; ++t)
    if (s8(t, k) > s8(best, k)) best = t;
  return best;
}

float cq_tone_score(const ft8_spectra& s8) {
  float score = 0.0f;
  for (int k = 8; k <= 15; ++k)
    if (hard_tone(s8, k) == 0) score += 1.0f;
  if (hard_tone(s8, 16) == 1) score += 1.0f;
  const int t17 = hard_tone(s8, 17), t27 = hard_tone(s8, 27), t33 = hard_tone(s8, 33);
  if (t17 == 0 || t17 == 1) score += 0.5f;
  if (t27 == 0 || t27 == 1) score += 0.5f;
  if (t33 == 2 || t33 == 3) score += 0.5f;
  return score;
}

namespace {

// Rank (1..8) of tone t in column k: how many times the maximum has to be
// cleared before t is the maximum, at most six clearings (8: not found).
int tone_rank(const ft8_spectra& s8, int k, int t) {
  float col[8];
  for (int i = 0; i <= 7; ++i) col[i] = s8(i, k);
  for (int r = 1; r <= 7; ++r) {
    const int top = static_cast<int>(std::max_element(col, col + 8) - col);
    if (top == t) return r;
    col[top] = 0.0f;
  }
  return 8;
}

// Accept/reject verdict of the q rules of one DT range.
struct qrule_in {
  int q, c;
  int cA, cB;      // counts of the two arrays judged
  float mA, mB;    // their scores (a mean, or the sum for array 2)
  int c11;         // c above which q = 5 accepts
};

bool q_rules(const qrule_in& r) {
  if (r.q <= 2) return (r.cA >= 6 && r.mA > 13.8f) || (r.cB >= 6 && r.mB > 13.8f);
  if (r.q == 3) return r.mA > 15.0f || r.mB > 15.0f;
  if (r.q == 4) return r.cA == 7 || r.cB == 7 || r.mA > 10.0f || r.mB > 10.0f;
  if (r.q == 5) return r.c > r.c11 || r.cA == 7 || r.cB == 7 || r.mA > 10.0f || r.mB > 10.0f;
  return true;
}

}  // namespace

bool costas_check(const ft8_spectra& s8, float D, float dfqso, bool lhintoff, bool lcandq,
                  bool& lsyncweak, bool& lcandrescue) {
  const bool use1 = D >= -0.5f;   // an early signal lost its first array
  const bool use3 = D <= 2.13f;   // a late one its last
  const bool all3 = use1 && use3;
  bool used[3] = {use1, true, use3};

  float syncw[8] = {};
  for (int i = 0; i <= 6; ++i)
    for (int arr = 0; arr < 3; ++arr)
      if (used[arr]) syncw[icos7[i]] += s8(icos7[i], 1 + 36 * arr + i);
  int jlo = 1, jhi = 79;
  float d = 25.333f;
  if (!all3) {
    d = 26.0f;
    if (use1) jhi = 54; else jlo = 26;
  }
  int q = 0;
  for (int t = 0; t <= 6; ++t) {
    float tot = 0.0f;
    for (int j = jlo; j <= jhi; ++j) tot += s8(t, j);
    if (syncw[t] > (tot - syncw[t]) / d) ++q;
  }

  int h = 0, k2 = 0;
  for (int arr = 0; arr < 3; ++arr)
    for (int i = 0; i <= 6; ++i) {
      const int j = 1 + 36 * arr + i, t = icos7[i];
      const int top = hard_tone(s8, j);
      if (top == t) {
        ++h;
      } else {
        int second = top == 0 ? 1 : 0;
        for (int u = 0; u <= 7; ++u)
          if (u != top && s8(u, j) > s8(second, j)) second = u;
        if (second == t) ++k2;
      }
    }

  int cnt[3] = {0, 0, 0};
  float sum[3] = {0.0f, 0.0f, 0.0f};
  for (int arr = 0; arr < 3; ++arr) {
    if (!used[arr]) continue;
    for (int i = 0; i <= 6; ++i) {
      const int j = 1 + 36 * arr + i, t = icos7[i];
      float tot = 0.0f;
      for (int u = 0; u <= 7; ++u) tot += s8(u, j);
      const float r = s8(t, j) / ((tot - s8(t, j)) / 7.0f);
      if (r > 1.0f) {
        ++cnt[arr];
        sum[arr] += r;
      }
    }
  }
  const int c1 = cnt[0], c2 = cnt[1], c3 = cnt[2], c = c1 + c2 + c3;
  const float m1 = c1 > 0 ? sum[0] / static_cast<float>(c1) : 0.0f;
  const float m3 = c3 > 0 ? sum[2] / static_cast<float>(c3) : 0.0f;
  const float s2 = sum[1];
  const float m = c > 0 ? (sum[0] + sum[1] + sum[2]) / static_cast<float>(c) : 0.0f;

  lsyncweak = false;
  lcandrescue = false;
  if (lcandq && h >= 4 && h <= 6) {
    const float score = cq_tone_score(s8);
    const bool pass = (h == 6 && (k2 > 4 || score >= 5.6f)) ||
                      (h == 5 && (k2 > 6 || score >= 6.1f)) ||
                      (h == 4 && (k2 > 7 || score >= 6.6f));
    if (!pass) return false;
    lcandrescue = true;
  } else {
    if (h <= 6) return false;
    if (h <= 10) {
      int N[9] = {};
      for (int arr = 0; arr < 3; ++arr)
        for (int i = 0; i <= 6; ++i) ++N[tone_rank(s8, 1 + 36 * arr + i, icos7[i])];
      lsyncweak = std::max(N[4] + N[5], N[6] + N[7]) > N[2] + N[3];
    }
  }

  const bool near_qso = dfqso < 2.0f && !lhintoff;
  if (c == 0) return near_qso;
  if (near_qso) return true;

  if (all3) {
    if (c <= 7) return false;
    if (c == 8 || c == 9) {
      if (m < 5.5f) return false;
    } else if (c == 10) {
      if (m < 3.63f) return false;
    } else if (c == 11) {
      if (m < 5.37f) return !(c1 <= 4 && c3 <= 4 && m1 < 4.2f && m3 < 4.2f);
    } else if (c == 12) {
      if (m < 4.6f) return !(c1 <= 4 && c3 <= 4 && m1 < 4.0f && m3 < 4.0f);
    } else if (c == 13) {
      if (m < 4.4f) return !(c1 <= 4 && c2 <= 5 && c3 <= 4 && m1 < 4.4f && m3 < 4.4f);
    }
    if (q <= 2) return (c1 >= 6 && m1 > 13.8f) || (c2 >= 6 && s2 > 13.8f) || (c3 >= 6 && m3 > 13.8f);
    if (q == 3) return m1 > 15.0f || s2 > 15.0f || m3 > 15.0f;
    if (q == 4) return c1 == 7 || c2 == 7 || c3 == 7 || m1 > 10.0f || s2 > 10.0f || m3 > 10.0f;
    if (q == 5)
      return c > 17 || c1 == 7 || c2 == 7 || c3 == 7 || m1 > 10.0f || s2 > 10.0f || m3 > 10.0f;
    return true;
  }

  // Two arrays, in table order: (1, 2) when late, (2, 3) when early.  The
  // first decides whether the q rules apply, the second rescues alone.
  const bool late = use1;
  const qrule_in r = late ? qrule_in{q, c, c1, c2, m1, s2, 11} : qrule_in{q, c, c2, c3, s2, m3, 11};
  if (c <= 5) return false;
  if (c == 6 || c == 7) {
    if (q > 5) return true;
    if ((late ? m1 : s2) >= 5.5f) return q_rules(r);
    const int cOther = late ? c2 : c3;
    const float mOther = late ? s2 : m3;
    if (mOther < 5.5f) return false;
    if (q <= 2) return cOther >= 6 && mOther > 13.8f;
    if (q == 3) return mOther > 15.0f;
    return (late ? c1 : c2) == 7 || cOther == 7 || mOther > 10.0f;
  }
  if (c == 8) {
    return late ? !(c1 <= 5 && c2 <= 5 && m1 < 6.6f && s2 < 6.6f)
                : !(c2 <= 5 && c3 <= 5 && s2 < 6.6f && m3 < 6.6f);
  }
  if (c == 9 && m < 6.0f) {
    return late ? !(c1 <= 5 && c2 <= 5 && s2 < 6.6f && m1 < 6.5f)
                : !(c2 <= 5 && c3 <= 5 && s2 < 6.6f && m3 < 6.5f);
  }
  return q_rules(r);
}

}  // namespace zv::ft8
