// Plausibility of a nonstandard call received in full.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace {

// Shape of a text: 'L' letter, 'D' digit, anything else '.'.
std::string shape(std::string_view s) {
  // One output character per input character, so K1ABC/P gives LDLLL.L and positions can be
  // compared directly.
  std::string r(s.size(), '.');
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (c77::is_letter(s[i])) r[i] = 'L';
    else if (c77::is_digit(s[i])) r[i] = 'D';
  }
  return r;
}

// True for a base of at most two characters, or one that starts with Q, 0, two digits, three
// letters, or a digit and three letters.
bool base_part_implausible(std::string_view base) {
  const std::string_view b = trim(base);
  if (b.size() <= 2) return true;
  if (b[0] == 'Q' || b[0] == '0') return true;
  const std::string sh = shape(b);
  if (sh.compare(0, 2, "DD") == 0) return true;
  if (sh.size() >= 4 && sh.compare(0, 4, "DLLL") == 0) return true;
  if (sh.compare(0, 3, "LLL") == 0) return true;
  return false;
}

}  // namespace

// The flag is only ever cleared here; a plausible call leaves it as it was, so the caller must set
// it to true beforehand.
void chknstdcall(const fstr<13>& nsc, bool& flag) {
  const int n = nsc.len_trim();
  if (n < 4) { flag = false; return; }
  const std::string_view c = nsc.sub(1, n);
  if (c.front() == '/' || c.back() == '/') { flag = false; return; }
  if (c.find("//") != std::string_view::npos) { flag = false; return; }
  if (c.find(' ') != std::string_view::npos) { flag = false; return; }

  std::string_view base = c;
  const auto s1 = c.find('/');
  if (s1 != std::string_view::npos) {
    const auto s2 = c.find('/', s1 + 1);
    if (s2 != std::string_view::npos) {
      if (n <= 6) { flag = false; return; }
      // With two slashes the middle part is the base, as ABC in K1/ABC/P.
      base = c.substr(s1 + 1, s2 - s1 - 1);
    } else {
      if (n == 4) { flag = false; return; }
      const std::string_view before = c.substr(0, s1), after = c.substr(s1 + 1);
      base = before.size() > after.size() ? before : after;
    }
  }
  if (base_part_implausible(base)) { flag = false; return; }
  // The standard shapes below have at most six characters, so a longer call cannot match one.
  if (n > 6) return;

  static constexpr std::string_view kStandardShapes[] = {
      "LLDL", "LDDL", "LDLL", "DLDL", "LLDLL", "LDDLL", "LDLLL", "DLDLL",
      "LLDLLL", "LDDLLL", "DLDLLL"};
  // A call of standard form is refused here: K1ABC has the shape LDLLL, which is in the list.
  const std::string sh = shape(c);
  for (auto s : kStandardShapes)
    if (sh == s) { flag = false; return; }
}

}  // namespace zv
