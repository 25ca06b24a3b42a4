// Temporary bodies of the codec routines not yet written.
#include "codec/packjt77.h"

namespace zv {

// Gives the 77-bit codec's entry points bodies that convert nothing: packers produce type 0 with a
// field of zeros, unpackers clear or fill the text and set success to false, and the hash routines
// store nothing. No state is kept, so calls may come in any order.
int ihashcall(std::string_view, int) { return 0; }
void hash10(int, fstr<13>& c13, int) { c13 = "<...>"; }
void hash12(int, fstr<13>& c13, int) { c13 = "<...>"; }
void hash22(int, fstr<13>& c13, int) { c13 = "<...>"; }
void save_hash_call(const fstr<13>&, int, int, int) {}
void save_hash_txcall(const fstr<13>&, int&, int&, int&, int) {}
void save_hash_mycall(const fstr<13>&, int&, int&, int&) {}
void clearhash() {}
void fillhash(int, bool, int, int) {}
void parse_actcall(farray<fstr<13>, 1, 5>& calls) { calls.fill(fstr<13>()); }
void pack28(fstr<13>&, int& n28, int) { n28 = 0; }
void unpack28(int, fstr<13>& c13, bool& success, int) { c13 = "QU1RK"; success = false; }
// The field is filled with the character '0', not zero bytes, because readers of c77 compare its
// positions with '1'.
void pack77(const fstr<37>&, int& i3, int& n3, fstr<77>& c77, int) { i3 = 0; n3 = 0; c77 = fstr<77>(std::string(77, '0')); }
// With nwords at 0, a caller that tests for 2 to 4 words, as pack77_1 does, takes no standard
// form.
void split77(fstr<37>&, int& nwords, farray<fstr<13>, 1, 19>& w) { nwords = 0; w.fill(fstr<13>()); }
void chkcall(const fstr<13>& w, fstr<6>& bc, bool& cok) { bc = w; cok = false; }
void packtext77(const fstr<13>&, fstr<71>& c71) { c71 = fstr<71>(std::string(71, '0')); }
void unpacktext77(const fstr<71>&, fstr<13>& c13) { c13.blank(); }
void unpack77(const fstr<77>&, int, fstr<37>& msg, bool& success, int, int) { msg.blank(); success = false; }
// The flag is left as it was, so the caller's initial value stands.
void chknstdcall(const fstr<13>&, bool&) {}
void msgparser(fstr<37>&, fstr<37>&, int&) {}
void to_grid4(int, fstr<4>& g, bool& ok) { g.blank(); ok = false; }
void to_grid6(int, fstr<6>& g, bool& ok) { g.blank(); ok = false; }
void to_grid(int, fstr<6>& g, bool& ok) { g.blank(); ok = false; }
void pack77sd(const fstr<37>&, int& i3, int& n3, fstr<77>& c77) { i3 = 0; n3 = 0; c77 = fstr<77>(std::string(77, '0')); }
void unpack77sd(const fstr<77>&, fstr<37>& msg, bool& success) { msg.blank(); success = false; }

}  // namespace zv
