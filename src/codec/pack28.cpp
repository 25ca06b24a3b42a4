// The 28-bit call field: tokens, directed CQ, 22-bit hashes and standard
// calls.
//
//   0, 1, 2                 DE, QRZ, CQ
//   3 .. 1002               CQ_nnn
//   1003 .. 532443          CQ_ with one to four letters
//   532444 .. 2063591       not assigned
//   NTOKENS + hash22        hashed call
//   NTOKENS + MAX22 + code  standard call (six characters, mixed radix)
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace c77 {

namespace {
constexpr int kCqNumBase = 3;
constexpr int kCqLetBase = 1003;
constexpr int kCqLetLast = 532443;
constexpr int kStdLast = 262177559;  // the last standard code (28-bit field full)
}  // namespace

int directed_cq(const fstr<13>& c13) {
  const int n = c13.len_trim();
  if (c13.sub(1, 3) != "CQ_" || n < 4 || n > 7) return kNotDirectedCq;
  int nd = 0, nl = 0, nother = 0;
  for (int i = 4; i <= n; ++i) {
    if (is_digit(c13(i))) ++nd;
    else if (is_letter(c13(i))) ++nl;
    else ++nother;
  }
  const bool numbered = nd == 3 && nl == 0;
  const bool lettered = nl >= 1 && nl <= 4 && nd == 0;
  if (!numbered && !lettered) return kNotDirectedCq;
  // A directed-CQ shape with a character of neither kind has no value.
  if (nother > 0) return kCqRefused;
  if (numbered) {
    return kCqNumBase + (c13(4) - '0') * 100 + (c13(5) - '0') * 10 + (c13(6) - '0');
  }
  int m = 0;
  for (int i = 4; i < 8; ++i) {
    // Right-justified in four places: leading places are blanks (0).
    const int src = i - (7 - n);
    const int v = src >= 4 ? c13(src) - 'A' + 1 : 0;
    m = 27 * m + v;
  }
  return kCqLetBase + m;
}

int standard_code(std::string_view c6) {
  const std::string_view al[6] = {a1, a2, a3, a4, a4, a4};
  int m = 0;
  for (int k = 0; k < 6; ++k) {
    const int v = alpha_index(al[k], c6[static_cast<std::size_t>(k)]);
    if (v < 0) return -1;
    m = m * static_cast<int>(al[k].size()) + v;
  }
  return m;
}

int standard_field(std::string_view c6) {
  const int code = standard_code(c6);
  return code < 0 ? -1 : NTOKENS + MAX22 + code;
}

int area_digit(const fstr<13>& c13) {
  for (int i = c13.len_trim(); i >= 2; --i)
    if (is_digit(c13(i))) return i;
  return 0;
}

std::string standard_six(const fstr<13>& c13, int iarea) {
  if (c13.len_trim() > iarea + 3) return {};
  return iarea == 2 ? cat({" ", c13.sub(1, 5)}) : std::string(c13.sub(1, 6));
}

bool unpack28_plain(int n28, fstr<13>& c13, bool& success) {
  success = true;
  c13.blank();
  if (n28 < 0) {
    c13 = "QU1RK";
    success = false;
  } else if (n28 <= 2) {
    static const char* const tok[3] = {"DE", "QRZ", "CQ"};
    c13 = tok[n28];
  } else if (n28 <= 1002) {
    const int v = n28 - kCqNumBase;
    const char d[4] = {char('0' + v / 100), char('0' + (v / 10) % 10), char('0' + v % 10), 0};
    c13 = cat({"CQ_", d});
  } else if (n28 <= kCqLetLast) {
    int m = n28 - kCqLetBase;
    char c4[4];
    c4[0] = a4[static_cast<std::size_t>(m / 19683)];
    m %= 19683;
    c4[1] = a4[static_cast<std::size_t>(m / 729)];
    m %= 729;
    c4[2] = a4[static_cast<std::size_t>(m / 27)];
    c4[3] = a4[static_cast<std::size_t>(m % 27)];
    c13 = cat({"CQ_", adjustl(std::string_view(c4, 4))});
  } else if (n28 < NTOKENS + MAX22) {
    return false;
  } else {
    int n = n28 - NTOKENS - MAX22;
    if (n > kStdLast) n = kStdLast;  // the field holds at most 28 bits
    char c6[6];
    c6[0] = a1[static_cast<std::size_t>(n / 7085880)];
    n %= 7085880;
    c6[1] = a2[static_cast<std::size_t>(n / 196830)];
    n %= 196830;
    c6[2] = a3[static_cast<std::size_t>(n / 19683)];
    n %= 19683;
    c6[3] = a4[static_cast<std::size_t>(n / 729)];
    n %= 729;
    c6[4] = a4[static_cast<std::size_t>(n / 27)];
    c6[5] = a4[static_cast<std::size_t>(n % 27)];
    c13 = adjustl(std::string_view(c6, 6));
  }
  return true;
}

bool has_inner_blank(const fstr<13>& c13) {
  const int nt = c13.len_trim();
  return nt > 0 && c13.sub(1, nt).find(' ') != std::string_view::npos;
}

}  // namespace c77

namespace {

using namespace c77;

int hashed(const fstr<13>& c13, int ntxsave) {
  int n10 = 0, n12 = 0, n22 = 0;
  save_hash_txcall(c13, n10, n12, n22, ntxsave);
  return NTOKENS + ihashcall(c13.view(), 22);
}

}  // namespace

void pack28(fstr<13>& c13, int& n28, int ntxsave) {
  if (c13.sub(1, 3) == "DE ") { n28 = 0; return; }
  if (c13.sub(1, 4) == "QRZ ") { n28 = 1; return; }
  if (c13.sub(1, 3) == "CQ ") { n28 = 2; return; }
  if (c13.sub(1, 3) == "CQ_") {
    const int v = directed_cq(c13);
    if (v != kNotDirectedCq) { n28 = v >= 0 ? v : -1; return; }
  }

  if (c13(1) == '<') {
    const int iend = c13.index(">");
    fstr<13> inner;
    if (iend > 0) inner = c13.sub(2, iend - 1);
    // A hash stands for the call it was formed from; a character outside
    // the call alphabet would come back in the message: refused.
    if (!in_call_alphabet(inner.view())) { n28 = -1; return; }
    int n10 = 0, n12 = 0, n22 = 0;
    save_hash_txcall(c13, n10, n12, n22, ntxsave);
    c13 = inner;
    n28 = NTOKENS + ihashcall(c13.view(), 22);
    return;
  }

  const int n = c13.len_trim();
  if (n <= 1) { n28 = hashed(c13, ntxsave); return; }

  const int iarea = area_digit(c13);
  if (iarea == 0) { n28 = hashed(c13, ntxsave); return; }

  int npdig = 0, nplet = 0, nslet = 0;
  for (int i = 1; i < iarea; ++i) {
    if (is_digit(c13(i))) ++npdig;
    if (is_letter(c13(i))) ++nplet;
  }
  for (int i = iarea + 1; i <= n; ++i)
    if (is_letter(c13(i))) ++nslet;
  if (iarea < 2 || iarea > 3 || nplet == 0 || npdig >= iarea - 1 || nslet > 3) {
    n28 = hashed(c13, ntxsave);
    return;
  }

  // Standard form.  Every character must lie in its position's alphabet and
  // nothing may be cut off, so that the field never stands for another call.
  const std::string c6 = standard_six(c13, iarea);
  const int v = c6.empty() ? -1 : standard_field(c6);
  if (v < 0) { n28 = -1; return; }
  int n10 = 0, n12 = 0, n22 = 0;
  save_hash_txcall(c13, n10, n12, n22, ntxsave);
  n28 = v;
}

void unpack28(int n28, fstr<13>& c13, bool& success, int nthr) {
  if (!unpack28_plain(n28, c13, success)) {
    if (n28 < NTOKENS) c13 = "<...>";
    else hash22(n28 - NTOKENS, c13, nthr);
  }
  // Plausibility: no inner blank, not two leading digits.
  if (success && (has_inner_blank(c13) || (is_digit(c13(1)) && is_digit(c13(2))))) {
    c13 = "QU1RK";
    success = false;
  }
}

}  // namespace zv
