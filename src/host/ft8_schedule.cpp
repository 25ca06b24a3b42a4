/*
 * Plans how an FT8 request is shared among threads and keeps the message tables that pass between
 * periods. The section count is chosen first, the band is then cut into that many adjoining parts,
 * and an order puts the middle parts first. Around the decoding, ft8_rotate_periods moves the
 * previous tables aside beforehand and ft8_merge_incall gathers the results of the threads
 * afterwards.
 */
#include "host/ft8_schedule.h"

#include <algorithm>
#include <cmath>

namespace zv {

int ft8_section_count(int nft8threads, int nprocs) {
  const int p = nprocs;
  if (nft8threads != 0) {
    // A request for 12 on 8 processors gives 8; a negative number or one above kMaxSections falls
    // back to 1.
    if (nft8threads >= 1 && nft8threads <= kMaxSections) return std::max(1, std::min(nft8threads, p));
    return 1;
  }
  // Leave a few processors for the rest of the system.
  if (p <= 1) return 1;
  if (p <= 4) return p - 1;
  if (p <= 8) return p - 2;
  if (p <= 15) return p - 3;
  if (p <= 20) return p - 4;
  if (p <= 29) return p - 5;
  return kMaxSections;
}

std::vector<subband> ft8_subbands(int nfa, int nfb, int n) {
  if (n <= 1) return {{nfa, nfb}};
  // For 200 to 3000 in 4 parts the step is 700, giving 200-900, 901-1600, 1601-2300 and 2301-3000.
  const int step =
      static_cast<int>(std::lroundf(static_cast<float>(std::abs(nfb - nfa)) / static_cast<float>(n)));
  std::vector<int> b(static_cast<std::size_t>(n));  // b[k] = upper edge of sub-band k
  for (int k = 1; k <= n - 2; ++k) b[static_cast<std::size_t>(k)] = nfa + k * step;
  int last = nfa + (n - 1) * step;
  // Rounding up can carry this edge to nfb or beyond: 200 to 206 in 4 parts has step 2 and edge
  // 206. Using 205 leaves 206 for the last part.
  if (last >= nfb) last = nfb - 1;
  b[static_cast<std::size_t>(n - 1)] = last;
  std::vector<subband> out;
  out.push_back({nfa, b[1]});
  for (int k = 2; k <= n - 1; ++k)
    out.push_back({b[static_cast<std::size_t>(k - 1)] + 1, b[static_cast<std::size_t>(k)]});
  out.push_back({b[static_cast<std::size_t>(n - 1)] + 1, nfb});
  return out;
}

std::vector<int> ft8_section_order(int n) {
  std::vector<int> order;
  if (n <= 3) {
    for (int k = 1; k <= std::max(n, 1); ++k) order.push_back(k);
    return order;
  }
  if (n % 2 == 0) {
    const int m = n / 2;
    // For n = 8 the order is 4, 5, 3, 6, 2, 7, 1, 8.
    order.push_back(m);
    for (int d = 1; m - d >= 1; ++d) {
      order.push_back(m + d);
      order.push_back(m - d);
    }
    order.push_back(n);
    return order;
  }
  if (n >= 13) {
    order = ft8_section_order(n - 1);
    order.push_back(n);
    return order;
  }
  const int m = (n + 1) / 2;
  order.push_back(m);
  for (int d = 1; m - d >= 1; ++d) {
    order.push_back(m - d);
    // For n = 7 the order is 4, 3, 5, 2, 6, 1, 7; without this exit 7 would be added twice.
    if (m - d == 1) break;
    order.push_back(m + d);
  }
  order.push_back(n);
  return order;
}

void ft8_rotate_periods(ft8_mod1_t& s, int nsec, bool& firstsd) {
  auto clear_flags = [](farray<ft8::period_msg, 1, ft8::kNmsgHistory>& t) {
    for (int i = 1; i <= ft8::kNmsgHistory; ++i) t(i).flag = 0;
  };
  if (firstsd) {
    // Only now do the current-period tables start to mean anything.
    clear_flags(s.even);
    clear_flags(s.odd);
    firstsd = false;
  }
  if (nsec == 0 || nsec == 30) {
    // The copy must be made before the flags are cleared, or the messages of the earlier period
    // would be lost.
    s.evencopy = s.even;
    clear_flags(s.even);
  } else if (nsec == 15 || nsec == 45) {
    s.oddcopy = s.odd;
    clear_flags(s.odd);
  } else {
    clear_flags(s.odd);
    clear_flags(s.even);
    clear_flags(s.oddcopy);
    clear_flags(s.evencopy);
  }
}

void ft8_merge_incall(ft8_mod1_t& s, int numthreads) {
  for (int t = 1; t <= numthreads; ++t) {
    const int base = s.maskincallthr(t - 1);
    const int slice = s.maskincallthr(t) - base - 1;
    // Limits the count to the thread's own slice, so that entries of the next thread are not read.
    const int c = std::clamp(s.nincallthr(t), 0, slice);
    for (int m = 1; m <= c; ++m) {
      // Shifts from the end so that no entry is overwritten before it is moved; the newest ends at
      // 1 and the one at 30 drops out.
      for (int i = 30; i >= 2; --i) s.incall(i) = s.incall(i - 1);
      s.incall(1).dt = s.xdtincall(base + m);
      s.incall(1).msg = s.msgincall(base + m);
    }
  }
}

}  // namespace zv
