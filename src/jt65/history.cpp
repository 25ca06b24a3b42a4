/*
 * Keeps short-lived tables of heard stations in jt65_mod8 and cuts decoded texts into the words
 * that fill them. A record is empty while its ninterval is negative, so pruning and ageing just
 * write -1 and the splitters take the first such slot; when a table is full, the new record is
 * dropped. The driver stores the current ninterval first, then initialises or updates the tables,
 * prunes rxfreq, splits messages as they decode, and ages the tables last. The two dupe splitters
 * touch no table and only hand back a call.
 */
#include "jt65/history.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "state/jt65_mod8.h"

namespace zv::jt65 {
namespace {

// Remembered between calls of splitmsg: a QRZ or DE message reuses the
// call2 of the message split before it.
struct splitmsg_state_t {
  fstr<6> call1;
  fstr<6> call2;
};
splitmsg_state_t splitmsg_state;

// The word that starts at position p (up to the next blank or the end).
std::string_view word_at(const fstr<22>& t, int p) {
  if (p < 1 || p > 22) return {};
  int q = p;
  while (q <= 22 && t(q) != ' ') ++q;
  // A blank at p leaves q = p and so gives an empty word.
  return t.sub(p, q - 1);
}

// First blank b1 and the next blank after it b2 (absolute positions, 0
// when absent).
void blanks(const fstr<22>& t, int& b1, int& b2) {
  b1 = t.index(" ");
  b2 = 0;
  if (b1 >= 1)
    for (int p = b1 + 1; p <= 22; ++p)
      if (t(p) == ' ') {
        b2 = p;
        break;
      }
}

template <typename Rec, long N>
Rec* first_empty(farray<Rec, 1, N>& table) {
  for (long i = 1; i <= N; ++i)
    if (table(i).ninterval < 0) return &table(i);
  return nullptr;
}

}  // namespace

int interval_clock::next(int nutc) {
  // Turns hhmm into minutes: 1234 - 40 * 12 = 754, which is 12 * 60 + 34.
  const int m = nutc - 40 * (nutc / 100);
  // nint_prev is only read here; the caller must store the new interval itself. After 1439, nutc
  // 0000 gives 0 + 1440 = 1440.
  if (nint_prev >= 0 && nint_prev % 1440 >= 1435 && m >= 0 && m <= 5) nint_newday += 1440;
  return m + nint_newday;
}

void history_init(int nfqso) {
  auto& h = jt65_mod8;
  for (auto& r : h.dynhint) r.ninterval = -1;
  for (auto& r : h.dynhintcq) r.ninterval = -1;
  for (auto& r : h.rxfreq) r.ninterval = -1;
  h.rxfchg = rxfreqchg_t{-1, nfqso, 0};
}

void history_rx_update(int nfqso, int nfmax65) {
  auto& c = jt65_mod8.rxfchg;
  const int ni = jt65_mod8.ninterval;
  if (ni != c.ninterval && nfqso <= nfmax65 && nfqso != c.rxfreq) {
    c.changed = 1;
    c.ninterval = ni;
    c.rxfreq = nfqso;
    return;
  }
  // c.ninterval stays at the last move while the frequency holds, so a move at 100 counts as
  // changed through 106 and clears at 107.
  if (ni != c.ninterval && c.ninterval >= 0 && std::abs(ni - c.ninterval) > 6) c.changed = 0;
  // Reached with a new frequency only in the same interval or above nfmax65; the move is then
  // noted without raising `changed`.
  if (nfqso != c.rxfreq) {
    c.ninterval = ni;
    c.rxfreq = nfqso;
  }
}

void history_prune(int nfqso) {
  for (auto& r : jt65_mod8.rxfreq)
    if (std::abs(r.freq - static_cast<float>(nfqso)) > 4.0f) r.ninterval = -1;
}

void history_age() {
  const int ni = jt65_mod8.ninterval;
  auto old = [ni](int stored, int limit) {
    // With limit 2, a record from interval 100 is kept at 102 and emptied at 103.
    const int age = ni - stored;
    return age < 0 || age > limit;
  };
  for (auto& r : jt65_mod8.dynhint)
    if (r.ninterval >= 0 && old(r.ninterval, 2)) r.ninterval = -1;
  for (auto& r : jt65_mod8.dynhintcq)
    if (r.ninterval >= 0 && old(r.ninterval, 2)) r.ninterval = -1;
  for (auto& r : jt65_mod8.rxfreq)
    if (r.ninterval >= 0 && old(r.ninterval, 6)) r.ninterval = -1;
}

void splitmsg(const fstr<22>& decoded, const fstr<12>& mycall, float dtx, bool hintedrxfreq) {
  auto& st = splitmsg_state;
  auto& h = jt65_mod8;
  int nlastrx = 0;
  fstr<2> direction = "00";
  fstr<4> grid2 = "HQ01";
  const std::string_view head = decoded.sub(1, 3);
  bool two_call = false;
  if (head == "CQ ") {
    // In "CQ DX K1ABC" position 6 is the blank after the direction, so the call starts at 7; in
    // "CQ K1ABC" it is a letter and the call starts at 4.
    if (decoded(6) != ' ') {
      st.call2 = word_at(decoded, 4);
      direction = "01";
    } else {
      st.call2 = word_at(decoded, 7);
      direction = decoded.sub(4, 5);
    }
  } else if (head == "QRZ" || head == "DE ") {
    // No call is taken from these.
  } else {
    int b1 = 0, b2 = 0;
    blanks(decoded, b1, b2);
    // Refuses words of under three characters, and b2 = 0 when there is no second blank. Returning
    // here skips the rxfreq record too.
    if (b1 <= 3 || b2 - b1 <= 3) return;
    st.call1 = decoded.sub(1, b1 - 1);
    st.call2 = decoded.sub(b1 + 1, b2 - 1);
    // A message to mycall stays out of dynhint, but its sender can still reach rxfreq below.
    two_call = st.call1.trimmed() != trim(mycall.view());
    if (two_call) {
      nlastrx = 1;
      // Later matches overwrite earlier ones. With b2 = 12, " -12" gives 2, " R-12" gives 3 and "
      // RR73" gives 4; a grid leaves 1.
      for (int p = b2; p <= 15; ++p) {
        if (decoded.sub(p, p + 1) == " -") nlastrx = 2;
        const std::string_view s3 = decoded.sub(p, p + 2);
        if (s3 == " R-") nlastrx = 3;
        if (s3 == " RR" || s3 == " 73") nlastrx = 4;
      }
      const std::string_view w3 = word_at(decoded, b2 + 1);
      if (nlastrx == 1 && w3.size() == 4) grid2 = w3;
      if (dynhint_rec_t* r = first_empty(h.dynhint))
        *r = dynhint_rec_t{h.ninterval, st.call1, st.call2, grid2, nlastrx, h.freq, dtx};
    }
  }
  if (hintedrxfreq)
    if (rxfreq_rec_t* r = first_empty(h.rxfreq))
      *r = rxfreq_rec_t{h.ninterval, direction, st.call2, h.freq, dtx};
}

void splitmsgcq(const fstr<22>& decoded, float dtx) {
  fstr<2> direction;
  fstr<6> callsign;
  fstr<4> grid;
  int b1 = 0, b2 = 0;
  blanks(decoded, b1, b2);
  if (b2 - b1 > 3) {
    direction = "01";
    callsign = decoded.sub(b1 + 1, b2 - 1);
    grid = decoded.sub(b2 + 1, std::min(b2 + 4, 22));
  } else if (b2 - b1 == 3) {
    direction = decoded.sub(4, 5);
    // For "CQ DX K1ABC FN42", b1 = 3 and b2 = 6: the call starts at 7, b3 is the blank at 12, and
    // the grid is 13 to 16.
    const std::string_view w3 = word_at(decoded, b1 + 4);
    if (w3.size() > 6) return;
    callsign = w3;
    const int b3 = b1 + 4 + static_cast<int>(w3.size());
    if (b3 < 22) grid = decoded.sub(b3 + 1, std::min(b3 + 4, 22));
  }
  auto& h = jt65_mod8;
  if (dynhintcq_rec_t* r = first_empty(h.dynhintcq))
    *r = dynhintcq_rec_t{h.ninterval, direction, callsign, grid, h.freq, dtx};
}

void splitmsgdupe(const fstr<22>& decodedhist, fstr<6>& callncq) {
  const std::string_view head = decodedhist.sub(1, 3);
  if (head == "CQ " || head == "QRZ" || head == "DE ") return;
  int b1 = 0, b2 = 0;
  blanks(decodedhist, b1, b2);
  if (b1 <= 3 || b2 - b1 <= 3) return;
  // A longer second call is refused rather than cut to six characters, and callncq keeps the value
  // the caller gave it.
  if (b2 - b1 - 1 > 6) return;
  callncq = decodedhist.sub(b1 + 1, b2 - 1);
}

void splitdupecq(const fstr<22>& decoded, fstr<6>& callcq) {
  int b1 = 0, b2 = 0;
  blanks(decoded, b1, b2);
  if (b2 - b1 == 3) {
    const std::string_view w3 = word_at(decoded, b1 + 4);
    if (w3.size() <= 6) callcq = w3;
  } else if (b2 - b1 > 3) {
    callcq = decoded.sub(b1 + 1, b2 - 1);
  }
}

}  // namespace zv::jt65
