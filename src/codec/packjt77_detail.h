// Internals of the 77-bit codec shared by its source files (and tests):
// alphabets, section and multiplier tables, bit-field helpers, the
// byte-string arithmetic of free text and the per-type packers.
//
// Thread rules: the tables are constant; the helpers work on their
// arguments only.  The type packers write the transmit tables through
// save_hash_txcall when their save flag is 1 (main thread only).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/packjt77.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv::c77 {

// Alphabets; the value of a character is its 0-based position.
inline constexpr std::string_view a1 = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 37
inline constexpr std::string_view a2 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";   // 36
inline constexpr std::string_view a3 = "0123456789";                             // 10
inline constexpr std::string_view a4 = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";            // 27
inline constexpr std::string_view atext = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";  // 42
inline constexpr std::string_view acall = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/";  // 38
inline constexpr std::string_view apfx = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";     // 36

// The words of a message as split77 leaves them.
using words_t = farray<fstr<13>, 1, 19>;

// Value of c in alphabet a, -1 when absent.
inline int alpha_index(std::string_view a, char c) {
  auto p = a.find(c);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// True when every character of the text lies in the call alphabet: only
// such a call may be stored in a hash table or sent in brackets, so that
// no table ever hands a control character back to a message.
inline bool in_call_alphabet(std::string_view text) {
  for (char c : text)
    if (alpha_index(acall, c) < 0) return false;
  return true;
}

inline bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Section tables: the packer's 85 entries and the unpacker's 86.
extern const std::string_view csec_pack[85];
extern const std::array<std::string_view, 86> csec_unpack;
// Multiplier table, 171 entries (72 names, then X01..X99), numbered from 1.
const fstr<3>& cmult(int k);
inline constexpr int kNmult = 171;

// Writes value v as w binary digits at positions pos..pos+w-1 of c77
// (most significant first).  Returns false, writing nothing, when v does
// not fit (negative or 2^w or more).
template <int N>
bool put_bits(fstr<N>& c, int pos, int w, long long v) {
  if (v < 0 || (w < 63 && v >= (1LL << w))) return false;
  for (int k = w - 1; k >= 0; --k) c(pos + (w - 1 - k)) = ((v >> k) & 1) ? '1' : '0';
  return true;
}
// Reads positions pos..pos+w-1 as an unsigned binary number (the caller
// has checked that every character is "0" or "1").
template <int N>
long long get_bits(const fstr<N>& c, int pos, int w) {
  long long v = 0;
  for (int k = 0; k < w; ++k) v = (v << 1) | (c(pos + k) == '1' ? 1 : 0);
  return v;
}

// Byte-string arithmetic on big-endian base-256 numbers, 1-based bytes.
// R(1..n+1) = U(1..n) * v, v <= 256.
void mp_short_mult(std::uint8_t* r, const std::uint8_t* u, int n, int v);
// R(1..n+1) = U(1..n) + v, v <= 255.
void mp_short_add(std::uint8_t* r, const std::uint8_t* u, int n, int v);
// R(1..n) = U(1..n) / v, remainder returned in ir (0 when n <= 0).
void mp_short_div(std::uint8_t* r, const std::uint8_t* u, int n, int v, int& ir);

// Grid numbers.
bool is_grid4(std::string_view g);            // A-R A-R digit digit
bool is_grid6(std::string_view g);            // grid4 then A-X A-X
int grid4_number(std::string_view g);          // 0..32399
int grid6_number24(std::string_view g);        // base 24
int grid6_number25(std::string_view g);        // base 25; 4 characters -> subsquare 24,24

// ---- 28-bit call field pieces shared by the full and the reduced codec ----

// Standard code of a six-character text (positions from a1, a2, a3, a4,
// a4, a4); -1 when a character lies outside its position's alphabet.
int standard_code(std::string_view c6);
// NTOKENS + MAX22 + standard_code(c6), or -1 when there is no code.
int standard_field(std::string_view c6);
// Position of the area digit: the last digit from character 2 on, 0 when
// there is none.
int area_digit(const fstr<13>& c13);
// Six-character standard text of a call whose area digit stands at 2 or 3
// (" " + characters 1..5, or characters 1..6); empty when characters
// beyond the six would be cut off.
std::string standard_six(const fstr<13>& c13, int iarea);

// Directed CQ ("CQ_" with three digits or one to four letters, 4 to 7
// characters in all): its field value, kNotDirectedCq when the text is to
// be treated as a call, or kCqRefused when it has a directed-CQ shape but
// holds a character that is neither digit nor letter (no value stands for
// it).
inline constexpr int kNotDirectedCq = -1;
inline constexpr int kCqRefused = -2;
int directed_cq(const fstr<13>& c13);

// Start of unpack28 in both codecs: success true, and the text of the
// field values that need no hash table (tokens, directed CQ, standard
// calls; "QU1RK" with success false for a negative value).  Returns false,
// with c13 blank, for the values from 532444 to NTOKENS + MAX22 - 1
// (unassigned and 22-bit hashes).
bool unpack28_plain(int n28, fstr<13>& c13, bool& success);
// True when the trimmed text holds a blank (an implausible call).
bool has_inner_blank(const fstr<13>& c13);

// ---- Standard message (types 1 and 2) pieces shared by both codecs ----

// Step one of the standard packer: both words accepted as calls (chkcall,
// the tokens and CQ_ forms for word 1, or a bracketed word with its ">"
// at place 5 or later).  bc1, bc2 are the base calls; both_bracketed is
// set when both words were accepted by their brackets.
bool standard_words_ok(const words_t& w, fstr<6>& bc1, fstr<6>& bc2, bool& both_bracketed);
// A bracketed word beside a word holding "/": not a standard message.
bool slash_beside_bracket(const words_t& w);

// The grid-or-report part of a standard message.
enum class std_tail { refused, value, report };
// From the word count and the last word: value (igrid and ir set) for a
// two-word message, a grid, RRR or 73; report (report and ir set) for a
// signed report, read as a free-format integer; refused otherwise.
std_tail standard_tail(int nwords, const words_t& w, int& igrid, int& ir, int& report);
// The texts packed for the two calls: base calls, or the whole word for a
// bracketed word and for a CQ_ form in word 1.
void standard_call_texts(const words_t& w, const fstr<6>& bc1, const fstr<6>& bc2,
                         fstr<13>& call1, fstr<13>& call2);
// Writes the standard payload and sets i3 (2 when a call ends in "/P"
// after at least three characters, else 1) and n3 = 0.
void put_standard(const words_t& w, int n28a, int n28b, int ir, int igrid, int& i3, int& n3,
                  fstr<77>& c77);

// ---- Free text and unpacking pieces shared by both codecs ----

// Free text: blanks msg after character 13, packs characters 1..13 and
// sets i3 = n3 = 0.
void pack_free_text(fstr<37>& msg, int& i3, int& n3, fstr<77>& c77);
// Entry of both unpackers: success true, msg blank, and the type i3 and
// subtype n3.  False, with msg "failed unpack" and success false, when a
// payload character is neither "0" nor "1".
bool unpack_entry(const fstr<77>& c77, fstr<37>& msg, bool& success, int& i3, int& n3);
// Free-text payload to its left-adjusted text.
void free_text_of(const fstr<77>& c77, fstr<37>& msg);
// The 11-character call of type 4 from its 58-bit number, left-adjusted.
fstr<13> nonstandard_call_of(long long n58);
// Writes "/R" (i3 1) or "/P" (i3 2) at the first blank of a call when flag
// is set; returns whether that blank is at position 4 or later.
bool add_suffix(fstr<13>& call, bool flag, int i3);
// Signed report text: "+05", "-12", "+00"; three digits alone from 100 on.
std::string report_text(int r);

// Cleaning of a call before it is saved (shared by the three save routines):
// false when nothing is to be saved, also when the call holds a character
// outside the call alphabet.
bool clean_call(const fstr<13>& c13, fstr<13>& cw);

// 22-bit receive-table insertion (main thread only).
void insert_hash22(const fstr<13>& call, int n22);

// Type packers.  A packer that refuses leaves i3 at -1.
void pack77_01(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);
void pack77_03(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);
void pack77_06(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int i3_0,
               int n3_0, int ntxsave);
void pack77_1(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);
void pack77_3(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);
void pack77_4(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);
void pack77_5(int nwords, const words_t& w, int& i3, int& n3, fstr<77>& c77, int ntxsave);

// Telemetry: the first word as 18 hexadecimal digits in three groups.
// Returns 0 on success (groups filled), 1 when the first group is too
// large, -1 when the word does not read.
int read_telemetry(std::string_view word, long long& g1, long long& g2, long long& g3);

// Own-call display rules of the unpacker.
void own_rule_first_call(int n28, fstr<13>& call_1, bool& decoded);
void own_rule_dxped(int n10, int nrx, fstr<13>& call_3);
void own_rule_euvhf(int n12, int n22, int nrx, fstr<13>& call_1, fstr<13>& call_2);
void own_rule_hashed_first(int n12, int nrpt, fstr<13>& call_1, const fstr<13>& call_2);
void own_rule_hashed_second(int n12, int nrx, int nrpt, const fstr<13>& call_1,
                            fstr<13>& call_2);

// The text between a leading "<" and the first ">" (to the end of the
// word when there is no ">").
inline fstr<13> between_brackets(const fstr<13>& w) {
  const int j = w.index(">");
  const int end = j > 0 ? j - 1 : w.len_trim();
  return fstr<13>(w.sub(2, end));
}

// Bracketed form of a call: "<" + trimmed + ">", cut to 13 characters.
fstr<13> bracketed(std::string_view call);

}  // namespace zv::c77
