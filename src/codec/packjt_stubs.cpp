// Placeholder bodies of the 72-bit codec; replaced file by file.
#include "codec/packjt.h"

namespace zv {
namespace packjt {
// Answers the 72-bit codec's calls with fixed results: numbers become 0, texts become blank, and
// the call and grid packers set text to true, which sends a message down the free-text path. The
// table has its full 339 entries, each an empty view.
const std::array<std::string_view, 339> pfx{};
}
void grid2deg(std::string_view, float& dlong, float& dlat) { dlong = 0; dlat = 0; }
void deg2grid(float, float, fstr<6>& grid) { grid.blank(); }
int igray(int n, int) { return n; }
void graycode(const int*, int, int, int*) {}
void graycode65(int*, int, int) {}
void fmtmsg(fstr<22>&, int& iz) { iz = 22; }
int nchar(char) { return 36; }
// The int output is not written, so it must not be read after the false return.
bool packcall(fstr<6>&, int&, bool& text) { text = true; return false; }
bool packcall(fstr<12>&, int&, bool& text) { text = true; return false; }
void unpackcall(int, fstr<12>& word, int& iv2, fstr<4>& psfx) { word.blank(); iv2 = 0; psfx.blank(); }
// Returning true matters: packmsg refuses the whole message on false, while nv2 = 1 with k = 0
// means a call without an affix.
bool getpfx1(fstr<12>&, int& k, int& nv2) { k = 0; nv2 = 1; return true; }
void getpfx2(int, fstr<12>&) {}
void packgrid(fstr<4>&, int&, bool& text) { text = true; }
void unpackgrid(int, fstr<4>& grid) { grid.blank(); }
void grid2k(const fstr<6>&, int& k) { k = 0; }
void k2grid(int, fstr<6>& grid) { grid.blank(); }
void packtext(const fstr<22>&, int& nc1, int& nc2, int& nc3) { nc1 = nc2 = nc3 = 0; }
void unpacktext(int, int, int, fstr<22>& msg) { msg.blank(); }
bool packmsg(const fstr<22>&, int*, int& itype) { itype = 0; return false; }
void unpackmsg(const int*, fstr<22>& msg) { msg.blank(); }
void packbits(const std::int8_t*, int, int, int*) {}
void unpackbits(const int*, int, int, std::int8_t*) {}
void pack50(int, int, std::int8_t*) {}
}  // namespace zv
