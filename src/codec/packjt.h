// The 72-bit message of JT65, JT9 and JT10 (module packjt), Maidenhead
// grid conversions, Gray coding of channel symbols and the normalisation
// of 22-character message texts.
//
// The 72-bit message is two 28-bit call fields nc1, nc2 and a 16-bit grid
// field ng, most significant bit first, carried as twelve 6-bit symbols
// dat(1..12) (32-bit integers 0..63).  Call fields below NBASE hold a
// standard call of up to six characters; values above it hold "CQ",
// "QRZ", "DE", CQ nnn and the CQ/QRZ/DE forms with an arbitrary ("type-2")
// prefix or suffix.  The grid field holds a square (below NGBASE), a
// report, "RO", "RRR", "73", or (bit 15 set) the tail of a 13-character
// free text.  Prefixes from the prefix table and one-character suffixes
// from the suffix table ("type-1" affixes) travel as squares at 85 deg
// north or more; reports outside -30..-1 as squares of the fields KA/LA.
//
// Conventions
// - Texts are blank-padded fstr of the stated length: messages 22, words
//   12, squares 4, locators 6 (grid2deg reads any length as 8).
// - Arrays are passed as a pointer to their element 1 (dat(1..12),
//   ia(1..n), sym(1..nsymd)); a farray<int,1,12> is passed as .data().
// - Bit vectors hold one byte per bit, 0 or 1.
// - Longitude in degrees WEST (positive west of Greenwich), latitude in
//   degrees north, both float.
//
// Failures are results, never a stop of the process: a word that is not a
// call or grid sets the routine's `text` flag (the message becomes free
// text); a control character (code below 32) in the prefix or suffix of a
// compound call makes getpfx1 and packmsg return false (the message
// cannot be packed).  unpackmsg never writes a control character: a
// prefix the codec can only show as zero bytes is shown as blanks.
//
// Thread rules: no routine here keeps state between calls or writes
// anything but its own arguments; the tables below are constant.  Every
// routine may run on any number of threads at once (the JT65 and JT9
// decoders call them concurrently in the combined mode).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/bounds.h"
#include "support/fstr.h"

namespace zv {

// 37*36*10*27*27*27: the number of standard call numbers.
inline constexpr int NBASE = 262177560;
// 180*180: the number of grid squares.
inline constexpr int NGBASE = 32400;

namespace packjt {
// Constant tables of the call fields (defined in packjt_tables.cpp).
// pfx(i), i = 1..339: the table prefixes, coded by their position.
// Use pfx_entry(i) for 1-based access.
extern const std::array<std::string_view, 339> pfx;
inline std::string_view pfx_entry(int i) {
  ZV_CHECK_INDEX("pfx", i, 1, 339);
  return pfx[static_cast<std::size_t>(i - 1)];
}
// The table suffixes, coded 400 + position ("P" 401 ... "A" 412).
inline constexpr std::string_view sfx = "P0123456789A";
// The added prefix (code 449): never set, eight zero bytes for the life
// of the process.
inline constexpr std::string_view addpfx{"\0\0\0\0\0\0\0\0", 8};
}  // namespace packjt

// ---- Grids, Gray code, message formatting --------------------------------

// Locator (any length, read as 8 characters: field, square, subsquare,
// extended digits; missing parts read as "ll" and "55") -> position of
// that point [deg west, deg north].  No character is validated.
void grid2deg(std::string_view grid, float& dlong, float& dlat);
// Position [deg west, deg north] -> six-character locator.  dlong is
// wrapped once into -180..180.
void deg2grid(float dlong, float dlat, fstr<6>& grid);

// Gray code of n (idir > 0) or its inverse (idir <= 0); 0 <= n < 65536.
int igray(int n, int idir);
// ib(i) = igray(ia(i), idir) for i = 1..n; ia and ib may be the same.
void graycode(const int* ia, int n, int idir, int* ib);
// The same in place on isym(1..n).
void graycode65(int* isym, int n, int idir);

// Upper-cases a..z, sets iz to the position of the last non-blank (22 for
// an all-blank text) and closes up to five doubled blanks within 1..iz.
void fmtmsg(fstr<22>& msg, int& iz);

// ---- Call fields, prefixes and suffixes ----------------------------------

// Character code for calls and affixes: digits 0..9, letters (either case)
// 10..35, any other character of code 32 or above 36; -1 for a control
// character (code below 32), which no call field can carry.
int nchar(char c);

// Packs the first six characters of callsign (rewritten in place: "3DA0"
// and "3X" calls are shortened to their coded form) into ncall.  Returns
// true when ncall was set; false with text = true when the word is not a
// call (ncall unchanged).  Control characters always fail the position
// rules, so they give false, never a stop.
bool packcall(fstr<6>& callsign, int& ncall, bool& text);
bool packcall(fstr<12>& callsign, int& ncall, bool& text);
// Call field -> word ("......" for values without meaning), field kind
// iv2 (0 plain, 1..3 CQ/QRZ/DE with prefix, 4..6 with suffix, 7 DE) and
// the type-2 affix psfx.
void unpackcall(int ncall, fstr<12>& word, int& iv2, fstr<4>& psfx);

// Splits a prefix or suffix off callsign.  k: 0 none, 1..339 table
// prefix, 401..412 table suffix, 449 added prefix, a type-2 code, or -1
// for a compound word that cannot be coded; nv2: 1 none, 2 table prefix,
// 3 table suffix, 4 other prefix, 5 other suffix.  Returns false (k = -1,
// nv2 = 1) when a type-2 affix holds a control character: the word
// cannot be packed.
bool getpfx1(fstr<12>& callsign, int& k, int& nv2);
// Adds the prefix or suffix that type-1 code k0 (1..900; 451..900 are the
// second word's codes) names.  Code 449 puts the added prefix, eight zero
// bytes, in front of the call; other codes leave callsign unchanged.
void getpfx2(int k0, fstr<12>& callsign);
// Another coding of a compound call (slash at position 1..9 of call1):
// the call number of the base call ncall (left unchanged when the base is
// not a call), a 16-bit affix value ng and an overflow bit nadd.  A
// one-character suffix gives ng 27232 + its code (38 for other than a
// digit or letter), two characters after the slash ng 60026 + their value
// as two digits, a prefix 37*37*p1 + 37*p2 + p3 of its first three
// characters, right-aligned (bit 15 moved to nadd).  Returns false, with
// ncall, ng and nadd 0, when call1 has no slash at positions 1..9.
// Nothing in the engine packs with it.
bool packpfx(const fstr<12>& call1, int& ncall, int& ng, int& nadd);

// ---- Grid, report and free-text fields -----------------------------------

// Grid word (4 characters; rewritten to its KA/LA square for a report
// outside -30..-1) -> ng.  text = true (ng unchanged) when the word is
// neither a square nor a report.
void packgrid(fstr<4>& grid, int& ng, bool& text);
// ng -> square, report, "RO", "RRR", "73" or blanks.  Also decodes the
// 15-bit grid field of the Fox's message.
void unpackgrid(int ng, fstr<4>& grid);
// Type-1 affix code (1..900) of a locator at 85 deg north or more, else 0.
void grid2k(const fstr<6>& grid, int& k);
// k (1..900) -> a locator whose square grid2k reads back as k.
void k2grid(int k, fstr<6>& grid);
// First 13 characters of msg -> three numbers (42-character alphabet
// "0-9A-Z +-./?"; any other character counts as blank); nc3 keeps 15 bits.
void packtext(const fstr<22>& msg, int& nc1, int& nc2, int& nc3);
// Inverse; nc3 may still carry the free-text flag (bit 15).
void unpacktext(int nc1, int nc2, int nc3, fstr<22>& msg);
// A small code -70..-31 for the squares "AA00".."DA90" of the form letter,
// "A", digit, "0": n = -(10 * (letter - 'A') + digit) - 31, from the
// character codes of characters 1 and 3 (nothing is validated).
void grid2n(const fstr<4>& grid, int& n);
// Inverse of grid2n.  An n outside -70..-31 stops the process with
// "Error in n2grid" on standard error.  Nothing in the engine uses either.
void n2grid(int n, fstr<4>& grid);

// ---- The 72-bit message --------------------------------------------------

// Message text -> dat(1..12) and type itype (1 standard, 2 table prefix,
// 3 table suffix, 4 other prefix, 5 other suffix, 6 free text).  msg0 is
// not changed.  Returns false when the message cannot be packed (a control
// character in a compound call's affix): then itype = 0 and dat(1..12) =
// 0, which the caller must not send or compare.
bool packmsg(const fstr<22>& msg0, int* dat, int& itype);
// dat(1..12), each 0..63 -> message text.  Never writes a character below
// code 32.
void unpackmsg(const int* dat, fstr<22>& msg);
// A message a synthesiser is asked to send -> dat(1..12) and the text
// they unpack to.  Returns false with a reason when the message is empty,
// longer than 22 characters or cannot be packed.
bool pack_sent_message(std::string_view message, int* dat, fstr<22>& msgsent, std::string& error);

// sym(i), i = 1..nsymd = the next m0 bytes of dbits read as bits, first
// most significant (0 when m0 < 1).
void packbits(const std::int8_t* dbits, int nsymd, int m0, int* sym);
// Inverse: writes nsymd*m0 bytes, bit m0-1 of each symbol first.
void unpackbits(const int* sym, int nsymd, int m0, std::int8_t* dbits);
// A 28-bit and a 22-bit number -> dat(1..11) bytes (7 used, 4 zero).
void pack50(int ncall, int nextra, std::int8_t* dat);

}  // namespace zv
