// SuperFox message: the 329 payload bits to the decoded lines.
//
// Standard (i3 = 0, 1, 4..7):
//   1-28 Fox call | 29-280 nine Hound calls | 281-300 four 5-bit reports
//   (slots 6-9) | 301-305 unused | 306 CQ | 307-326 signature | 327-329 i3
// Free text (i3 = 2):
//   1-28 Fox | 29-140 four Hounds | 141-160 their reports | 161-302 text
//   (2 x 71 bits) | 303-305 unused | 306 CQ | 307-326 signature | i3
// Compound Fox call (i3 = 3):
//   1-58 Fox call in base 38 | 59-73 grid | 74-215 text | 216-306 unused |
//   307-326 signature | i3
#include <cstdio>
#include <string>

#include "codec/packjt.h"
#include "codec/packjt77.h"
#include "dsp/status_line.h"
#include "superfox/superfox.h"
#include "support/fmath.h"
#include "support/numfmt.h"

namespace zv {

namespace {

constexpr int kPlaceholderCall = 203514677;  // code of an empty Hound slot
constexpr int kEmptyText = 203514677;        // compound message: no text

struct payload_bits {
  char b[330];  // b[1..329]: '0' or '1'
  unsigned long long value(int first, int last) const {
    unsigned long long v = 0;
    for (int i = first; i <= last; ++i) v = 2 * v + static_cast<unsigned>(b[i] - '0');
    return v;
  }
  fstr<71> text71(int first) const {
    fstr<71> t;
    for (int i = 0; i < 71; ++i) t(i + 1) = b[first + i];
    return t;
  }
};

std::string report_text(int n) {
  if (n == 31) return "RR73";
  const int r = n - 18;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%02d ", r < 0 ? '-' : '+', r < 0 ? -r : r);
  return buf;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// 26 characters of text with trailing dots turned into blanks.
std::string free_text(const payload_bits& m, int first) {
  fstr<13> a, b;
  unpacktext77(m.text71(first), a);
  unpacktext77(m.text71(first + 71), b);
  std::string t = std::string(a.view()) + std::string(b.view());
  for (int i = 25; i >= 0 && t[static_cast<std::size_t>(i)] == '.'; --i) t[static_cast<std::size_t>(i)] = ' ';
  return t;
}

std::string fit(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace

void sfox::write_line(const std::string& line) { write_status_line(line); }

void sfox_unpack(int nutc, const std::uint8_t* xdec, int nsnr, float f0, float dt,
                 fstr<13>& foxcall, int& nsig, const sfox::line_sink& out) {
  payload_bits m;
  for (int s = 0; s < 47; ++s)
    for (int k = 0; k < 7; ++k) m.b[1 + 7 * s + k] = static_cast<char>('0' + ((xdec[s] >> (6 - k)) & 1));
  const int i3 = static_cast<int>(m.value(327, 329));

  const std::string prefix = fmt_i(nutc, 6, 6) + fmt_i(nsnr, 4) + fmt_f(dt, 5, 1) + fmt_i(nint(f0), 5) + " ~ ";
  auto line = [&](const std::string& text) { out(prefix + text); };

  bool ok = false;
  unpack28(static_cast<int>(m.value(1, 28)), foxcall, ok, 1);

  if (i3 == 3) {
    static constexpr char kC38[] = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";
    unsigned long long n = m.value(1, 58);
    std::string call(11, ' ');
    for (int i = 10; i >= 0; --i) {
      call[static_cast<std::size_t>(i)] = kC38[n % 38];
      n /= 38;
    }
    foxcall = call;
    int n10 = 0, n12 = 0, n22 = 0;
    save_hash_mycall(foxcall, n10, n12, n22);
    fstr<4> grid;
    unpackgrid(static_cast<int>(m.value(59, 73)), grid);
    line(rtrim("CQ " + std::string(foxcall.trimmed()) + " " + std::string(grid.view())));
    if (m.value(74, 105) != static_cast<unsigned long long>(kEmptyText)) {
      const std::string t = free_text(m, 74);
      if (t.find_first_not_of(' ') != std::string::npos) line(t);
    }
  } else {
    const bool text_msg = i3 == 2;
    if (text_msg) line(free_text(m, 161));
    const int nslots = text_msg ? 4 : 9;
    const int rpt0 = text_msg ? 141 : 281;
    std::string crpt[4];
    for (int k = 0; k < 4; ++k) crpt[k] = report_text(static_cast<int>(m.value(rpt0 + 5 * k, rpt0 + 5 * k + 4)));

    // A hashed Fox call that the tables resolved is shown bare.
    const std::string fc(foxcall.view());
    const int lt = foxcall.len_trim();
    if (fc[0] == '<' && fc[1] != '.' && lt >= 2 && fc[static_cast<std::size_t>(lt - 1)] == '>')
      foxcall = fc.substr(1, static_cast<std::size_t>(lt - 2));

    int ncq = 0;
    for (int k = 1; k <= nslots; ++k) {
      const int n28 = static_cast<int>(m.value(28 * k + 1, 28 * k + 28));
      if (n28 == 0 || n28 == kPlaceholderCall) continue;
      fstr<13> hound;
      unpack28(n28, hound, ok, 1);
      std::string slot = fit(std::string(hound.trimmed()) + " " + std::string(foxcall.view()), 22);
      const bool cq = slot.compare(0, 3, "CQ ") == 0;
      if (cq) {
        ++ncq;
      } else {
        const std::string rpt = text_msg ? crpt[k - 1] : (k <= 5 ? std::string("RR73") : crpt[k - 6]);
        slot = fit(rtrim(slot) + " " + rpt, 22);
      }
      if (!(cq && ncq > 1)) line(rtrim(slot));
    }
    if (m.value(306, 306) == 1 && ncq == 0) line("CQ " + std::string(foxcall.view()));
  }

  const int nsig_in = nsig;
  nsig = static_cast<int>(m.value(307, 326));
  if (nsig_in != 0) {
    // Seven digits where six do not hold the signature: a front end must
    // be able to check every signed frame.
    const std::string ssig = nsig < 1000000 ? fmt_i(nsig, 6, 6) : std::to_string(nsig);
    line("$VERIFY$ " + std::string(foxcall.trimmed()) + " " + ssig);
  }
}

}  // namespace zv
