// Saving calls: the per-thread saved-call slices, the receive tables (own
// and partner call) and the transmit tables; clearing of the receive side.
#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace c77 {

bool clean_call(const fstr<13>& c13, fstr<13>& cw) {
  if (c13(1) == ' ' || c13.sub(1, 5) == "<...>") return false;
  cw = c13;
  if (cw(1) == '<') cw = cw.from(2);
  const int i = cw.index(">");
  if (i > 0) cw.set(i, 13, "");
  return cw.len_trim() >= 3 && in_call_alphabet(cw.view());
}

namespace {
// Shared by the receive (1000 slots) and transmit (5 slots) 22-bit tables:
// a known hash gets the new call in place, a new one goes to the front.
template <long N>
void insert22(farray<fstr<13>, 1, N>& calls, farray<int, 1, N>& ihash, int& nz,
              const fstr<13>& call, int n22) {
  bool found = false;
  for (long i = 1; i <= N; ++i)
    if (ihash(i) == n22) {
      calls(i) = call;
      found = true;
    }
  if (found) return;
  for (int i = nz; i >= 2; --i) {
    ihash(i) = ihash(i - 1);
    calls(i) = calls(i - 1);
  }
  ihash(1) = n22;
  calls(1) = call;
  if (nz < N) ++nz;
}
}  // namespace

void insert_hash22(const fstr<13>& call, int n22) {
  insert22(packjt77.calls22, packjt77.ihash22, packjt77.nzhash, call, n22);
}

}  // namespace c77

void save_hash_call(const fstr<13>& c13, int iflag, int nthr, int nfreq) {
  if (nthr < 1 || nthr > c77::kNthreads) return;
  fstr<13> cw;
  if (!c77::clean_call(c13, cw)) return;
  packjt77_t& t = packjt77;
  const int n = nthr_slice_begin(nthr) + t.nlast_calls(nthr);
  if (n >= nthr_slice_end(nthr)) return;  // slice full: dropped for this period
  t.nlast_calls(nthr) += 1;
  t.last_calls(n + 1) = cw;
  t.i10_last_calls(n + 1) = static_cast<std::int8_t>(iflag);
  t.nfreq_last_calls(n + 1) = nfreq;
}

void save_hash_mycall(const fstr<13>& c13, int& n10, int& n12, int& n22) {
  fstr<13> cw;
  if (!c77::clean_call(c13, cw)) return;
  packjt77_t& t = packjt77;
  const bool own = cw == t.mycall13;
  n12 = ihashcall(cw.view(), 12);
  if (!own) t.calls12(n12) = cw;
  n10 = ihashcall(cw.view(), 10);
  // The own call takes a 10-bit slot only when it is free.
  if (t.calls10(n10).is_blank() || !own) t.calls10(n10) = cw;
  n22 = ihashcall(cw.view(), 22);
  c77::insert_hash22(cw, n22);
}

void save_hash_txcall(const fstr<13>& c13, int& n10, int& n12, int& n22, int nsave) {
  fstr<13> cw;
  if (!c77::clean_call(c13, cw)) return;
  n12 = ihashcall(cw.view(), 12);
  if (nsave == 0) return;
  packjt77_t& t = packjt77;
  const bool own = cw == t.mycall13;
  if (!own) t.txcalls12(n12) = cw;
  n10 = ihashcall(cw.view(), 10);
  if (!own) t.txcalls10(n10) = cw;
  n22 = ihashcall(cw.view(), 22);
  c77::insert22(t.txcalls22, t.itxhash22, t.nztxhash, cw, n22);
}

void clearhash() {
  packjt77_t& t = packjt77;
  t.ihash22.fill(-1);
  t.calls22.fill(fstr<13>());
  t.calls12.fill(fstr<13>());
  t.calls10.fill(fstr<13>());
  t.i10_last_calls.fill(0);
  t.nfreq_last_calls.fill(-4);
  ft8_mod1.nfspecial.fill(-4);
  ft8_mod1.n10special.fill(-4);
}

}  // namespace zv
