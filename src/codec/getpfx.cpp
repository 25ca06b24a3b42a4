// Prefixes and suffixes of compound calls in the 72-bit message: the
// character code of call fields, splitting an affix off a word
// (getpfx1) and putting it back (getpfx2).
#include <algorithm>

#include "codec/packjt.h"

namespace zv {

int nchar(char c) {
  const int n = static_cast<unsigned char>(c);
  if (n >= '0' && n <= '9') return n - '0';
  if (n >= 'A' && n <= 'Z') return n - 'A' + 10;
  if (n >= 'a' && n <= 'z') return n - 'a' + 10;
  if (n >= 32) return 36;
  return -1;  // control character: no call field can carry it
}

namespace {

// Base-37 code of the first `width` characters of s, blank-padded;
// -1 when one of them is a control character.
int affix_code(std::string_view s, int width) {
  int code = 0;
  for (int i = 0; i < width; ++i) {
    const int v = i < static_cast<int>(s.size()) ? nchar(s[static_cast<std::size_t>(i)]) : 36;
    if (v < 0) return -1;
    code = 37 * code + v;
  }
  return code;
}

int first_blank(std::string_view s) { return text_index(s, " "); }

}  // namespace

bool getpfx1(fstr<12>& callsign, int& k, int& nv2) {
  const fstr<12> callsign0 = callsign;
  nv2 = 1;
  k = 0;

  int L = first_blank(callsign.view()) - 1;
  if (L < 0) L = 12;  // no blank
  const int s = L >= 1 ? text_index(callsign.sub(1, L), "/") : 0;

  if (s >= 1 && s <= L - 4) {
    // At least four characters after the slash: a prefix.
    const fstr<8> c(callsign0.sub(1, s - 1));
    callsign = callsign0.sub(s + 1, L);
    for (int i = 1; i <= static_cast<int>(packjt::pfx.size()); ++i) {
      if (text_eq(c.view(), packjt::pfx_entry(i))) {
        k = i;
        nv2 = 2;
        return true;
      }
    }
    if (c.view() == packjt::addpfx) {
      k = 449;
      nv2 = 2;
      return true;
    }
  } else if (s >= 1 && s == L - 1) {
    // Exactly one character after the slash: a suffix.
    const char c = callsign0(L);
    callsign = callsign0.sub(1, s - 1);
    const auto i = packjt::sfx.find(c);
    if (i != std::string_view::npos) {
      k = 400 + static_cast<int>(i) + 1;
      nv2 = 3;
      return true;
    }
  }

  if (s < 1 || k != 0) return true;

  // Any other affix: up to four characters before the slash, or up to
  // three after it.
  const std::string_view left = trim(callsign0.sub(1, s - 1));
  const std::string_view right = trim(s < 12 ? callsign0.sub(s + 1, 12) : std::string_view{});
  bool pre = !left.empty() && left.size() <= 4;
  bool suf = !right.empty() && right.size() <= 3;
  if (!pre && !suf) {
    k = -1;
    return true;
  }
  if (pre && suf) {
    const bool short_left = left.size() < 3, short_right = right.size() < 3;
    if (short_left) suf = false;
    if (short_right) pre = false;
    if (!pre && !suf) return true;
    if (pre && suf) {
      const char before = callsign0(s - 1);
      if (before >= '0' && before <= '9')
        suf = false;
      else
        pre = false;
    }
  }

  // The affix is coded; the word keeps the other side of the slash.
  const int code = pre ? affix_code(left, 4) : affix_code(right, 3);
  if (code < 0) {
    k = -1;
    return false;
  }
  k = code;
  nv2 = pre ? 4 : 5;
  if (pre)
    callsign = s < 12 ? callsign0.sub(s + 1, 12) : std::string_view{};
  else
    callsign = callsign0.sub(1, s - 1);
  return true;
}

void getpfx2(int k0, fstr<12>& callsign) {
  int k = k0;
  if (k > 450) k -= 450;
  if (k >= 1 && k <= 339) {
    callsign = cat({packjt::pfx_entry(k), "/", callsign.view()});
  } else if (k >= 401 && k <= 412) {
    const int nb = first_blank(callsign.view());
    const std::string_view base = nb >= 1 ? callsign.sub(1, nb - 1) : std::string_view{};
    callsign = cat({base, "/", packjt::sfx.substr(static_cast<std::size_t>(k - 401), 1)});
  } else if (k == 449) {
    int n = text_index(packjt::addpfx, " ") - 1;
    if (n < 1) n = 8;
    callsign = cat({packjt::addpfx.substr(0, static_cast<std::size_t>(n)), "/", callsign.view()});
  }
}

bool packpfx(const fstr<12>& call1, int& ncall, int& ng, int& nadd) {
  const int i = text_index(call1.sub(1, 9), "/");
  if (i == 0) {
    ncall = 0;
    ng = 0;
    nadd = 0;
    return false;
  }
  bool text = false;
  if (call1(i + 2) == ' ' || call1(i + 3) == ' ') {
    // A suffix of one character, or of two taken as digits ("/10".."/99").
    fstr<6> base(call1.sub(1, i - 1));
    packcall(base, ncall, text);
    const char a = call1(i + 1);
    if (call1(i + 2) == ' ') {
      int d = 38;
      if (a >= '0' && a <= '9') d = a - '0';
      else if (a >= 'A' && a <= 'Z') d = a - 'A' + 10;
      ng = 27232 + d;
    } else {
      ng = 60026 + 10 * (a - 48) + (call1(i + 2) - 48);
    }
    nadd = 1;
    return true;
  }
  // A prefix: its first three characters, right-aligned.
  fstr<3> p(call1.sub(1, std::min(i - 1, 3)));
  for (int shift = 0; shift < 2 && p(3) == ' '; ++shift) p = cat({" ", p.sub(1, 2)});
  fstr<6> base(call1.sub(i + 1, 12));
  packcall(base, ncall, text);
  const auto code = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 36;
  };
  ng = 37 * 37 * code(p(1)) + 37 * code(p(2)) + code(p(3));
  nadd = 0;
  if (ng >= 32768) {
    ng -= 32768;
    nadd = 1;
  }
  return true;
}

}  // namespace zv
