// Call-sign list look-ups (searchcalls, chkflscall) and the digit masks of
// long calls (chklong8), with their rejection-log records.
#include <algorithm>
#include <array>
#include <string>

#include "state/ft8_mod1.h"
#include "validate/false_log.h"
#include "validate/validate.h"

namespace zv {
namespace {

// Code of a call character in the list's prefix index: '0'..'9' -> 1..10,
// 'A'..'Z' -> 11..36; 0 for every other character (no code).
int prefix_code(char c) {
  if (c >= '0' && c <= '9') return c - 47;
  if (c >= 'A' && c <= 'Z') return c - 54;
  return 0;
}

// Scans the group of calls that share c's first three characters.
bool listed(const fstr<12>& c) {
  const int i1 = prefix_code(c(1)), i2 = prefix_code(c(2)), i3 = prefix_code(c(3));
  if (i1 == 0 || i2 == 0 || i3 == 0) return false;
  const ft8_mod1_t& s = ft8_mod1;
  const int k = s.pfxidx(i1, i2, i3);
  const int m = s.pfxlen(i1, i2, i3);
  if (k == 0) return false;
  const long last = std::min<long>(k + std::max(m - 1, 0), s.acall.hi());
  for (long i = k; i <= last; ++i)
    if (c == s.acall(i)) return true;
  return false;
}

void log_not_found(const fstr<12>& call) {
  append_false_record(false_record_stamp() + " call is not found: " + call.str());
}

// Digit masks of the long calls that exist: '1' where the call must hold a
// digit, '0' where it must not.
constexpr std::array<std::string_view, 9> kMask10 = {
    "0011000000", "0011100000", "0011110000", "1011000000", "1011100000",
    "1011110000", "0010000000", "1010000000", "0110000000"};
constexpr std::array<std::string_view, 7> kMask11 = {
    "00111000000", "00111100000", "10111000000", "10111100000",
    "00100000000", "01100000000", "10100000000"};

}  // namespace

void searchcalls(const fstr<12>& callsign1, fstr<12>& callsign2, bool& lfound) {
  const int l1 = callsign1.len_trim();
  int l2 = callsign2.len_trim();
  // The list holds calls of at most 7 characters: a longer call alone
  // cannot be judged by it and is given the benefit of the doubt.
  if (l1 > 7 && l2 == 0) {
    lfound = true;
    return;
  }
  if (l2 > 7) {
    callsign2.blank();
    l2 = 0;
  }
  const auto check = [](const fstr<12>& c) { return !(c == "TU;") && listed(c); };
  if (check(callsign1) || (l2 > 0 && check(callsign2))) lfound = true;
}

void chkflscall(const fstr<12>& call_a, fstr<12>& call_b, bool& falsedec) {
  if (call_a.sub(1, 2) == "<.") return;  // unresolved hashed call: nothing to look up
  falsedec = true;
  bool lfound = false;
  if (call_a == "MYCALL" || call_a == "CQ") {
    fstr<12> none;
    searchcalls(call_b, none, lfound);
    if (!lfound) log_not_found(call_b);
  } else if (call_b(1) == '<') {
    fstr<12> none;
    searchcalls(call_a, none, lfound);
    if (!lfound) log_not_found(call_a);
  } else {
    searchcalls(call_a, call_b, lfound);
    if (!lfound)
      append_false_record(false_record_stamp() + " both calls are not found: " + call_a.str() + call_b.str());
  }
  if (lfound) falsedec = false;
}

void chklong8(const fstr<12>& callsign, bool& falsedec) {
  if (callsign.index("/") > 0 || callsign.sub(1, 2) == "8J" || callsign.sub(1, 2) == "8N") return;
  const int n = callsign.len_trim();
  if (n != 10 && n != 11) return;
  std::string mask;
  for (int i = 1; i <= n; ++i) mask += (callsign(i) >= '0' && callsign(i) <= '9') ? '1' : '0';
  const bool fits = n == 10 ? std::find(kMask10.begin(), kMask10.end(), mask) != kMask10.end()
                            : std::find(kMask11.begin(), kMask11.end(), mask) != kMask11.end();
  falsedec = !fits;
  if (falsedec)
    append_false_record(false_record_stamp() + " chklong8 there is no mask for this long call: " +
                        callsign.str());
}

}  // namespace zv
