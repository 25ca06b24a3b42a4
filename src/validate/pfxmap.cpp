// Prefix-to-grid plausibility map: compiles the transcribed texts of
// pfxmap_table.cpp into per-square bit sets once, and judges call and
// grid pairs with them (chkgrid).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "state/ft8_mod1.h"
#include "state/ft8_section_contact.h"
#include "validate/false_log.h"
#include "validate/pfxmap_table.h"
#include "validate/validate.h"

namespace zv {

// is_exempt reads this setting at each verdict and it is no part of the compiled map, so a changed
// value takes effect on the next chkgrid call without a rebuild.
pfxmap_settings_t pfxmap_settings{fstr<5>(ZV_PFXMAP_EXEMPT_STATION)};

namespace pfxmap {
namespace {

using charset = std::bitset<256>;

// A fault in the table texts ends the program with status 1, so no verdict is ever given from a
// half-built map. Since it does not return, the parsers need no error path after calling it. The
// texts are printed with a length because a string_view need not end in a zero byte.
[[noreturn]] void bad_table(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "Error in the grid map table: %.*s: %.*s\n", static_cast<int>(what.size()),
               what.data(), static_cast<int>(text.size()), text.data());
  std::exit(1);
}

// Removes blanks only, and returns a view into the caller's text, so that text must outlive the
// result.
std::string_view strip(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Blank text gives no items, while two separators in a row give an empty item, which the parsers
// then reject. Stripping comes first, so a closing "; " would lose its blank and leave the ";"
// inside the last item: lists must not end in a separator.
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  s = strip(s);
  if (s.empty()) return out;
  for (;;) {
    const auto p = s.find(sep);
    out.push_back(strip(s.substr(0, p)));
    if (p == std::string_view::npos) break;
    s.remove_prefix(p + sep.size());
  }
  return out;
}

// One character class at s[pos]: a character or a bracket of characters
// and ranges, "[^...]" for the complement.
charset parse_class(std::string_view s, std::size_t& pos) {
  // pos is left just behind the class, so callers read a pattern by calling again until the text
  // is used up. "[A-CX]" sets A, B, C and X and moves pos on by six.
  charset c;
  if (pos >= s.size()) bad_table("class expected", s);
  if (s[pos] != '[') {
    c.set(static_cast<unsigned char>(s[pos++]));
    return c;
  }
  ++pos;
  bool negate = false;
  if (pos < s.size() && s[pos] == '^') {
    negate = true;
    ++pos;
  }
  while (pos < s.size() && s[pos] != ']') {
    const unsigned char a = static_cast<unsigned char>(s[pos]);
    // A '-' is a range sign only with a character other than ']' behind it: "[A-]" means A or '-'.
    if (pos + 2 < s.size() && s[pos + 1] == '-' && s[pos + 2] != ']') {
      const unsigned char b = static_cast<unsigned char>(s[pos + 2]);
      if (b < a) bad_table("reversed range", s);
      // The counter is wider than a character so that a range ending at 255 still terminates.
      for (unsigned v = a; v <= b; ++v) c.set(v);
      pos += 3;
    } else {
      c.set(a);
      ++pos;
    }
  }
  if (pos >= s.size()) bad_table("unclosed bracket", s);
  ++pos;
  return negate ? ~c : c;
}

// Notes are taken off from the end of the text inwards, and what is left is read class by class.
// Each cut also drops whatever follows the note, so "(other than ...)" has to stand before the
// five-character note, and "followed by a blank" before both.
call_key parse_key(std::string_view text) {
  call_key k;
  text = strip(text);
  constexpr std::string_view kFive = "(calls of five characters at most)";
  constexpr std::string_view kOther = "(other than ";
  constexpr std::string_view kBlank = " followed by a blank";
  if (auto p = text.find(kFive); p != std::string_view::npos) {
    k.max_len = 5;
    text = strip(text.substr(0, p));
  }
  if (auto p = text.find(kOther); p != std::string_view::npos) {
    const auto e = text.rfind(')');
    if (e == std::string_view::npos || e < p) bad_table("unclosed note", text);
    // The excluded key goes through the same parser, so it may use brackets and its own blank
    // note, but the brackets hold one key, not a list.
    k.exclusions.push_back(parse_key(text.substr(p + kOther.size(), e - p - kOther.size())));
    text = strip(text.substr(0, p));
  }
  bool then_blank = false;
  if (text.size() > kBlank.size() && text.substr(text.size() - kBlank.size()) == kBlank) {
    then_blank = true;
    text = strip(text.substr(0, text.size() - kBlank.size()));
  }
  std::size_t pos = 0;
  while (pos < text.size()) k.classes.push_back(parse_class(text, pos));
  // The blank becomes one more position: "AB followed by a blank" compiles to the three classes A,
  // B and blank.
  if (then_blank) k.classes.push_back(charset().set(' '));
  // build_map reads classes[0] of each row key without a test and relies on this check.
  if (k.classes.empty()) bad_table("empty key", text);
  return k;
}

// Squares of the fields matched by two letter classes.
void add_fields(const charset& c1, const charset& c2, const square_set* remote, square_set& out) {
  // Only A to R are looked up, so a complement such as "[^A]" cannot reach past the last field.
  // Field JO starts at (9 * 18 + 14) * 100 = 17600.
  for (int f1 = 0; f1 < 18; ++f1) {
    if (!c1[static_cast<unsigned char>('A' + f1)]) continue;
    for (int f2 = 0; f2 < 18; ++f2) {
      if (!c2[static_cast<unsigned char>('A' + f2)]) continue;
      for (int d = 0; d < 100; ++d) {
        const int sq = (f1 * 18 + f2) * 100 + d;
        if (remote == nullptr || !(*remote)[sq]) out.set(sq);
      }
    }
  }
}

// The parts stay separate because build_map treats them differently: home squares are taken out of
// rest, but not out of listed.
struct area_parts {
  square_set listed;    // field patterns and square lists before "rest of"
  square_set rest;      // field patterns after "rest of"
  square_set both;      // "(both: ...)" squares
};

// Parses an area text.  Field patterns leave out the remote squares when
// `remote` is given; explicit squares are taken as listed.
area_parts parse_area(std::string_view text, const square_set* remote) {
  area_parts a;
  if (auto p = text.find("(both:"); p != std::string_view::npos) {
    const auto e = text.rfind(')');
    if (e == std::string_view::npos || e < p) bad_table("unclosed note", text);
    // The squares in the brackets are parsed as an area of their own, and the note is then cut off
    // so that the item loop does not meet it.
    a.both = parse_area(text.substr(p + 6, e - p - 6), remote).listed;
    text = text.substr(0, p);
  }
  bool rest = false;
  for (std::string_view item : split(text, "; ")) {
    constexpr std::string_view kRest = "rest of ";
    if (item.substr(0, kRest.size()) == kRest) {
      // This stays set for the following items too, so "rest of" covers everything up to the end
      // of the text.
      rest = true;
      item = strip(item.substr(kRest.size()));
    }
    std::size_t pos = 0;
    const charset f1 = parse_class(item, pos);
    const charset f2 = parse_class(item, pos);
    square_set& out = rest ? a.rest : a.listed;
    if (pos == item.size()) {
      add_fields(f1, f2, remote, out);
      continue;
    }
    // Explicit squares need a single field, one blank and a place before "rest of"; a bracket
    // matching several fields is allowed only for whole-field patterns.
    if (rest || item[pos] != ' ' || f1.count() != 1 || f2.count() != 1) bad_table("bad area item", item);
    square_set field;
    // The remote set is left out on purpose here: if the field's 00 square were remote, it would
    // be missing and the search for the base number below would fail.
    add_fields(f1, f2, nullptr, field);
    int base = -1;
    for (int sq = 0; sq < kNsquares; sq += 100)
      if (field[sq]) base = sq;
    // "JO [0-2]1,35" has base 17600 and sets 17601, 17611, 17621 and 17635, that is JO01, JO11,
    // JO21 and JO35.
    for (std::string_view pat : split(item.substr(pos + 1), ",")) {
      std::size_t q = 0;
      const charset d3 = parse_class(pat, q);
      const charset d4 = parse_class(pat, q);
      if (q != pat.size()) bad_table("bad square pattern", pat);
      for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
          if (d3[static_cast<unsigned char>('0' + i)] && d4[static_cast<unsigned char>('0' + j)])
            out.set(base + i * 10 + j);
    }
  }
  return a;
}

// One field's squares as a set (f1, f2 letters).
square_set field_squares(char f1, char f2) {
  square_set s;
  add_fields(charset().set(static_cast<unsigned char>(f1)), charset().set(static_cast<unsigned char>(f2)),
             nullptr, s);
  return s;
}

// The table rows run from second letter R down to A, and the columns from first letter A to R.
// Fields marked X are remote as a whole; those marked p are settled square by square from the two
// lists.
square_set build_remote() {
  square_set remote;
  square_set partly_fields;
  for (int r = 0; r < 18; ++r) {
    const std::string_view row = kRemoteFields[r];
    if (row.size() != 18) bad_table("remote field row", row);
    const char f2 = static_cast<char>('R' - r);
    for (int c = 0; c < 18; ++c) {
      const char f1 = static_cast<char>('A' + c);
      if (row[static_cast<std::size_t>(c)] == 'X') remote |= field_squares(f1, f2);
      else if (row[static_cast<std::size_t>(c)] == 'p') partly_fields |= field_squares(f1, f2);
      else if (row[static_cast<std::size_t>(c)] != '.') bad_table("remote field mark", row);
    }
  }
  // Every partly remote field is listed exactly once, in one of the lists.
  square_set seen;
  for (std::string_view item : split(kPartlyRemote, "; ")) {
    const square_set f = field_squares(item[0], item[1]);
    // The field must carry the mark p and must not have been listed before, so table and lists
    // cannot contradict each other.
    if ((f & partly_fields) != f || (f & seen).any()) bad_table("partly remote field", item);
    seen |= f;
    remote |= parse_area(item, nullptr).listed;
  }
  for (std::string_view item : split(kPartlyNotRemote, "; ")) {
    const square_set f = field_squares(item[0], item[1]);
    if ((f & partly_fields) != f || (f & seen).any()) bad_table("partly remote field", item);
    seen |= f;
    // This list names the exceptions: the whole field becomes remote except for the listed
    // squares.
    remote |= f & ~parse_area(item, nullptr).listed;
  }
  if (seen != partly_fields) bad_table("partly remote fields", "a field marked p is not listed");
  return remote;
}

compiled_map build_map() {
  compiled_map m;
  // The remote set must be complete before any row is parsed, because parse_area takes it out of
  // the field patterns.
  m.remote = build_remote();
  for (std::string_view k : split(kWrongPrefixKeys, "; ")) m.wrong_prefix.push_back(parse_key(k));
  m.rows.resize(kNareaRows);
  m.neighbourhood_home_overlap.resize(kNareaRows);
  for (int r = 0; r < kNareaRows; ++r) {
    const area_row& t = kAreaRows[r];
    compiled_row& row = m.rows[static_cast<std::size_t>(r)];
    for (std::string_view k : split(t.keys, "; ")) row.keys.push_back(parse_key(k));
    const area_parts home = parse_area(t.home, &m.remote);
    const area_parts nb = parse_area(t.neighbourhood, &m.remote);
    // "rest of" has a meaning only in a neighbourhood, and "(both: ...)" only in a home area.
    if (home.rest.any() || nb.both.any()) bad_table("misplaced note", t.keys);
    row.home = home.listed | home.both;
    // "rest of" never brings back a home square; the "both" squares are
    // the only ones in home area and neighbourhood at once.
    row.neighbourhood = nb.listed | (nb.rest & ~row.home) | home.both;
    m.neighbourhood_home_overlap[static_cast<std::size_t>(r)] =
        static_cast<int>((nb.listed & home.listed & ~home.both).count());
    for (const call_key& k : row.keys)
      for (unsigned c = 0; c < 256; ++c)
        if (k.classes[0][c]) {
          auto& list = m.rows_by_first[c];
          // Rows are handled in rising order, so comparing with the last entry is enough to keep
          // duplicates out, and each list stays sorted for find_row.
          if (list.empty() || list.back() != r) list.push_back(r);
        }
  }
  return m;
}

bool begins_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// A key describes the start of a call, and characters after its last class are free. Positions
// past the end of the call count as blanks, so the key A, B, blank accepts "AB" but not "ABC". An
// exclusion that matches overrules the key.
bool call_key::matches(std::string_view call12) const {
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const char ch = i < call12.size() ? call12[i] : ' ';
    if (!classes[i][static_cast<unsigned char>(ch)]) return false;
  }
  if (max_len > 0 && len_trim(call12) > max_len) return false;
  for (const call_key& ex : exclusions)
    if (ex.matches(call12)) return false;
  return true;
}

// JO22 gives 17622. Small letters are not accepted. RR73 is a well-formed locator and gives 32373,
// which is why chkgrid has to treat that text separately.
int square_index(std::string_view g) {
  if (g.size() < 4) return -1;
  if (g[0] < 'A' || g[0] > 'R' || g[1] < 'A' || g[1] > 'R') return -1;
  if (g[2] < '0' || g[2] > '9' || g[3] < '0' || g[3] > '9') return -1;
  return ((g[0] - 'A') * 18 + (g[1] - 'A')) * 100 + (g[2] - '0') * 10 + (g[3] - '0');
}

const compiled_map& map() {
  static std::once_flag once;
  static const compiled_map* built = nullptr;
  // Threads arriving during the build wait for it to finish. The map is never deleted, so
  // references to it stay valid until the process ends.
  std::call_once(once, [] { built = new compiled_map(build_map()); });
  return *built;
}

// The lowest matching row wins, so where keys of several rows overlap, the order of kAreaRows
// decides.
int find_row(const compiled_map& m, std::string_view call12) {
  const unsigned char c = call12.empty() ? ' ' : static_cast<unsigned char>(call12[0]);
  for (int r : m.rows_by_first[c])
    for (const call_key& k : m.rows[static_cast<std::size_t>(r)].keys)
      if (k.matches(call12)) return r;
  return -1;
}

}  // namespace pfxmap

namespace {

bool is_exempt(std::string_view call) {
  for (const char* e : pfxmap::kExemptCalls)
    if (pfxmap::begins_with(call, e)) return true;
  const fstr<5> station = pfxmap_settings.exempt_station;
  // The blank test is needed because every call begins with an empty prefix, so without it an
  // unset station would exempt all calls.
  return !station.is_blank() && pfxmap::begins_with(call, station.trimmed());
}

void log_chkgrid(const fstr<12>& callsign, const fstr<12>& grid, bool lchkcall, bool lgvalid,
                 bool lwrongcall) {
  std::string r = false_record_stamp();
  r += lchkcall ? " call to search: " : " chkgrid ";
  r += callsign.view();
  r += grid.sub(1, 5);
  r += " lgvalid ";
  r += false_record_flag(lgvalid);
  r += " lchkcall ";
  r += false_record_flag(lchkcall);
  r += " lwrongcall ";
  r += false_record_flag(lwrongcall);
  append_false_record(r);
}

}  // namespace

// lgvalid means the grid supports the call, lchkcall that the call must still be looked up, and
// lwrongcall that its prefix is rejected. All three stay false when no row fits or the square lies
// outside both areas of the row.
void chkgrid(const fstr<12>& callsign, const fstr<12>& grid, bool& lchkcall, bool& lgvalid,
             bool& lwrongcall, int nlog) {
  lchkcall = false;
  lgvalid = false;
  lwrongcall = false;
  const pfxmap::compiled_map& m = pfxmap::map();
  const std::string_view call = callsign.view();
  const int sq = pfxmap::square_index(grid.sub(1, 4));
  // A grid field starting with a digit is no locator, so sq is -1 and the call has to be looked
  // up.
  const bool leading_digit = grid(1) >= '0' && grid(1) <= '9';

  if ((sq >= 0 && m.remote[static_cast<std::size_t>(sq)]) || leading_digit) {
    // Hardly anyone operates from a remote square: the grid cannot vouch
    // for the call, only the call-sign list can.
    lchkcall = true;
  } else {
    if (is_exempt(call)) {
      lgvalid = true;
      return;
    }
    // This return comes before the special cases below, so they cannot rescue a call with a
    // rejected prefix.
    for (const pfxmap::call_key& k : m.wrong_prefix) {
      if (k.matches(call)) {
        lwrongcall = true;
        if (nlog == 1) log_chkgrid(callsign, grid, lchkcall, lgvalid, lwrongcall);
        return;
      }
    }
    const int r = pfxmap::find_row(m, call);
    if (r >= 0 && sq >= 0) {
      const pfxmap::compiled_row& row = m.rows[static_cast<std::size_t>(r)];
      const bool home = row.home[static_cast<std::size_t>(sq)];
      const bool near = row.neighbourhood[static_cast<std::size_t>(sq)];
      if (home && !near) {
        lgvalid = true;
        return;
      }
      // A square in both areas sets both flags: the grid fits, yet the call is still to be looked
      // up. A neighbourhood square alone sets only lchkcall.
      if (home) lgvalid = true;
      if (near) lchkcall = true;
    }
  }

  // These texts and calls are accepted whatever the map said, which also withdraws a lookup asked
  // for above. The blank within each prefix makes the word match only as a whole: "LOC " does not
  // match a call starting with "LOCA".
  const bool special = grid.sub(1, 4) == "RR73" ||
                       (grid.sub(3, 4) == "73" &&
                        (pfxmap::begins_with(call, "QSO ") || pfxmap::begins_with(call, "IOTA ") ||
                         pfxmap::begins_with(call, "POTA "))) ||
                       pfxmap::begins_with(call, "LOC ") || callsign == ft8::section_mmbasecall();
  if (special) {
    lgvalid = true;
    lchkcall = false;
    return;
  }
  // Reached by undecided pairs and by those still needing a lookup; accepted pairs that returned
  // earlier leave no record.
  if (nlog == 1) log_chkgrid(callsign, grid, lchkcall, lgvalid, lwrongcall);
}

}  // namespace zv
