// The 77-bit unpacker: payload to message text, success flag, and the
// saving of calls read in full into the calling thread's slice.
#include <string>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "support/fmath.h"

namespace zv {

namespace c77 {

// Must run before a field unpacker, because it sets success to true and they mostly just clear it.
// On a character other than 0 or 1 it returns false and leaves i3 and n3 as the caller set them.
bool unpack_entry(const fstr<77>& c77, fstr<37>& msg, bool& success, int& i3, int& n3) {
  success = true;
  for (int i = 1; i <= 77; ++i)
    if (c77(i) != '0' && c77(i) != '1') {
      msg = "failed unpack";
      success = false;
      return false;
    }
  n3 = static_cast<int>(get_bits(c77, 72, 3));
  i3 = static_cast<int>(get_bits(c77, 75, 3));
  msg.blank();
  return true;
}

void free_text_of(const fstr<77>& c77, fstr<37>& msg) {
  fstr<13> c13;
  unpacktext77(fstr<71>(c77.sub(1, 71)), c13);
  msg = adjustl(c13.view());
}

// Reads n58 as an 11-digit number in base 38. The remainder gives the last character first, so c11
// is filled from its end, and adjustl then removes leading blanks.
fstr<13> nonstandard_call_of(long long n58) {
  char c11[11];
  for (int i = 10; i >= 0; --i) {
    c11[i] = acall[static_cast<std::size_t>(n58 % 38)];
    n58 /= 38;
  }
  return fstr<13>(adjustl(std::string_view(c11, 11)));
}

// The result says whether the call has at least three characters before its first blank, not
// whether a suffix was added. The suffix takes cells ib and ib + 1, so ib may be at most 12.
bool add_suffix(fstr<13>& call, bool flag, int i3) {
  const int ib = call.index(" ");
  if (ib < 4) return false;
  if (flag && ib <= 12) call.set(ib, ib + 1, i3 == 1 ? "/R" : "/P");
  return true;
}

std::string report_text(int r) {
  const int a = r < 0 ? -r : r;
  std::string d = std::to_string(a);
  if (d.size() < 2) d = "0" + d;
  // Reports have a sign and at least two digits: -5 gives "-05" and 7 gives "+07". From 100
  // upwards the sign is left out, while -100 keeps it.
  if (d.size() >= 3 && r >= 0) return d;
  return (r < 0 ? "-" : "+") + d;
}

}  // namespace c77

namespace {

using namespace c77;

// Call check of a 28-bit call field: a failed decode, a token or a first
// character "Q" or "0".
void check_call(int n28, const fstr<13>& call, bool ok28, bool& success) {
  // Only clears success, so a failure found for one call survives a good second call.
  if (!ok28 || n28 <= 2 || call(1) == 'Q' || call(1) == '0') success = false;
}

void unpack_free_text(const fstr<77>& c77, fstr<37>& msg, bool& success) {
  free_text_of(c77, msg);
  if (msg.is_blank()) success = false;
}

void unpack_dxpedition(const fstr<77>& c77, int nrx, int nthr, fstr<37>& msg, bool& success) {
  const int n28a = static_cast<int>(get_bits(c77, 1, 28));
  const int n28b = static_cast<int>(get_bits(c77, 29, 28));
  const int n10 = static_cast<int>(get_bits(c77, 57, 10));
  const int n5 = static_cast<int>(get_bits(c77, 67, 5));
  // Five bits give the even reports from -30 to +32; n5 = 10 gives "-10".
  const std::string crpt = report_text(2 * n5 - 30);
  fstr<13> call_1, call_2, call_3;
  bool ok = true;
  unpack28(n28a, call_1, ok, nthr);
  check_call(n28a, call_1, ok, success);
  unpack28(n28b, call_2, ok, nthr);
  check_call(n28b, call_2, ok, success);
  hash10(n10, call_3, nthr);
  own_rule_dxped(n10, nrx, call_3);
  msg = cat({call_1.trimmed(), " RR73; ", call_2.trimmed(), " ", call_3.trimmed(), " ", crpt});
}

void unpack_field_day(const fstr<77>& c77, int n3, int nthr, fstr<37>& msg, bool& success) {
  const int n28a = static_cast<int>(get_bits(c77, 1, 28));
  const int n28b = static_cast<int>(get_bits(c77, 29, 28));
  const int ir = static_cast<int>(get_bits(c77, 57, 1));
  const int intx = static_cast<int>(get_bits(c77, 58, 4));
  const int nclass = static_cast<int>(get_bits(c77, 62, 3));
  int isec = static_cast<int>(get_bits(c77, 65, 7));
  if (isec < 1 || isec > 86) {
    success = false;
    // Section 1 stands in for a bad number so that the table index below stays in range; the
    // message is still built, but marked as failed.
    isec = 1;
  }
  fstr<13> call_1, call_2;
  bool ok = true;
  unpack28(n28a, call_1, ok, nthr);
  check_call(n28a, call_1, ok, success);
  unpack28(n28b, call_2, ok, nthr);
  check_call(n28b, call_2, ok, success);
  // The four-bit count covers 1 to 16 transmitters when n3 is 3 and 17 to 32 when it is 4, so intx
  // = 2 means 3 or 19.
  const int ntx = intx + (n3 == 3 ? 1 : 17);
  const char cls[2] = {static_cast<char>('A' + nclass), 0};
  msg = cat({call_1.trimmed(), " ", call_2.trimmed(), ir ? " R" : "", " ", std::to_string(ntx),
             cls, " ", csec_unpack[isec - 1]});
}

void unpack_telemetry(const fstr<77>& c77, fstr<37>& msg) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // The 71 bits split into 23 + 24 + 24, each part printed as six hex digits. Leading zeros of the
  // joined 18 digits are then dropped, and an all-zero payload gives a blank message.
  const long long g[3] = {get_bits(c77, 1, 23), get_bits(c77, 24, 24), get_bits(c77, 48, 24)};
  std::string s;
  for (long long v : g)
    for (int k = 5; k >= 0; --k) s += hex[(v >> (4 * k)) & 0xf];
  const auto p = s.find_first_not_of('0');
  msg = p == std::string::npos ? std::string() : s.substr(p);
}

std::string beacon_power(int j) {
  // Steps of 10/3 rounded to whole numbers: j = 0, 1, 2, 3 gives 0, 3, 7, 10.
  return std::to_string(nint(static_cast<float>(j) * 10.0f / 3.0f));
}

void unpack_beacon(const fstr<77>& c77, int nthr, fstr<37>& msg, bool& success) {
  fstr<13> call_1;
  bool ok = true;
  // Bit 50 has to be tested before bit 49, because in this layout bit 49 is the lowest bit of the
  // power field (bits 45 to 49) and selects nothing.
  if (c77(50) == '1') {
    const int n28 = static_cast<int>(get_bits(c77, 1, 28));
    int v = static_cast<int>(get_bits(c77, 29, 16));
    const int j = static_cast<int>(get_bits(c77, 45, 5));
    unpack28(n28, call_1, ok, nthr);
    if (!ok) success = false;
    const std::string pwr = beacon_power(j);
    std::string combined;
    // Values up to 36^3 - 1 are a prefix of one to three base-36 characters. The first is taken
    // before the loop so that v = 0 still gives one character.
    if (v <= 46655) {
      std::string pfx(1, apfx[static_cast<std::size_t>(v % 36)]);
      v /= 36;
      while (v != 0) {
        pfx.insert(pfx.begin(), apfx[static_cast<std::size_t>(v % 36)]);
        v /= 36;
      }
      msg = cat({pfx, "/", call_1.trimmed(), " ", pwr});
      combined = cat({pfx, "/", call_1.view()});
    } else if (v <= 59615) {
      // Suffixes follow the prefixes: s up to 35 is one character, up to 1295 two, and up to 12959
      // three. In the last case the final place has base 10: s = 1296 uses apfx entries 3, 21 and
      // 6.
      const int s = v - 46656;
      std::string sfx;
      if (s <= 35) {
        sfx = apfx[static_cast<std::size_t>(s)];
      } else if (s <= 1295) {
        sfx = {apfx[static_cast<std::size_t>(s / 36)], apfx[static_cast<std::size_t>(s % 36)]};
      } else {
        sfx = {apfx[static_cast<std::size_t>(s / 360)],
               apfx[static_cast<std::size_t>((s / 10) % 36)],
               apfx[static_cast<std::size_t>(s % 10)]};
      }
      msg = cat({call_1.trimmed(), "/", sfx, " ", pwr});
      combined = cat({call_1.trimmed(), "/", sfx});
    } else {
      // A blank message together with a cleared success makes unpack77 return at once.
      msg.blank();
      success = false;
      return;
    }
    save_hash_call(fstr<13>(combined), 0, nthr, -4);
    return;
  }
  if (c77(49) == '1') {
    const int n22 = static_cast<int>(get_bits(c77, 1, 22));
    const int ng = static_cast<int>(get_bits(c77, 23, 25));
    // Adding NTOKENS turns the 22-bit value into a 28-bit field value, so unpack28 can decode it
    // as well.
    unpack28(n22 + NTOKENS, call_1, ok, nthr);
    if (!ok) success = false;
    fstr<6> grid;
    bool gok = false;
    to_grid(ng, grid, gok);
    if (!gok) success = false;
    msg = cat({call_1.trimmed(), " ", grid.trimmed()});
    return;
  }
  const int n28 = static_cast<int>(get_bits(c77, 1, 28));
  const int ng = static_cast<int>(get_bits(c77, 29, 15));
  const int j = static_cast<int>(get_bits(c77, 44, 5));
  unpack28(n28, call_1, ok, nthr);
  if (!ok) success = false;
  // to_grid4 leaves its output alone when it fails, so the question marks then show in the
  // message.
  fstr<4> grid4("????");
  bool gok = false;
  to_grid4(ng, grid4, gok);
  if (!gok) success = false;
  msg = cat({call_1.trimmed(), " ", grid4.view(), " ", beacon_power(j)});
  if (success) save_hash_call(call_1, 0, nthr, -4);
}

void unpack_standard(const fstr<77>& c77, int i3, int nrx, int nthr, int nfreq, fstr<37>& msg,
                     bool& success) {
  const int n28a = static_cast<int>(get_bits(c77, 1, 28));
  const bool ipa = c77(29) == '1';
  const int n28b = static_cast<int>(get_bits(c77, 30, 28));
  const bool ipb = c77(58) == '1';
  const int ir = static_cast<int>(get_bits(c77, 59, 1));
  const int igrid = static_cast<int>(get_bits(c77, 60, 15));
  // With neither flag set the text would be the same as that of an i3 = 1 message, so i3 = 2 is
  // accepted only with a "/P" on one of the calls.
  if (i3 == 2 && !ipa && !ipb) success = false;

  fstr<13> call_1, call_2;
  bool ok1 = true, ok2 = true;
  unpack28(n28a, call_1, ok1, nthr);
  if (nrx == 1) own_rule_first_call(n28a, call_1, ok1);
  if (!ok1) success = false;
  unpack28(n28b, call_2, ok2, nthr);
  if (!ok2) success = false;
  // Must come before add_suffix: with the space in place, "CQ DX" has its first blank at 3 and is
  // neither given a suffix nor saved as a call.
  if (call_1.sub(1, 2) == "CQ" && call_1(3) == '_') call_1(3) = ' ';

  // A call in angle brackets came from a hash; it gets no suffix and is not saved again.
  if (call_1.index("<") == 0) {
    if (call_1(1) == 'Q' || call_1(1) == '0') success = false;
    if (add_suffix(call_1, ipa, i3) && success && packjt77.lcommonft8b)
      save_hash_call(call_1, 0, nthr, -4);
  }
  if (call_2.index("<") == 0) {
    if (call_2(1) == 'Q' || call_2(1) == '0') success = false;
    // add_suffix stands first in the condition so that the suffix is written even if success is
    // already false. Unlike the first call, this one is saved with its frequency and without
    // regard to lcommonft8b.
    if (add_suffix(call_2, ipb, i3) && success) save_hash_call(call_2, 0, nthr, nfreq);
  }

  // These views fix the trimmed lengths, so they must be taken after the suffixes are added.
  const std::string_view c1 = call_1.trimmed(), c2 = call_2.trimmed();
  // igrid holds a grid up to MAXGRID4, then one value for no third word, three for the fixed
  // replies, and signal reports above those.
  if (igrid <= MAXGRID4) {
    fstr<4> grid4("????");
    bool gok = false;
    to_grid4(igrid, grid4, gok);
    if (!gok) success = false;
    if (ir == 0) {
      msg = cat({c1, " ", c2, " ", grid4.view()});
    } else {
      msg = cat({c1, " ", c2, " R ", grid4.view()});
      if (msg.sub(1, 3) == "CQ ") success = false;
    }
    const int l2 = call_2.len_trim();
    // "RR73" is also a well-formed grid, hence the exception. The l2 test keeps the two-character
    // suffix lookup inside the call.
    if (call_1(1) == '<' && !(grid4 == "RR73") && l2 >= 2 && call_2.sub(l2 - 1, l2) == "/R")
      success = false;
    return;
  }
  if (igrid == MAXGRID4 + 1) {
    msg = cat({c1, " ", c2});
  } else if (igrid >= MAXGRID4 + 2 && igrid <= MAXGRID4 + 4) {
    static constexpr std::string_view kReply[3] = {" RRR", " RR73", " 73"};
    msg = cat({c1, " ", c2, kReply[igrid - MAXGRID4 - 2]});
  } else {
    const int k = igrid - MAXGRID4;
    // Reports start at k = 5 with -30 and reach +50 at k = 85. The next values wrap to the low
    // end: k = 86 gives 51, which becomes -50.
    int r = k - 35;
    if (r > 50) r = k - 136;
    if (r > 50) success = false;
    const std::string crpt = report_text(r);
    msg = ir == 0 ? cat({c1, " ", c2, " ", crpt}) : cat({c1, " ", c2, " R", crpt});
  }
  // A CQ may carry a grid or nothing, but no reply or report.
  if (msg.sub(1, 3) == "CQ " && igrid != MAXGRID4 + 1) success = false;
}

void unpack_rtty(const fstr<77>& c77, int nthr, fstr<37>& msg, bool& success) {
  const int itu = static_cast<int>(get_bits(c77, 1, 1));
  const int n28a = static_cast<int>(get_bits(c77, 2, 28));
  const int n28b = static_cast<int>(get_bits(c77, 30, 28));
  const int ir = static_cast<int>(get_bits(c77, 58, 1));
  const int irpt = static_cast<int>(get_bits(c77, 59, 3));
  const int nexch = static_cast<int>(get_bits(c77, 62, 13));
  // The middle digit runs from 2 to 9, so irpt = 7 gives "599". The closing zero ends the string
  // for cat.
  const char crpt[4] = {'5', static_cast<char>('0' + irpt + 2), '9', 0};
  fstr<13> call_1, call_2;
  bool ok1 = true, ok2 = true;
  unpack28(n28a, call_1, ok1, nthr);
  unpack28(n28b, call_2, ok2, nthr);
  if (!ok1 || !ok2) success = false;
  if (call_1(1) == 'Q' || call_1(1) == '0' || call_2(1) == 'Q' || call_2(1) == '0')
    success = false;
  std::string cexch;
  // One number carries either a serial, padded to four digits, or a multiplier: 7 gives "0007",
  // 8001 gives "AL" and 8073 gives "X01".
  if (nexch >= 1 && nexch <= 7999) {
    cexch = std::to_string(nexch);
    cexch.insert(0, 4 - cexch.size(), '0');
  } else if (nexch >= 8001 && nexch <= 8000 + kNmult) {
    cexch = std::string(cmult(nexch - 8000).trimmed());
  } else {
    msg.blank();
    return;
  }
  msg = cat({itu ? "TU; " : "", call_1.trimmed(), " ", call_2.trimmed(), ir ? " R" : "", " ",
             crpt, " ", cexch});
}

// A call of exactly 11 characters that could not have been sent.
bool eleven_char_rule_fails(const fstr<13>& call) {
  if (call.len_trim() != 11) return false;
  const std::string_view c = call.sub(1, 11);
  if (c.find(' ') != std::string_view::npos) return true;
  const int is = call.index("/");
  if (is == 1 || is == 2 || is == 11) return true;
  const char last = c[10];
  // With the slash in place 10 one character follows it, and "P" is the one letter allowed there.
  // An 11-character call without a slash, or with one in the first five places, may not end in a
  // digit.
  if (is == 10 && is_letter(last) && last != 'P') return true;
  if ((is == 0 || is <= 5) && is_digit(last)) return true;
  return false;
}

void unpack_nonstandard(const fstr<77>& c77, int nrx, int nthr, int nfreq, fstr<37>& msg,
                        bool& success) {
  const int n12 = static_cast<int>(get_bits(c77, 1, 12));
  const long long n58 = get_bits(c77, 13, 58);
  const int iflip = static_cast<int>(get_bits(c77, 71, 1));
  const int nrpt = static_cast<int>(get_bits(c77, 72, 2));
  const int icq = static_cast<int>(get_bits(c77, 74, 1));
  const fstr<13> full = nonstandard_call_of(n58);
  // Runs before the saves below, which depend on success.
  if (nrx == 1) chknstdcall(full, success);
  fstr<13> hashed;
  hash12(n12, hashed, nthr);
  const bool lcommon = packjt77.lcommonft8b;

  fstr<13> call_1, call_2;
  if (iflip == 0) {
    call_1 = hashed;
    call_2 = full;
    if (success) {
      // Without lcommonft8b the flag is 1 for a call heard in a CQ or with RR73, and 0 otherwise.
      // The -4 passed as frequency is the value clearhash fills that table with.
      if (lcommon) save_hash_call(call_2, 0, nthr, nfreq);
      else save_hash_call(call_2, (nrpt == 2 || icq == 1) ? 1 : 0, nthr, -4);
    }
    if (nrx == 1 && icq == 0) own_rule_hashed_first(n12, nrpt, call_1, call_2);
  } else {
    call_1 = full;
    call_2 = hashed;
    if (success) {
      // Here the full call is the one addressed, so without lcommonft8b it is saved only when a
      // reply word follows, and with flag -1.
      if (lcommon) save_hash_call(call_1, 0, nthr, -4);
      else if (nrpt > 0) save_hash_call(call_1, -1, nthr, -4);
    }
    if (icq == 0) own_rule_hashed_second(n12, nrx, nrpt, call_1, call_2);
  }

  // A CQ shows only call_2 and ignores nrpt. If iflip is 1 that call is the hashed one, and the
  // bracket tests below judge it.
  if (icq == 1) {
    msg = cat({"CQ ", call_2.trimmed()});
  } else {
    static constexpr std::string_view kReply[4] = {"", " RRR", " RR73", " 73"};
    msg = cat({call_1.trimmed(), " ", call_2.trimmed(), kReply[nrpt]});
  }

  if (is_digit(call_2(1)) && is_digit(call_2(2))) success = false;
  if (eleven_char_rule_fails(call_2)) success = false;
  if (msg.sub(1, 3) != "CQ ") {
    if (is_digit(call_1(1)) && is_digit(call_1(2))) success = false;
    if (eleven_char_rule_fails(call_1)) success = false;
  }
  // The blank test also keeps the index msg.len_trim() at 1 or more.
  if (success && !msg.is_blank()) {
    const bool ends_bracket = msg(msg.len_trim()) == '>';
    if (icq == 1) {
      if (ends_bracket) success = false;
    } else if (nrpt == 0 && ends_bracket) {
      // Two calls without a reply word may end in a hashed call only if "/P " starts within the
      // first seven places: "W9XYZ/P <K1ABC>" has it at 6 and passes.
      const int ip = msg.index("/P ");
      if (!(ip >= 1 && ip <= 7)) success = false;
    }
  }
}

void unpack_euvhf(const fstr<77>& c77, int nrx, int nthr, fstr<37>& msg, bool& success) {
  const int n12 = static_cast<int>(get_bits(c77, 1, 12));
  const int n22 = static_cast<int>(get_bits(c77, 13, 22));
  const int ir = static_cast<int>(get_bits(c77, 35, 1));
  const int irpt = static_cast<int>(get_bits(c77, 36, 3));
  const int iserial = static_cast<int>(get_bits(c77, 39, 11));
  const int igrid6 = static_cast<int>(get_bits(c77, 50, 25));
  // 18662400 is 18 * 18 * 10 * 10 * 24 * 24, the number of six-character grids, so the largest
  // valid value is one less.
  if (igrid6 >= 18662400) {
    msg.blank();
    success = false;
    return;
  }
  fstr<13> call_1, call_2;
  hash12(n12, call_1, nthr);
  hash22(n22, call_2, nthr);
  own_rule_euvhf(n12, n22, nrx, call_1, call_2);
  std::string serial = std::to_string(iserial);
  // Eleven bits hold at most 2047, so the serial never exceeds four digits and the pad count
  // cannot go below zero.
  serial.insert(0, 4 - serial.size(), '0');
  // Report and serial are joined without a space: irpt = 7 and iserial = 3 give "590003".
  const std::string cexch = std::to_string(irpt + 52) + serial;
  fstr<6> grid6;
  bool gok = false;
  to_grid6(igrid6, grid6, gok);
  success = gok;
  msg = cat({call_1.trimmed(), " ", call_2.trimmed(), ir ? " R" : "", " ", cexch, " ",
             grid6.trimmed()});
}

}  // namespace

// i3 selects the layout, and n3 matters only when i3 is 0. Combinations without a branch fail with
// a blank message. Calls may already have been saved to the slice of nthr by the time the last
// test clears success.
void unpack77(const fstr<77>& c77, int nrx, fstr<37>& msg, bool& success, int nthr, int nfreq) {
  int i3 = 0, n3 = 0;
  if (!unpack_entry(c77, msg, success, i3, n3)) return;

  if (i3 == 0 && n3 == 0) {
    unpack_free_text(c77, msg, success);
    if (!success) return;
  } else if (i3 == 0 && n3 == 1) {
    unpack_dxpedition(c77, nrx, nthr, msg, success);
  } else if (i3 == 0 && (n3 == 3 || n3 == 4)) {
    unpack_field_day(c77, n3, nthr, msg, success);
  } else if (i3 == 0 && n3 == 5) {
    unpack_telemetry(c77, msg);
  } else if (i3 == 0 && n3 == 6) {
    unpack_beacon(c77, nthr, msg, success);
    if (msg.is_blank() && !success) return;
  } else if (i3 == 1 || i3 == 2) {
    unpack_standard(c77, i3, nrx, nthr, nfreq, msg, success);
  } else if (i3 == 3) {
    unpack_rtty(c77, nthr, msg, success);
  } else if (i3 == 4) {
    unpack_nonstandard(c77, nrx, nthr, nfreq, msg, success);
  } else if (i3 == 5) {
    unpack_euvhf(c77, nrx, nthr, msg, success);
    if (msg.is_blank() && !success) return;
  } else {
    success = false;
    return;
  }
  // Applies to every layout that gets this far: a CQ whose caller is shown in brackets is not
  // accepted.
  if (msg.sub(1, 4) == "CQ <") success = false;
}

}  // namespace zv
