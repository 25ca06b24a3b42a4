// Call-sign hash and the three table lookups.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"

namespace zv {

// Turns a call text into an m-bit hash, and turns such a hash back into a call in angle brackets.
// The 10- and 12-bit lookups index their tables directly, while the 22-bit one searches a list and
// takes the first match. Each lookup starts from "<...>", so a hash that is out of range or not
// stored still gives a text to show. An nthr above 25 selects the txcalls tables.
int ihashcall(std::string_view c0, int m) {
  // Base-38 number of the first 11 characters; a character outside the
  // alphabet enters as -1 (the hash is defined for every text).
  long long n = 0;
  for (int k = 0; k < 11; ++k) {
    const char c = k < static_cast<int>(c0.size()) ? c0[static_cast<std::size_t>(k)] : ' ';
    n = 38 * n + c77::alpha_index(c77::acall, c);
  }
  // The product wraps modulo 2^64 and its top m bits are the hash, so the 10-bit hash of a call
  // equals its 22-bit hash shifted right by 12.
  const unsigned long long h = static_cast<unsigned long long>(n) * 47055833459ULL;
  return static_cast<int>(h >> (64 - m));
}

namespace c77 {
fstr<13> bracketed(std::string_view call) {
  return fstr<13>(cat({"<", trim(call), ">"}));
}
}  // namespace c77

namespace {
constexpr std::string_view kUnknown = "<...>";

void lookup_direct(const fstr<13>& slot, fstr<13>& c13) {
  if (slot.is_blank()) c13 = kUnknown;
  else c13 = c77::bracketed(slot.view());
}
}  // namespace

void hash10(int n10, fstr<13>& c13, int nthr) {
  c13 = kUnknown;
  if (n10 < 0 || n10 > 1023) return;
  const packjt77_t& t = packjt77;
  lookup_direct(nthr > 25 ? t.txcalls10(n10) : t.calls10(n10), c13);
}

void hash12(int n12, fstr<13>& c13, int nthr) {
  c13 = kUnknown;
  if (n12 < 0 || n12 > 4095) return;
  const packjt77_t& t = packjt77;
  lookup_direct(nthr > 25 ? t.txcalls12(n12) : t.calls12(n12), c13);
}

void hash22(int n22, fstr<13>& c13, int nthr) {
  c13 = kUnknown;
  if (n22 < 0) return;
  const packjt77_t& t = packjt77;
  if (nthr > 25) {
    for (int i = 1; i <= t.nztxhash && i <= c77::kNtxhash22; ++i)
      if (t.itxhash22(i) == n22) {
        c13 = c77::bracketed(t.txcalls22(i).view());
        return;
      }
  } else {
    for (int i = 1; i <= t.nzhash && i <= c77::kNhash22; ++i)
      if (t.ihash22(i) == n22) {
        c13 = c77::bracketed(t.calls22(i).view());
        return;
      }
  }
}

}  // namespace zv
