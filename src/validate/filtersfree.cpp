// Free-text filter and tone-contrast measure of the JT65 decoder, also
// used by the FT8/FT4 false-decode rules for their free texts.
#include <array>
#include <limits>
#include <string_view>

#include "validate/jt65_filters.h"
#include "state/jt65_mod2.h"

namespace zv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

// Words and fragments that real free texts are made of: a text holding
// one of them anywhere in its first 13 positions passes at once.
constexpr std::array<std::string_view, 30> kAcceptedWords = {
    "73",    "TU",    "GL",    "QSL",   "TNX",   "RR",    "QSO",   "CFM",   "LOTW",  "BND",
    "QSY",   "BAND",  "MAS",   "HNY",   "HPY",   " DT",   "XMS",   "EASTE", "PIRAT", "TEST",
    "/HYBR", "/HTML", "/PHOT", "/IMAG", "/JOIN", "/GIF",  "/JPG",  "/AVI",  "/MP4",  "/CMD"};

// The start of a web address of a call-book site: three letters, a dot, a
// letter.  Taken as a shape, so that no single site is singled out.
bool web_address_start(const fstr<22>& d, int p) {
  return p + 4 <= 22 && is_letter(d(p)) && is_letter(d(p + 1)) && is_letter(d(p + 2)) &&
         d(p + 3) == '.' && is_letter(d(p + 4));
}

// A signal report at p: blank, sign or R, digit 0..2 (only from position 5,
// so that a leading word is not taken for one).
bool report_at(const fstr<22>& d, int p) {
  const auto low_digit = [](char c) { return c >= '0' && c <= '2'; };
  if (p < 5 || p + 2 > 22 || d(p) != ' ') return false;
  if ((d(p + 1) == '-' || d(p + 1) == '+') && low_digit(d(p + 2))) return true;
  return p + 3 <= 22 && d(p + 1) == 'R' && (d(p + 2) == '-' || d(p + 2) == '+') && low_digit(d(p + 3));
}

}  // namespace

void datacor(const farray2<float, 1, 64, 1, 63>& s3, const farray<int, 1, 63>& correct,
             float& sigsum, float& corratio) {
  sigsum = 0.0f;
  float nsum = 0.0f;
  for (int j = 1; j <= 63; ++j) {
    const int t = correct(j);
    if (t < 0 || t > 63) continue;  // not a channel tone: nothing to measure
    const int r = t + 1;
    const int jn = j == 1 ? 2 : (j == 63 ? 62 : j + 1);
    const int jp = j == 1 ? 2 : (j == 63 ? 62 : j - 1);
    const int ru = t == 63 ? 63 : r + 1;
    const int rl = (t == 0 || t == 1) ? r + 1 : r - 1;
    sigsum += s3(r, j);
    nsum += s3(r, jn) + s3(r, jp) + s3(ru, j) + s3(rl, j);
  }
  // No power beside the decoded tones leaves no contrast to judge: not a
  // number, which no threshold on it rejects.
  corratio = nsum != 0.0f ? 4.0f * sigsum / nsum : std::numeric_limits<float>::quiet_NaN();
}

void datacor(float& sigsum, float& corratio) { datacor(jt65_mod2.s3, jt65_mod2.correct, sigsum, corratio); }

void filtersfree(const fstr<22>& d, bool& lbad, free_text_signal signal) {
  // 1. A closing "73" at the end of the field.
  if (d.sub(11, 12) == "73" || d.sub(12, 13) == "73") return;
  // 2. A text never starts with a slash.
  if (d(1) == '/') {
    lbad = true;
    return;
  }
  // 3. Words of real texts pass at once; count punctuation otherwise.
  int ndot = 0, nsign = 0, nslash = 0;
  for (int p = 1; p <= 13; ++p) {
    const std::string_view tail = d.from(p);
    for (std::string_view w : kAcceptedWords)
      if (tail.substr(0, w.size()) == w) return;
    if (web_address_start(d, p) || report_at(d, p)) return;
    const char c = d(p);
    if (c == '.') ++ndot;
    if (c == '+' || c == '-' || c == '?') ++nsign;
    if (c == '/' || c == '?') ++nslash;
  }
  // 4. More than one of a kind of punctuation.
  if (ndot > 1 || nsign > 1 || nslash > 1) {
    lbad = true;
    return;
  }
  // 5. Shapes of the first and last characters.
  const auto alnum = [](char c) { return is_letter(c) || is_digit(c); };
  const auto in = [](char c, std::string_view set) { return set.find(c) != std::string_view::npos; };
  const char c1 = d(1), c2 = d(2), c12 = d(12), c13 = d(13);
  const bool end_digits_odd = is_digit(c12) && is_digit(c13) && d.sub(12, 13) != "55" &&
                              d.sub(12, 13) != "73" && d.sub(12, 13) != "88";
  if (d.sub(1, 2) == "-0" || (c1 != ' ' && c2 == ' ') || (alnum(c13) && c12 == ' ') || in(c1, "+.?") ||
      in(c13, "+-./") || in(c2, "+-") || in(c12, "+-.") || end_digits_odd || (c1 == '0' && c2 != '.')) {
    lbad = true;
    return;
  }
  // 6. Character neighbourhoods that free texts do not show.
  for (int p = 1; p <= 12; ++p) {
    const char c = d(p), n = d(p + 1), a = d(p + 2);
    const bool bad =
        (p <= 11 && c == '?' && n != ' ') ||
        (p <= 11 && c != ' ' && c != '?' && n == '+' && !(a >= '1' && a <= '8')) ||
        (is_letter(c) && n == '.' && is_letter(a)) || (n == '/' && a == ' ') || (n == ' ' && a == '/') ||
        (is_digit(c) && n == '/' && is_digit(a)) || (c == ' ' && is_letter(n) && !in(n, "FGI") && a == '/') ||
        (c == ' ' && is_letter(n) && in(a, "+-."));
    if (bad) {
      lbad = true;
      return;
    }
  }
  // 7. A leading digit only in "nEL" (antenna elements).
  if (c1 >= '1' && c1 <= '9' && d.sub(2, 3) != "EL") {
    lbad = true;
    return;
  }
  // 8. The decoded tones must stand out from their neighbours.
  if (signal == free_text_signal::jt65_candidate) {
    float sigsum = 0.0f, corratio = 0.0f;
    datacor(sigsum, corratio);
    if (corratio < 1.55f) {
      lbad = true;
      return;
    }
  }
  // 9. A text of one long word is no free text.
  if (d.sub(1, 13).find(' ') == std::string_view::npos) lbad = true;
}

}  // namespace zv
