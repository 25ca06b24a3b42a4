// Heard-call merge between the per-thread saved calls and the receive
// tables, with the resolution of pending special messages; and the split
// of the request's active-call list.
#include <algorithm>
#include <cstdlib>

#include "codec/packjt77.h"
#include "codec/packjt77_detail.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

constexpr int kNspecial = 12;

// Parity of the period: FT8 periods at second 0 or 30, and FT4 periods at
// 0, 15, 30 or 45, are parity 0.
int period_parity(int nmode, int nsec) {
  if (nmode == 8) return (nsec == 0 || nsec == 30) ? 0 : 1;
  return (nsec == 0 || nsec == 15 || nsec == 30 || nsec == 45) ? 0 : 1;
}

// Removes the first resolved (negative-frequency) entry, keeping the
// pending ones in order at the front.
void compact_specials() {
  auto& f = ft8_mod1.nfspecial;
  auto& h = ft8_mod1.n10special;
  auto& p = ft8_mod1.nispecial;
  int first = 0;
  for (int k = 1; k <= kNspecial - 1; ++k)
    if (f(k) < 0) {
      first = k;
      break;
    }
  if (first == 0) return;
  for (int k = first; k <= kNspecial - 1; ++k) {
    f(k) = f(k + 1);
    h(k) = h(k + 1);
    p(k) = p(k + 1);
  }
  f(kNspecial) = -4;
  h(kNspecial) = -4;
  p(kNspecial) = -4;
}

void resolve_special(int k, const fstr<13>& call, int n10) {
  packjt77.calls10(n10) = call;
  ft8_mod1.nfspecial(k) = -4;
  ft8_mod1.nispecial(k) = -4;
}

bool frequency_matches(int d, bool lcommon) {
  if (d <= 3) return true;
  if (lcommon) return false;
  return (d >= 57 && d <= 63) || (d >= 117 && d <= 123);
}

void prepare_own_calls() {
  packjt77_t& t = packjt77;
  t.mycall13 = cat({ft8_mod1.mycall.view(), " "});
  t.dxcall13 = cat({ft8_mod1.hiscall.view(), " "});

  if (!(t.mycall13 == t.mycall13_0)) {
    if (t.mycall13.len_trim() >= 3) {
      t.mycall13_0 = t.mycall13;
      fstr<13> cw;
      // A call the cleaning rejects (first character blank) has no valid
      // hashes: no own-call substitution is made for it.
      if (c77::clean_call(t.mycall13, cw)) {
        t.mycall13_set = 1;
        save_hash_mycall(t.mycall13, t.hashmy10, t.hashmy12, t.hashmy22);
      } else {
        t.mycall13_set = 0;
      }
    } else {
      t.mycall13_set = 0;
    }
  }

  if (!(t.dxcall13 == t.dxcall13_0)) {
    if (t.dxcall13.len_trim() >= 3) {
      t.dxcall13_0 = t.dxcall13;
      t.hashdx10 = ihashcall(t.dxcall13.view(), 10);
      t.hashdx12 = ihashcall(t.dxcall13.view(), 12);
      int n10 = 0, n12 = 0, n22 = 0;
      save_hash_mycall(t.dxcall13, n10, n12, n22);
      t.dxcall13_set = 1;
    } else {
      t.dxcall13_set = 0;
    }
  } else if (t.dxcall13.len_trim() < 3) {
    t.dxcall13_set = 0;
  }
}

}  // namespace

void fillhash(int numthreads, bool lmerge, int nmode, int nsec) {
  packjt77_t& t = packjt77;
  const int nthreads = std::clamp(numthreads, 0, c77::kNthreads);

  if (!lmerge) {
    t.nlast_calls.fill(0);
    prepare_own_calls();
    return;
  }

  const int p = period_parity(nmode, nsec);
  auto& nfs = ft8_mod1.nfspecial;
  auto& n10s = ft8_mod1.n10special;
  auto& nis = ft8_mod1.nispecial;

  // Step 1: a call heard at a related frequency in a period of the same
  // parity supplies the hashed call of a pending special message.
  int nresolved = 0;
  for (int k = 1; k <= kNspecial && nfs(k) > -3; ++k) {
    bool done = false;
    for (int th = 1; th <= nthreads && !done; ++th) {
      const int i0 = nthr_slice_begin(th);
      for (int i = i0 + 1; i <= i0 + t.nlast_calls(th) && !done; ++i) {
        const int f = t.nfreq_last_calls(i);
        if (f < -1) continue;
        if (!frequency_matches(std::abs(f - nfs(k)), t.lcommonft8b)) continue;
        if (nis(k) != p) continue;
        const int h = n10s(k);
        if (h < 0 || h > 1023 || h != ihashcall(t.last_calls(i).view(), 10)) continue;
        if (t.last_calls(i) == t.mycall13) continue;
        resolve_special(k, t.last_calls(i), h);
        t.nfreq_last_calls(i) = -4;
        ++nresolved;
        done = true;
      }
    }
  }
  for (int r = 0; r < nresolved; ++r) compact_specials();

  // Step 2: merge every saved call, resolving pending specials through the
  // parity flag on the way.
  nresolved = 0;
  for (int th = 1; th <= nthreads; ++th) {
    const int i0 = nthr_slice_begin(th);
    for (int i = i0 + 1; i <= i0 + t.nlast_calls(th); ++i) {
      const fstr<13> call = t.last_calls(i);
      const int flag = t.i10_last_calls(i);
      if (flag == 1 || (flag == -1 && !t.lcommonft8b)) {
        const int h = ihashcall(call.view(), 10);
        const int want = flag == 1 ? p : 1 - p;
        for (int k = 1; k <= kNspecial; ++k) {
          if (n10s(k) < 0 || n10s(k) > 1023 || n10s(k) != h) continue;
          if (nis(k) != want || call == t.mycall13) continue;
          resolve_special(k, call, h);
          t.i10_last_calls(i) = 0;
          ++nresolved;
          break;
        }
      }
      if (!(call == t.mycall13)) t.calls12(ihashcall(call.view(), 12)) = call;
      c77::insert_hash22(call, ihashcall(call.view(), 22));
    }
  }
  for (int r = 0; r < nresolved; ++r) compact_specials();
}

void parse_actcall(farray<fstr<13>, 1, 5>& calls) {
  calls.fill(fstr<13>());
  const fstr<64>& a = ft8_mod1.actcall;
  const int n = a.len_trim();
  if (n < 3) return;
  // Items that run to the end stop before the first blank.
  const int e = a.index(" ") - 1;
  auto next_comma = [&](int after) {
    if (after >= 64) return 0;
    const int j = text_index(a.from(after + 1), ",");
    return j == 0 ? 0 : after + j;
  };
  const int c1 = next_comma(0);
  if (c1 == 0) {
    calls(1) = a.sub(1, e);
    return;
  }
  calls(1) = a.sub(1, c1 - 1);
  int prev = c1;
  for (int k = 2; k <= 4; ++k) {
    const int c = next_comma(prev);
    if (c == 0) {
      calls(k) = a.sub(prev + 1, e);
      return;
    }
    calls(k) = a.sub(prev + 1, c - 1);
    prev = c;
  }
  // Output 5 takes the rest of the list, further commas included.
  if (n == 64)
    calls(5) = prev == 52 ? a.sub(53, 64) : std::string_view();
  else
    calls(5) = a.sub(prev + 1, e);
}

}  // namespace zv
