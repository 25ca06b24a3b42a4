/*
 * Rejects decoded texts whose shape, call prefixes or grid do not fit plausible traffic, using
 * fixed tables and a call-list lookup. filtersde and filtersstd split the text with word_bounds
 * and share the two grid tests, while filterscq works from fixed character positions. filtersstd
 * starts with rules on the text, turns to chkfalse when a rule finds the text doubtful, and
 * measures the signal through datacor last. Its verdict is whatever lbad holds at the moment of
 * return, so the order of its tests and assignments matters.
 */
#include "jt65/decode_filters.h"

#include <algorithm>
#include <array>

#include "validate/jt65_filters.h"
#include "validate/validate.h"

namespace zv::jt65 {
namespace {

// Grid fields where no amateur station is expected.
constexpr std::array<std::string_view, 111> kEgrid = {
    "AA", "AB", "AC", "AD", "AF", "AM", "AN", "AR", "BA", "BB", "BC", "BD", "BE", "BF", "BM",
    "BN", "CA", "CB", "CC", "CD", "CE", "CF", "CL", "CK", "CJ", "CR", "DA", "DB", "DC", "DD",
    "DE", "DF", "DH", "DI", "DJ", "DR", "EA", "EB", "EC", "ED", "EE", "EF", "EG", "EH", "ER",
    "FA", "FB", "GA", "GB", "GE", "GL", "GM", "GR", "HA", "HB", "HC", "HE", "HF", "HG", "HJ",
    "HL", "HN", "HO", "HR", "IA", "IB", "IC", "ID", "IE", "IG", "JA", "JB", "JC", "JE", "JR",
    "KA", "KB", "KC", "KD", "KR", "LA", "LB", "LC", "LD", "LF", "LQ", "MA", "MB", "MG", "MR",
    "NA", "NB", "NC", "ND", "NE", "NF", "NG", "PA", "PC", "PD", "PE", "QA", "QB", "QC", "RA",
    "RC", "RL", "RM", "RN", "RQ", "RR"};

// Call prefixes of a digit and a letter, and of a letter and a digit.
constexpr std::array<std::string_view, 69> kPfxd = {
    "2E", "2I", "2K", "2M", "2W", "3A", "3B", "3C", "3D", "3V", "3W", "3X", "3Y", "3Z",
    "4A", "4F", "4J", "4K", "4L", "4N", "4O", "4S", "4U", "4X", "4Z", "5A", "5C", "5H",
    "5P", "5Q", "5R", "5T", "5U", "5V", "5W", "5X", "6K", "7J", "7K", "7L", "7M", "7N",
    "7O", "7P", "7Q", "7S", "7X", "7Z", "8J", "8N", "8P", "8Q", "8R", "8S", "9A", "9G",
    "9H", "9J", "9K", "9L", "9M", "9N", "9Q", "9U", "9V", "9W", "9X", "9Y", "9Z"};
// filtersstd looks here when characters 2 and 3 of a call are both digits, as the first digit then
// belongs to the prefix: V51AB gives V5.
constexpr std::array<std::string_view, 54> kPfxl = {
    "A2", "A3", "A4", "A5", "A6", "A7", "A9", "C2", "C3", "C4", "C5", "C6", "C9", "D2",
    "D4", "D6", "E1", "E2", "E3", "E4", "E5", "E9", "H2", "H4", "J2", "J3", "J4", "J5",
    "J6", "J7", "J8", "P2", "P3", "P4", "S0", "S2", "S5", "S6", "S7", "S9", "T2", "T3",
    "T4", "T7", "T8", "T9", "V2", "V3", "V4", "V5", "V6", "V7", "Z2", "Z3"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view s) {
  return std::find(table.begin(), table.end(), s) != table.end();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Positions of the first blank (i1) and of the next blank counted from
// i1 + 1 (i2); 0 when there is none.
void word_bounds(const fstr<22>& t, int& i1, int& i2) {
  i1 = t.index(" ");
  // i2 is relative to i1, so the second word fills i1 + 1 .. i1 + i2 - 1 and the third starts at
  // i1 + i2 + 1. K1ABC W9XYZ EN37 gives i1 = 6 and i2 = 6: second call at 7..11, grid at 13..16.
  i2 = (i1 >= 1 && i1 < 22) ? text_index(t.from(i1 + 1), " ") : 0;
}

// Characters i..j, blank-padded beyond the text's end or when j < i.
std::string_view part(const fstr<22>& t, int i, int j) {
  i = std::max(i, 1);
  j = std::min(j, 22);
  return t.sub(i, j);
}

// The filters' "consult chkfalse": true when the text is judged false.
bool judged_false(const fstr<22>& decoded) {
  bool lfalse = false;
  chkfalse(decoded, fstr<12>(), lfalse);
  return lfalse;
}

}  // namespace

bool in_egrid(std::string_view field2) { return listed(kEgrid, field2); }

// Covers fields that are implausible in part, so none of them may also stand in kEgrid, which
// would override the exceptions. Tests with != condemn the field apart from the squares named;
// tests with == condemn just those named. PO85 is implausible, while PO80 and PO95 pass.
bool grid_implausible_by_exception(std::string_view g) {
  if (g.size() < 4) return false;
  const std::string_view f = g.substr(0, 2), f3 = g.substr(0, 3);
  if (f == "GK") return g != "GK03";
  if (f == "IF") return g != "IF32";
  if (f == "IH") return g != "IH74";
  if (f == "II") return g != "II22";
  if (f == "JD") return g != "JD15";
  if (f == "KE") return g != "KE83";
  if (f == "KF") return f3 == "KF7";
  if (f == "LE") return f3 != "LE5" && f3 != "LE6";
  if (f == "LJ") return g == "LJ08";
  if (f == "PB") return g != "PB14";
  if (f == "PI") return g == "PI83";
  if (f == "PO") return f3 == "PO8" && g != "PO80";
  if (f == "PP") return f3 == "PP8";
  if (f == "PQ") return f3 == "PQ8";
  if (f == "QL") return f3 != "QL0" && f3 != "QL1";
  if (f == "RB") return g != "RB25" && g != "RB32";
  if (f == "RK") return g != "RK39";
  return false;
}

void filterscq(const fstr<22>& decoded, bool& lbad) {
  const int l = decoded.len_trim();
  // CQ ABCD/K1ABC FN42 has 18 characters and passes here; the same prefix before a six-character
  // call makes 19 and goes on to the slash test.
  if (l <= 18) return;
  const std::string_view head3 = decoded.sub(1, 3);
  if ((head3 == "CQ " || head3 == "DE ") && decoded(8) == '/' && decoded.sub(4, 7) != "3DA0") {
    lbad = true;
    return;
  }
  // QRZ is one letter longer than CQ, which moves the slash from 8 to 9 and the exempt length from
  // 18 to 19.
  if (l != 19 && decoded.sub(1, 4) == "QRZ " && decoded(9) == '/' &&
      decoded.sub(5, 8) != "3DA0")
    lbad = true;
}

void filtersde(const fstr<22>& decoded, bool& lbad) {
  int i1 = 0, i2 = 0;
  word_bounds(decoded, i1, i2);
  // A call under three characters or a missing second blank (i2 = 0) fails the first test. The sum
  // may reach 18 because the grid then fills 19..22, the end of the text.
  if (i2 <= 3 || i1 + i2 > 18) {
    lbad = true;
    return;
  }
  const fstr<6> w = part(decoded, i1 + 1, i1 + i2 - 1);
  const fstr<4> g = part(decoded, i1 + i2 + 1, i1 + i2 + 4);
  if (w(1) == '0' || w(1) == 'Q' || (is_digit(w(1)) && is_digit(w(2)))) {
    lbad = true;
    return;
  }
  if (in_egrid(g.sub(1, 2)) || grid_implausible_by_exception(g.view())) lbad = true;
}

void chkfalse(const fstr<22>& decoded, const fstr<12>&, bool& lfalse) {
  // Set first, so the bare returns below leave the text judged false.
  lfalse = true;
  const int p73 = decoded.index(" 73 ");
  if (p73 >= 5) {
    lfalse = false;
    return;
  }
  int i1 = 0, i2 = 0;
  word_bounds(decoded, i1, i2);
  if (i1 <= 3 || i2 <= 3) return;
  const int k = decoded.index("/");
  fstr<12> c1, c2;
  if (k == 0) {
    if (decoded(i1 + 1) == '.' || decoded(1) == '.') return;
    c1 = decoded.sub(1, i1 - 1);
    c2 = decoded.sub(i1 + 1, i1 + i2 - 1);
  } else if (k >= i1 - 1) {
    // The slash ends the first word or begins the second, so it has no call on one side.
    if (k <= i1 + 1) return;
    // nb and na count the characters before and after the slash; a tie takes the part after it.
    // K1ABC PJ4/W9XYZ has i1 = 6, i2 = 10 and k = 10, so nb = 3, na = 5 and c2 becomes W9XYZ.
    const int nb = k - i1 - 1, na = i1 + i2 - 1 - k;
    c1 = decoded.sub(1, i1 - 1);
    c2 = nb <= na ? part(decoded, k + 1, i1 + i2 - 1) : part(decoded, i1 + 1, k - 1);
  } else {
    const int nb = k - 1, na = i1 - 1 - k;
    c1 = decoded.sub(i1 + 1, i1 + i2 - 1);
    c2 = nb <= na ? part(decoded, k + 1, i1 - 1) : part(decoded, 1, k - 1);
  }
  bool lfound = false;
  searchcalls(c1, c2, lfound);
  if (lfound) lfalse = false;
}

void filtersstd(const fstr<22>& decoded, const fstr<6>& mycall, bool& lbad, float syncpwr) {
  int i1 = 0, i2 = 0;
  word_bounds(decoded, i1, i2);
  lbad = true;
  // A bound of 3 or less means a call under three characters or a missing blank; 4 and 4 mean two
  // three-character calls.
  if (i1 <= 3 || i2 <= 3 || (i1 == 4 && i2 == 4)) return;
  const fstr<6> w1 = decoded.sub(1, i1 - 1);
  lbad = false;
  // Returns while lbad is false, so a text addressed to the operator skips the prefix, grid and
  // signal tests.
  if (w1 == mycall) return;
  lbad = true;
  const fstr<6> w2 = decoded.sub(i1 + 1, i1 + i2 - 1);
  // Two six-character calls give 7 + 7 = 14, the largest sum allowed.
  if (i1 + i2 > 14) return;
  const fstr<4> g = part(decoded, i1 + i2 + 1, i1 + i2 + 4);

  auto bad_call_start = [](const fstr<6>& w) {
    return (is_digit(w(1)) && is_digit(w(2))) || w(1) == 'Q' || w(1) == '0' ||
           (w(1) == '1' && w(2) != 'A' && w(2) != 'B');
  };
  if (bad_call_start(w1) || bad_call_start(w2)) return;

  auto digit_led = [](const fstr<6>& w) {
    return is_digit(w(1)) || (is_digit(w(2)) && is_digit(w(3)));
  };
  // Each "consult" ends the judgement when the text is false.
  const bool both_digit_led = digit_led(w1) && digit_led(w2);
  auto grid_test = [&]() {  // true: the judgement is over (implausible)
    // With an implausible grid, two digit-led calls are rejected without a lookup; any other pair
    // survives if chkfalse clears the text.
    if (both_digit_led) return true;
    return judged_false(decoded);
  };
  if (grid_implausible_by_exception(g.view()) && grid_test()) return;
  if (in_egrid(g.sub(1, 2)) && grid_test()) return;

  if (is_digit(w1(1))) {
    // A listed prefix accepts the text at once, so neither the other call's prefix nor the signal
    // is examined. An unlisted one needs chkfalse to clear the text before the tests go on.
    if (listed(kPfxd, w1.sub(1, 2))) return void(lbad = false);
    if (judged_false(decoded)) return;
  }
  if (is_digit(w2(1))) {
    if (listed(kPfxd, w2.sub(1, 2))) return void(lbad = false);
    if (judged_false(decoded)) return;
  }
  if (is_digit(w1(2)) && is_digit(w1(3))) {
    if (listed(kPfxl, w1.sub(1, 2))) return void(lbad = false);
    if (judged_false(decoded)) return;
  }
  if (is_digit(w2(2)) && is_digit(w2(3))) {
    if (listed(kPfxl, w2.sub(1, 2))) return void(lbad = false);
    if (judged_false(decoded)) return;
  }
  // A weak signal measure does not reject by itself; it makes the text depend on chkfalse. For
  // example, sigsum 12 with syncpwr 80 gives 0.15, below 0.18.
  if (syncpwr < 70.0f && judged_false(decoded)) return;
  float sigsum = 0, corratio = 0;
  datacor(sigsum, corratio);
  if (sigsum / syncpwr < 0.18f && judged_false(decoded)) return;
  if (corratio < 1.8f && judged_false(decoded)) return;
  lbad = false;
}

}  // namespace zv::jt65
