// Partner message decoder: the early returns, the message range chosen by
// the stage of the contact, the row-53 replacement by the partner's grid,
// the withdrawal guard, and round trips through noisy spectra.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_known.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::crafted_spectra;
using ft8test::tones_of;

class Partner : public testing::Test {
 protected:
  void SetUp() override {
    ft8test::standard_partner_tables();
    stage(3, "");
  }
  static void stage(int nlasttx, const std::string& last) {
    ft8_mod1.nlasttx = nlasttx;
    ft8_mod1.lastrxmsg.flag = last.empty() ? 0 : 1;
    ft8_mod1.lastrxmsg.msg = last;
  }
  struct outcome {
    bool lft8s = true;
    fstr<37> msg37 = "untouched";
    ft8_tones itone;
  };
  static outcome run(const ft8_spectra& s8, float ftsratio = 2.0f, int depth = 3, bool hintoff = false) {
    outcome o;
    o.itone.fill(9);
    ft8s(s8, ftsratio, o.itone, o.msg37, o.lft8s, depth, hintoff);
    return o;
  }
  static outcome run_sent(const std::string& sent, float ftsratio = 2.0f) {
    return run(crafted_spectra(tones_of(sent), {}, false), ftsratio);
  }
};

TEST_F(Partner, ReturnsAtOnceWithoutAContact) {
  const ft8_spectra s8 = crafted_spectra(tones_of("W9XYZ UF0XYZ -05"), {}, false);
  EXPECT_TRUE(run(s8).lft8s);
  const outcome off = run(s8, 2.0f, 3, true);
  EXPECT_FALSE(off.lft8s);
  EXPECT_EQ(off.msg37, "untouched");
  for (int nlasttx : {0, 6}) {
    stage(nlasttx, "");
    EXPECT_FALSE(run(s8).lft8s) << nlasttx;
  }
  stage(3, "");
  ft8_mod1.hiscall = "UF";
  const outcome shortcall = run(s8);
  EXPECT_FALSE(shortcall.lft8s);
  EXPECT_EQ(shortcall.msg37, "untouched");
}

// Clean spectra of each sent message at each contact stage.
TEST_F(Partner, StageOfTheContactChoosesTheMessages) {
  const struct { int nlasttx; const char* last; const char* sent; bool found; } cases[] = {
      {1, "", "W9XYZ UF0XYZ -05", true},               // we called: only reports
      {1, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ -05", true},
      {1, "", "W9XYZ UF0XYZ R-05", false},
      {1, "", "W9XYZ UF0XYZ RR73", false},
      {3, "", "W9XYZ UF0XYZ R-05", true},              // nothing heard yet: all 56
      {2, "", "W9XYZ UF0XYZ R-05", true},              // we sent a report: awaiting R-reports
      {2, "", "W9XYZ UF0XYZ RR73", false},
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ RR73", true},  // he sent a report: no R-reports
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ R-05", false},
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ -09", true},
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ RRR", true},  // he sent R-report: 27-56
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ -05", false},
      {5, "W9XYZ UF0XYZ RR73", "W9XYZ UF0XYZ 73", true},   // he signed off: 54-56, RRR refused
      {5, "W9XYZ UF0XYZ RR73", "W9XYZ UF0XYZ RRR", false},
      {5, "W9XYZ UF0XYZ RRR", "W9XYZ UF0XYZ RR73", true},
      {2, "K1ABC UF0XYZ -03", "W9XYZ UF0XYZ R-05", true},  // he works another station
      {2, "CQ K1ABC FN42", "W9XYZ UF0XYZ RR73", true},     // not him: all 56
      {2, "W9XYZ K1ABC -03", "W9XYZ UF0XYZ RR73", true},   // to us from another: all 56
      {3, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ AA00", false}, // after his report no grid row
      {5, "W9XYZ UF0XYZ RRR", "W9XYZ UF0XYZ AA00", false}, // after RRR only 54-56
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ AA00", false}, // grid row refused after R-report
      {5, "W9XYZ UF0XYZ 73", "W9XYZ UF0XYZ R-05", false},  // a plain 73 signs off too
      {5, "W9XYZ UF0XYZ 73", "W9XYZ UF0XYZ RR73", true},
  };
  for (const auto& c : cases) {
    stage(c.nlasttx, c.last);
    const outcome o = run_sent(c.sent);
    EXPECT_EQ(o.lft8s, c.found) << c.nlasttx << " [" << c.last << "] " << c.sent;
    if (c.found) {
      EXPECT_EQ(o.msg37, c.sent);
      const ft8_tones t = tones_of(c.sent);
      for (int k = 1; k <= 79; ++k) EXPECT_EQ(o.itone(k), t(k));
    } else {
      EXPECT_EQ(o.msg37, "untouched") << c.sent;
    }
  }
}

// Text of row i of the partner list of W9XYZ and UF0XYZ, written out
// apart from the table builder: -01..-26, R-01..R-26, the placeholder
// grid, RRR, RR73, 73.
std::string partner_row_text(int i) {
  const std::string calls = "W9XYZ UF0XYZ ";
  if (i > 52) return calls + (i == 53 ? "AA00" : i == 54 ? "RRR" : i == 55 ? "RR73" : "73");
  const int db = i <= 26 ? i : i - 26;
  return calls + (i <= 26 ? "-" : "R-") + (db < 10 ? "0" : "") + std::to_string(db);
}

// Every row of the list at every stage of the contact: a clean candidate
// of row i is found as that text when the stage's list holds it, and
// nothing is found when it does not.  Row 53 is sent as it stands after
// the first call: the partner's grid once he has sent one.
TEST_F(Partner, EveryRowAtEveryStage) {
  const auto rows = [](std::initializer_list<std::pair<int, int>> spans) {
    std::set<int> s;
    for (const auto& [lo, hi] : spans)
      for (int i = lo; i <= hi; ++i) s.insert(i);
    return s;
  };
  const char* const placeholder = "W9XYZ UF0XYZ AA00";
  const char* const grid = "W9XYZ UF0XYZ KO85";
  const struct {
    int nlasttx;
    const char* last;
    bool held;         // the last message is held (flag set)
    const char* row53;  // row 53 after the first call
    std::set<int> found;
    const char* what;
  } stages[] = {
      {1, "", false, placeholder, rows({{1, 26}}), "we called: reports"},
      {1, grid, true, grid, rows({{1, 26}}), "we called, his grid heard: reports"},
      {1, "W9XYZ UF0XYZ R-07", true, placeholder, rows({{1, 26}}), "we called, his R-report heard: reports"},
      {2, "", false, placeholder, rows({{27, 52}}), "we sent a report: R-reports"},
      {2, "W9XYZ UF0XYZ RR73", false, placeholder, rows({{27, 52}}), "a message not held counts as none"},
      {2, "K1ABC UF0XYZ -03", true, placeholder, rows({{27, 52}}), "he works another: R-reports"},
      {2, grid, true, grid, rows({{27, 53}}), "his grid: R-reports and the grid"},
      {3, grid, true, grid, rows({{27, 53}}), "his grid, later: R-reports and the grid"},
      {3, "W9XYZ UF0XYZ -07", true, placeholder, rows({{1, 26}, {54, 56}}), "his report: reports, RRR, RR73, 73"},
      {3, "W9XYZ UF0XYZ +05", true, placeholder, rows({{1, 26}, {54, 56}}), "his plus report"},
      {3, "W9XYZ UF0XYZ R-07", true, placeholder, rows({{27, 52}, {54, 56}}), "his R-report: no grid row"},
      {3, "W9XYZ UF0XYZ R+05", true, placeholder, rows({{27, 52}, {54, 56}}), "his plus R-report"},
      {4, "W9XYZ UF0XYZ RRR", true, placeholder, rows({{54, 56}}), "his RRR"},
      {4, "W9XYZ UF0XYZ RR73", true, placeholder, rows({{55, 56}}), "his RR73: no RRR"},
      {5, "W9XYZ UF0XYZ 73", true, placeholder, rows({{55, 56}}), "his 73: no RRR"},
      {3, "", false, placeholder, rows({{1, 56}}), "nothing heard: all"},
      {2, "CQ K1ABC FN42", true, placeholder, rows({{1, 56}}), "not him: all"},
      {2, "W9XYZ K1ABC -03", true, placeholder, rows({{1, 56}}), "to us from another: all"},
  };
  for (const auto& st : stages) {
    SCOPED_TRACE(testing::Message() << "nlasttx " << st.nlasttx << " [" << st.last << "]: " << st.what);
    ft8test::standard_partner_tables();  // row 53 back to the placeholder
    stage(st.nlasttx, st.last);
    ft8_mod1.lastrxmsg.flag = st.held ? 1 : 0;
    for (int i = 1; i <= 56; ++i) {
      const std::string sent = i == 53 ? std::string(st.row53) : partner_row_text(i);
      const outcome o = run_sent(sent);
      if (st.found.count(i)) {
        EXPECT_TRUE(o.lft8s) << sent;
        EXPECT_EQ(o.msg37, sent);
      } else {
        EXPECT_FALSE(o.lft8s) << sent << " found as " << o.msg37.str();
        EXPECT_EQ(o.msg37, "untouched") << sent;
      }
    }
    EXPECT_EQ(ft8_mod1.msg(53), st.row53);
  }
}

// After his RR73 an RRR from him is out of place: refused when it is the
// best message by the hard count and when it is the best by the soft
// ratios, even with the other stage pointing at RR73.  Candidates mixing
// the two: at two thirds of the data symbols where they differ message
// `hard` has the strongest tone (10) with `soft`'s close behind (9.9); at
// the rest `soft`'s tone is strongest and `hard`'s at the floor; Costas
// tones at 6.5, so that the guard lets an acceptance stand.  `hard` wins
// the count, `soft` the rank ratios.
TEST_F(Partner, AfterHisSignOffRrrIsRefusedInBothStages) {
  const auto mixed = [](int hard, int soft) {
    const auto& m = ft8_mod1;
    ft8_tones t;
    for (int k = 1; k <= 79; ++k) t(k) = m.itone56(hard, k);
    ft8_spectra s8 = ft8test::shaped_spectra(t, {}, 0.0f, 6.5f);
    std::vector<int> differ;
    for (int j = 1; j <= 58; ++j)
      if (m.idtone56(hard, j) != m.idtone56(soft, j)) differ.push_back(j);
    for (std::size_t n = 0; n < differ.size(); ++n) {
      const int j = differ[n], k = ft8::data_symbol(j);
      if (3 * n < 2 * differ.size()) {
        s8(m.idtone56(soft, j), k) = 9.9f;
      } else {
        s8(m.idtone56(soft, j), k) = 10.0f;
        s8(m.idtone56(hard, j), k) = 1.0f;
      }
    }
    return s8;
  };
  const struct { int hard, soft; const char* what; } cases[] = {
      {54, 55, "RRR best by count, RR73 by ratio"},
      {55, 54, "RR73 best by count, RRR by ratio"},
  };
  for (const char* last : {"W9XYZ UF0XYZ RR73", "W9XYZ UF0XYZ 73"})
    for (const auto& c : cases) {
      stage(5, last);
      const outcome o = run(mixed(c.hard, c.soft));
      EXPECT_FALSE(o.lft8s) << last << ": " << c.what;
      EXPECT_EQ(o.msg37, "untouched") << last << ": " << c.what;
    }
  // After his RRR the same candidates are found, as the best by ratio.
  stage(4, "W9XYZ UF0XYZ RRR");
  for (const auto& c : cases) {
    const outcome o = run(mixed(c.hard, c.soft));
    EXPECT_TRUE(o.lft8s) << c.what;
    EXPECT_EQ(o.msg37, ft8_mod1.msg(c.soft)) << c.what;
  }
}

// Messages whose own-call symbols (data symbols 1-9) or partner-call
// symbols (10-19) are partly lost: tone+1 is strongest there.
TEST_F(Partner, CallSymbolsGateTheAcceptance) {
  const auto span = [](int lo, int hi) {
    std::set<int> s;
    for (int j = lo; j <= hi; ++j) s.insert(j);
    return s;
  };
  const auto both = [](std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const struct { int nlasttx; float ftsratio; std::set<int> missed; bool found; const char* what; } cases[] = {
      // A strong candidate: more than 4 own-call symbols and more than 9
      // call symbols in all.
      {3, 3.5f, span(1, 4), true, "own call 5 of 9"},
      {3, 3.5f, span(1, 5), false, "own call 4 of 9"},
      {3, 3.0f, span(1, 5), true, "own call 4 of 9, ratio 3.0"},
      {3, 3.5f, both(span(1, 4), span(10, 14)), true, "calls 5 + 5 (partner's at 15-19)"},
      {3, 3.5f, both(span(1, 4), span(10, 15)), false, "calls 5 + 4"},
      // A weak one early in a contact needs one own-call symbol; later, none.
      {1, 2.0f, span(2, 9), true, "we called, own call 1 of 9"},
      {1, 2.0f, span(1, 9), false, "we called, own call 0 of 9"},
      {3, 2.0f, span(1, 9), true, "later, own call 0 of 9"},
  };
  const ft8_tones t = tones_of("W9XYZ UF0XYZ -05");
  for (const auto& c : cases) {
    stage(c.nlasttx, "");
    // Costas symbols at 7: a guard that compares them with the own-call
    // symbols would otherwise withdraw what the gate lets through.
    const outcome o = run(ft8test::shaped_spectra(t, c.missed, 5.0f, 7.0f), c.ftsratio);
    EXPECT_EQ(o.lft8s, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(o.msg37, "W9XYZ UF0XYZ -05") << c.what;
    }
  }
}

// The late data symbols (26-58, parity) must show the message in more
// than 7 places at the strongest tone; elsewhere it is a close second.
TEST_F(Partner, LateSymbolsMustMatchInMoreThanSeven) {
  const ft8_tones t = tones_of("W9XYZ UF0XYZ -05");
  for (int late : {7, 8}) {
    std::set<int> missed;
    for (int j = 26 + late; j <= 58; ++j) missed.insert(j);
    const outcome o = run(ft8test::shaped_spectra(t, missed, 9.0f, 5.0f));
    EXPECT_EQ(o.lft8s, late == 8) << late << " late matches";
  }
}

// The guard against noise lined up with the expected tones: the Costas
// symbols' tone ratio against that of the data symbols (10 here), the
// early-stage form of it, and the smoothed strengths.
TEST_F(Partner, GuardWeighsSyncAgainstData) {
  const ft8_tones t = tones_of("W9XYZ UF0XYZ -05");
  const auto is_costas = [](int k) { return k <= 7 || (k >= 37 && k <= 43) || k >= 73; };
  const struct { int nlasttx; float costas, costas_floor, opposite; bool stands; const char* what; } cases[] = {
      {3, 12.0f, 1.0f, 1.0f, true, "sync ratio 1.2 of data"},
      {3, 13.0f, 1.0f, 1.0f, false, "sync ratio 1.3 of data"},
      {3, 6.5f, 1.0f, 1.0f, true, "sync ratio 0.65 of data"},
      {3, 5.5f, 1.0f, 1.0f, false, "sync ratio 0.55 of data"},
      {1, 10.5f, 1.0f, 1.0f, true, "we called: sync 1.23 of the own-call and late data"},
      {1, 11.5f, 1.0f, 1.0f, false, "we called: sync 1.35 of the own-call and late data"},
      {3, 11.5f, 1.0f, 1.0f, true, "later the same stands"},
      // Sync strength 1.4 of the data's, ratios alike: withdrawn only when
      // the data tones stand more than 2.3 times above the opposite tones.
      {3, 14.0f, 1.8f, 5.0f, true, "data 2.0 times the opposite tones"},
      {3, 14.0f, 1.8f, 4.0f, false, "data 2.5 times the opposite tones"},
      {3, 13.0f, 1.7f, 4.0f, true, "sync strength 1.3 of the data's"},
  };
  for (const auto& c : cases) {
    stage(c.nlasttx, "");
    ft8_spectra s8 = crafted_spectra(t, {}, false);
    for (int k = 1; k <= 79; ++k) {
      if (is_costas(k)) {
        for (int i = 0; i <= 7; ++i) s8(i, k) = c.costas_floor;
        s8(t(k), k) = c.costas;
      } else {
        s8((t(k) + 4) % 8, k) = c.opposite;
      }
    }
    const outcome o = run(s8);
    EXPECT_EQ(o.lft8s, c.stands) << c.what;
    EXPECT_EQ(o.msg37, c.stands ? "W9XYZ UF0XYZ -05" : "") << c.what;
  }
}

// Weak candidates between two partner messages, near the floor of the
// spectra where the soft ratios sit between 0.7 and 1: message 5 ("-05")
// at strength e over a floor of 1 on the nh data symbols of a fixed spread
// (j * 37 mod 58 + 1), and elsewhere message B's tone (tone+1 where B
// agrees) at z over message 5's at w; Costas tones at 1.1.  With few
// symbols of its own message 5 loses to B.
struct weak_pair {
  int B, nh;
  float e, z, w;
  int rank_cycle = 0;  // > 0: message 5's tone off its nh symbols at rank 2 + j % rank_cycle
  bool late_first = false;  // its nh symbols are 58, 57, ... instead of the spread
};

ft8_spectra weak_spectra(const weak_pair& p) {
  const auto& m = ft8_mod1;
  std::set<int> own;
  for (int j = 1; j <= p.nh; ++j) own.insert(p.late_first ? 59 - j : (j * 37) % 58 + 1);
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(m.itone56(5, k), k) = 1.1f;
  for (int j = 1; j <= 58; ++j) {
    const int k = ft8::data_symbol(j), t = m.idtone56(5, j);
    if (own.count(j)) {
      s8(t, k) = p.e;
      continue;
    }
    int other = m.idtone56(p.B, j);
    if (other == t) other = (t + 1) % 8;
    s8(other, k) = p.z;
    s8(t, k) = p.w;
    if (p.rank_cycle > 0) {
      // Tones just above message 5's own push it down to its rank.
      const int rank = 2 + j % p.rank_cycle;
      for (int u = 1, above = 1; u < 8 && above < rank - 1; ++u)
        if ((t + u) % 8 != other) {
          s8((t + u) % 8, k) = 1.02f;
          ++above;
        }
      s8(t, k) = 1.01f;
    }
  }
  return s8;
}

// Q = qual(best, second) of the rank ratios over all data symbols, Q1 over
// 1-9 and 27-58, Q2 over 27-58; n and n2 the pass-1 matches of the
// count-stage best over 1-58 and 26-58.
TEST_F(Partner, QualityAndDecisionRulesOnWeakCandidates) {
  const struct { int nlasttx; float ftsratio; weak_pair p; const char* found; const char* what; } cases[] = {
      {3, 2.0f, {13, 10, 1.5f, 1.2f, 0.3f}, "", "Q 1.49: below 1.5"},
      {3, 2.0f, {13, 10, 1.5f, 1.35f, 0.3f}, "W9XYZ UF0XYZ -13", "Q 2.45"},
      {1, 2.0f, {2, 10, 2.0f, 1.2f, 0.8f}, "", "we called: Q1 3.27 below 3.43"},
      {3, 2.0f, {2, 10, 2.0f, 1.2f, 0.8f}, "W9XYZ UF0XYZ -02", "later: Q1 2.89 above 2.63"},
      {3, 2.0f, {6, 24, 1.5f, 1.2f, 0.8f}, "", "Q2 2.40 below 2.45"},
      {3, 2.0f, {6, 24, 1.5f, 1.35f, 0.8f}, "W9XYZ UF0XYZ -06", "Q2 8.48"},
      // Q 5.3 but the best ratio 0.769 of message 13 is not above 0.77;
      // the count favours message 5 with 26 matches, and the hard passes
      // find no more.
      {1, 2.0f, {13, 26, 1.5f, 3.0f, 0.3f}, "", "best ratio 0.769"},
      // Q 2.70, n 28 above 26 with n2 23: accepted below a Costas ratio of
      // 7, where 28 is not above 29.
      {1, 2.0f, {13, 10, 1.5f, 1.35f, 0.3f}, "W9XYZ UF0XYZ -13", "n 28, ratio 2"},
      {1, 7.5f, {13, 10, 1.5f, 1.35f, 0.3f}, "", "n 28, ratio 7.5"},
      // Found by the sixth hard pass only (n 28, 28, 32, 41, 48, 57).
      {1, 2.0f, {2, 10, 1.2f, 1.05f, 0.0f, 5}, "W9XYZ UF0XYZ -02", "sixth pass"},
      // The sixth pass finds enough, but Q lies between 2.15 and 3.15.
      {3, 2.0f, {2, 6, 3.0f, 1.5f, 0.0f, 4, true}, "", "sixth pass, Q below 3.15"},
  };
  for (const auto& c : cases) {
    stage(c.nlasttx, "");
    const outcome o = run(weak_spectra(c.p), c.ftsratio, 1);
    EXPECT_EQ(o.lft8s, *c.found != 0) << c.what;
    EXPECT_EQ(o.msg37, *c.found ? c.found : "untouched") << c.what;
  }
}

// Message 5 ("-05") near the floor: strength e over 1 at the data symbols
// of plan rank 1; at those of rank 2 tone+1 at z above it at 1.02; at the
// others tone+1 at z over it at `low`.  Costas tones at `costas`.
ft8_spectra planned_spectra(const std::map<int, int>& plan, float e, float z, float low, float costas) {
  const auto& m = ft8_mod1;
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(m.itone56(5, k), k) = costas;
  for (int j = 1; j <= 58; ++j) {
    const int k = ft8::data_symbol(j), t = m.idtone56(5, j);
    const auto it = plan.find(j);
    const int rank = it == plan.end() ? 8 : it->second;
    if (rank == 1) {
      s8(t, k) = e;
      continue;
    }
    s8((t + 1) % 8, k) = z;
    s8(t, k) = rank == 2 ? 1.02f : low;
  }
  return s8;
}

// The count rules on candidates too weak for the soft rules to accept at
// once (n, n2: matches over 1-58 and 26-58 after pass 1, then after pass
// 2).
TEST_F(Partner, CountRulesOfWeakCandidates) {
  using ft8test::rank_plan;
  const struct { std::map<int, int> plan; float e, z, low, costas; bool found; const char* what; } cases[] = {
      {rank_plan({{9, 13}}), 1.35f, 1.2f, 0.9f, 1.0f, false, "n 22, n2 13"},
      {rank_plan({{7, 15}}), 1.35f, 1.2f, 0.9f, 1.0f, true, "n 22, n2 15"},
      {rank_plan({{12, 12}, {13, 6}}), 1.1f, 1.1f, 0.3f, 0.8f, false, "pass 2: n 43, n2 18"},
      {rank_plan({{12, 12}, {13, 8}}), 1.1f, 1.1f, 0.3f, 0.8f, true, "pass 2: n 45, n2 20"},
  };
  stage(1, "");
  for (const auto& c : cases) {
    const outcome o = run(planned_spectra(c.plan, c.e, c.z, c.low, c.costas), 2.0f, 1);
    EXPECT_EQ(o.lft8s, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(o.msg37, "W9XYZ UF0XYZ -05") << c.what;
    }
  }
}

TEST_F(Partner, PartnersGridReplacesThePlaceholderRow) {
  stage(2, "W9XYZ UF0XYZ KO85");
  const outcome o = run_sent("W9XYZ UF0XYZ KO85");
  EXPECT_TRUE(o.lft8s);
  EXPECT_EQ(o.msg37, "W9XYZ UF0XYZ KO85");
  const auto& m = ft8_mod1;
  EXPECT_EQ(m.msg(53), "W9XYZ UF0XYZ KO85");
  const ft8_tones t = tones_of("W9XYZ UF0XYZ KO85");
  for (int k = 1; k <= 79; ++k) EXPECT_EQ(m.itone56(53, k), t(k));
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone56(53, j), t(ft8::data_symbol(j)));
  // Once replaced it stays, even when the partner's next grid differs.
  stage(2, "W9XYZ UF0XYZ KO86");
  run_sent("W9XYZ UF0XYZ R-05");
  EXPECT_EQ(m.msg(53), "W9XYZ UF0XYZ KO85");
  // R-reports are still found at this stage.
  EXPECT_TRUE(run_sent("W9XYZ UF0XYZ R-05").lft8s);
}

TEST_F(Partner, NonstandardPartnerIsShownInFull) {
  // Own call standard, partner's not: the tones carry the partner's call
  // hashed, the decoded text shows it in full.
  auto& m = ft8_mod1;
  m.hiscall = "PJ4/K1ABC";
  m.hisbcall = "K1ABC";
  m.lhiscallstd = false;
  tone8();
  ft8_tones sent;
  for (int k = 1; k <= 79; ++k) sent(k) = m.itone56(5, k);
  stage(1, "");
  const outcome o = run(crafted_spectra(sent, {}, false));
  EXPECT_TRUE(o.lft8s);
  EXPECT_EQ(o.msg37, "W9XYZ PJ4/K1ABC -05");
}

TEST_F(Partner, NoMatchAnywhereReturnsWithoutScoring) {
  // Every data symbol's strongest tone is one that no message has there.
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int j = 1; j <= 58; ++j) {
    const int k = ft8::data_symbol(j);
    bool used[8] = {};
    for (int i = 1; i <= 56; ++i) used[ft8_mod1.idtone56(i, j)] = true;
    int free = 0;
    while (free < 8 && used[free]) ++free;
    if (free < 8) s8(free, k) = 10.0f;
  }
  EXPECT_FALSE(run(s8).lft8s);
}

TEST_F(Partner, StrongSyncOverWeakDataIsWithdrawn) {
  const ft8_tones t = tones_of("W9XYZ UF0XYZ -05");
  // Data tones right but barely above the rest; Costas tones very strong.
  ft8_spectra s8;
  s8.fill(1.0f);
  for (int k = 1; k <= 79; ++k) s8(t(k), k) = 1.6f;
  for (int k : {1, 2, 3, 4, 5, 6, 7, 37, 38, 39, 40, 41, 42, 43, 73, 74, 75, 76, 77, 78, 79})
    s8(t(k), k) = 20.0f;
  const outcome o = run(s8);
  EXPECT_FALSE(o.lft8s);
  EXPECT_EQ(o.msg37, "");
  for (int k = 1; k <= 79; ++k) EXPECT_EQ(o.itone(k), t(k));  // the withdrawn message's tones
}

// Flat spectra, silent ones and spectra of a period holding NaN or
// infinity: every decoder finds nothing (no division by zero may turn
// into an acceptance).
TEST_F(Partner, DegenerateSpectraFindNothing) {
  tonesd(fstr<37>("K1ABC G4XYZ -07"), false);
  for (float v : {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    for (int nlasttx : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "value " << v << ", nlasttx " << nlasttx);
      stage(nlasttx, "");
      ft8_spectra s8;
      s8.fill(v);
      for (int depth = 1; depth <= 3; ++depth) EXPECT_FALSE(run(s8, 0.0f, depth).lft8s);
      ft8_tones itone;
      fstr<37> msg;
      bool lsd = false;
      ft8sd1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
      ft8sd(s8, 2.0f, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd, false);
      ft8mf1(s8, itone, fstr<37>("K1ABC G4XYZ -07"), msg, lsd);
      ft8mfcq(s8, itone, fstr<37>("CQ G4XYZ IO91"), msg, lsd);
      ft8sd1(s8, itone, fstr<37>("CQ G4XYZ IO91"), msg, lsd, true);
      EXPECT_FALSE(lsd);
    }
}

TEST_F(Partner, NoisySpectraRoundTripAndNoise) {
  const struct { int nlasttx; const char* last; const char* sent; } cases[] = {
      {1, "", "W9XYZ UF0XYZ -05"},
      {2, "W9XYZ UF0XYZ -07", "W9XYZ UF0XYZ RR73"},
      {4, "W9XYZ UF0XYZ R-07", "W9XYZ UF0XYZ 73"},
  };
  const ft8_tones other = tones_of("K1ABC W9XYZ RR73");
  for (const auto& c : cases) {
    stage(c.nlasttx, c.last);
    int found = 0, wrong = 0, on_noise = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
      const outcome o = run(ft8test::noisy_spectra(tones_of(c.sent), 1.5f, seed));
      found += o.lft8s && o.msg37 == c.sent;
      wrong += o.lft8s && !(o.msg37 == c.sent);
      for (int depth = 1; depth <= 3; ++depth)
        on_noise += run(ft8test::noisy_spectra(other, 0.0f, 1000 + seed), 2.0f, depth).lft8s;
      on_noise += run(ft8test::noisy_spectra(other, 2.0f, 2000 + seed)).lft8s;  // another message
    }
    std::printf("%s: seeds 1..100 found %d, wrong %d; noise seeds 1001..1100, 2001..2100: %d\n", c.sent,
                found, wrong, on_noise);
    EXPECT_GT(found, 50) << c.sent;
    EXPECT_EQ(wrong, 0) << c.sent;
    EXPECT_EQ(on_noise, 0) << c.sent;
  }
}

}  // namespace
}  // namespace zv
