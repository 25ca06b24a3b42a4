// The 28-bit call fields of the 72-bit message: standard calls of up to
// six characters and the special words above NBASE.
#include "codec/packjt.h"

namespace zv {

namespace {

constexpr std::string_view alphabet37 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ";

// Values of the first call field above the standard calls.
constexpr int kCq = NBASE + 1;
constexpr int kQrz = NBASE + 2;
constexpr int kCqNnn = NBASE + 3;
constexpr int kDe = 267796945;
constexpr int kCqPfx = 262178563, kQrzPfx = 264002072, kDePfx = 265825581;
constexpr int kCqSfx = 267649090, kQrzSfx = 267698375, kDeSfx = 267747660;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

char ch37(int v) { return alphabet37[static_cast<std::size_t>(v)]; }

// Six characters at w[0..5], rewritten in place.
bool packcall6(char* w, int& ncall, bool& text) {
  text = false;
  const std::string_view s(w, 6);

  // Calls that do not fit the standard layout travel in a shortened form.
  if (s.substr(0, 4) == "3DA0") {
    const char c5 = w[4], c6 = w[5];
    w[2] = '0';
    w[3] = c5;
    w[4] = c6;
    w[5] = ' ';
  }
  if (s.substr(0, 2) == "3X" && is_upper(w[2])) {
    w[0] = 'Q';
    w[1] = w[2];
    w[2] = w[3];
    w[3] = w[4];
    w[4] = w[5];
    w[5] = ' ';
  }

  if (s.substr(0, 3) == "CQ ") {
    ncall = kCq;
    if (is_digit(w[3]) && is_digit(w[4]) && is_digit(w[5]))
      ncall = kCqNnn + 100 * (w[3] - '0') + 10 * (w[4] - '0') + (w[5] - '0');
    return true;
  }
  if (s.substr(0, 4) == "QRZ ") {
    ncall = kQrz;
    return true;
  }
  if (s.substr(0, 3) == "DE ") {
    ncall = kDe;
    return true;
  }

  // Place the call so that its digit is the third character.
  char t[6];
  if (is_digit(w[2])) {
    for (int i = 0; i < 6; ++i) t[i] = w[i];
  } else if (is_digit(w[1])) {
    if (w[5] != ' ') {
      text = true;
      return false;
    }
    t[0] = ' ';
    for (int i = 1; i < 6; ++i) t[i] = w[i - 1];
  } else {
    text = true;
    return false;
  }
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  const bool ok = (is_upper(t[0]) || is_digit(t[0]) || t[0] == ' ') &&
                  (is_upper(t[1]) || is_digit(t[1])) && is_digit(t[2]) &&
                  (is_upper(t[3]) || t[3] == ' ') && (is_upper(t[4]) || t[4] == ' ') &&
                  (is_upper(t[5]) || t[5] == ' ');
  if (!ok) {
    text = true;
    return false;
  }
  int n = nchar(t[0]);
  n = 36 * n + nchar(t[1]);
  n = 10 * n + nchar(t[2]);
  n = 27 * n + nchar(t[3]) - 10;
  n = 27 * n + nchar(t[4]) - 10;
  n = 27 * n + nchar(t[5]) - 10;
  ncall = n;
  return true;
}

}  // namespace

bool packcall(fstr<6>& callsign, int& ncall, bool& text) { return packcall6(callsign.data(), ncall, text); }
bool packcall(fstr<12>& callsign, int& ncall, bool& text) { return packcall6(callsign.data(), ncall, text); }

void unpackcall(int ncall, fstr<12>& word, int& iv2, fstr<4>& psfx) {
  word = "......";
  psfx.blank();
  iv2 = 0;
  int n = ncall;

  if (n >= 0 && n < NBASE) {
    word(6) = ch37(n % 27 + 10);
    n /= 27;
    word(5) = ch37(n % 27 + 10);
    n /= 27;
    word(4) = ch37(n % 27 + 10);
    n /= 27;
    word(3) = ch37(n % 10);
    n /= 10;
    word(2) = ch37(n % 36);
    n /= 36;
    word(1) = ch37(n);
    if (word(1) == ' ') {
      // A call whose digit is second was placed with a leading blank.
      int i = 2;
      while (i <= 4 && word(i) == ' ') ++i;
      if (i <= 4) word = std::string(word.from(i));
    }
  } else if (n >= kCqPfx && n < kDe) {
    // CQ, QRZ or DE with a type-2 prefix (four characters) or suffix
    // (three), base 37.
    static constexpr int starts[6] = {kCqPfx, kQrzPfx, kDePfx, kCqSfx, kQrzSfx, kDeSfx};
    int r = 5;
    while (n < starts[r]) --r;
    iv2 = r + 1;
    int m = n - starts[r];
    const int last = iv2 <= 3 ? 4 : 3;
    for (int i = last; i >= 2; --i) {
      psfx(i) = ch37(m % 37);
      m /= 37;
    }
    psfx(1) = ch37(m);
  } else if (n == kDe) {
    iv2 = 7;
  }

  if (word.sub(1, 3) == "3D0") word = cat({"3DA0", word.from(4)});
  if (word(1) == 'Q' && is_upper(word(2))) word = cat({"3X", word.from(2)});
}

}  // namespace zv
