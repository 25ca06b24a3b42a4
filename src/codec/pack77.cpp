// The 77-bit packer: normalises the text and offers its words to the
// message types in a fixed order; free text when no type accepts.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

namespace c77 {

int read_telemetry(std::string_view word, long long& g1, long long& g2, long long& g3) {
  // Right-adjust in 18 places; blanks count as zero.
  const std::string_view t = word.substr(0, std::min<std::size_t>(word.size(), 18));
  std::string r(18 - t.size(), ' ');
  r.append(t);
  long long g[3] = {0, 0, 0};
  for (int i = 0; i < 18; ++i) {
    const char c = r[static_cast<std::size_t>(i)];
    int v;
    if (c == ' ') v = 0;
    else if (is_digit(c)) v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else return -1;
    g[i / 6] = 16 * g[i / 6] + v;
  }
  g1 = g[0];
  g2 = g[1];
  g3 = g[2];
  return g1 < (1LL << 23) ? 0 : 1;
}

void pack_free_text(fstr<37>& msg, int& i3, int& n3, fstr<77>& c77) {
  msg.set(14, 37, "");
  i3 = 0;
  n3 = 0;
  fstr<71> c71;
  packtext77(fstr<13>(msg.sub(1, 13)), c71);
  c77.set(1, 71, c71.view());
  put_bits(c77, 72, 3, n3);
  put_bits(c77, 75, 3, i3);
}

}  // namespace c77

namespace {

bool begins_with_token(const fstr<37>& msg) {
  return msg.sub(1, 3) == "CQ " || msg.sub(1, 3) == "DE " || msg.sub(1, 4) == "QRZ ";
}

}  // namespace

void pack77(const fstr<37>& msg0, int& i3, int& n3, fstr<77>& c77, int ntxsave) {
  fstr<37> msg = msg0;
  const int i3_0 = i3, n3_0 = n3;
  i3 = -1;
  n3 = -1;
  c77::words_t w;
  int nwords = 0;
  const bool telemetry_request = i3_0 == 0 && n3_0 == 5;

  bool try_telemetry = false;
  if (telemetry_request) {
    try_telemetry = true;
  } else {
    split77(msg, nwords, w);
    if (!begins_with_token(msg)) {
      if (nwords == 5 && w(2) == "RR73;" && w(4)(1) == '<') {
        c77::pack77_01(nwords, w, i3, n3, c77, ntxsave);
        if (i3 >= 0) return;
      }
      if (nwords == 4 || nwords == 5) {
        c77::pack77_03(nwords, w, i3, n3, c77, ntxsave);
        if (i3 >= 0) return;
      }
      try_telemetry = nwords <= 1;
    }
  }

  if (try_telemetry) {
    // The first word: characters before the first blank.  A text without
    // any blank has no such word and is not telemetry.
    const int ib = msg.index(" ");
    if (ib > 0) {
      long long g1 = 0, g2 = 0, g3 = 0;
      const int r = c77::read_telemetry(msg.sub(1, ib - 1), g1, g2, g3);
      if (r == 0) {
        i3 = 0;
        n3 = 5;
        c77::put_bits(c77, 1, 23, g1);
        c77::put_bits(c77, 24, 24, g2);
        c77::put_bits(c77, 48, 24, g3);
        c77::put_bits(c77, 72, 3, n3);
        c77::put_bits(c77, 75, 3, i3);
        return;
      }
      if (r == 1) {
        c77::pack_free_text(msg, i3, n3, c77);
        return;
      }
    }
    // A telemetry request that is no telemetry goes on as an ordinary
    // message, split into words first.
    if (telemetry_request) split77(msg, nwords, w);
  }

  c77::pack77_06(nwords, w, i3, n3, c77, i3_0, n3_0, ntxsave);
  if (i3 >= 0) return;
  if (nwords >= 2 && nwords <= 4) {
    c77::pack77_1(nwords, w, i3, n3, c77, ntxsave);
    if (i3 >= 0) return;
  }
  if (nwords >= 4 && nwords <= 6 && !(w(1)(1) == '<' && w(2)(1) == '<')) {
    c77::pack77_3(nwords, w, i3, n3, c77, ntxsave);
    if (i3 >= 0) return;
  }
  if (nwords == 2 || nwords == 3) {
    c77::pack77_4(nwords, w, i3, n3, c77, ntxsave);
    if (i3 >= 0) return;
  }
  if ((nwords == 4 || nwords == 5) && w(1)(1) == '<' && w(2)(1) == '<') {
    c77::pack77_5(nwords, w, i3, n3, c77, ntxsave);
    if (i3 >= 0) return;
  }
  c77::pack_free_text(msg, i3, n3, c77);
}

}  // namespace zv
