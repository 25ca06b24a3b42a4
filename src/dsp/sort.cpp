// Index sort, Shell sort and percentile.
//
// The exact partitioning steps of indexx matter: callers pick elements by
// rank and rely on the order equal keys come out in.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "dsp/dsp.h"
#include "support/fmath.h"

namespace zv {

void indexx(const float* arr, int n, int* indx) {
  constexpr int kMinPartition = 7;  // shorter stretches by straight insertion
  constexpr int kNstack = 50;
  // 1-based views of the caller's arrays.
  auto ix = [indx](int i) -> int& { return indx[i - 1]; };
  auto key = [arr, indx](int i) { return arr[indx[i - 1] - 1]; };

  for (int j = 1; j <= n; ++j) ix(j) = j;
  int istack[kNstack];
  int jstack = 0;
  int l = 1;
  int ir = n;
  for (;;) {
    if (ir - l < kMinPartition) {
      for (int j = l + 1; j <= ir; ++j) {
        const int t = ix(j);
        const float a = arr[t - 1];
        int i = j - 1;
        for (; i >= l; --i) {
          if (!(key(i) > a)) break;
          ix(i + 1) = ix(i);
        }
        ix(i + 1) = t;
      }
      if (jstack == 0) return;
      ir = istack[--jstack];
      l = istack[--jstack];
      continue;
    }
    const int k = (l + ir) / 2;
    std::swap(ix(k), ix(l + 1));
    if (key(l + 1) > key(ir)) std::swap(ix(l + 1), ix(ir));
    if (key(l) > key(ir)) std::swap(ix(l), ix(ir));
    if (key(l + 1) > key(l)) std::swap(ix(l), ix(l + 1));
    const int t = ix(l);
    const float a = arr[t - 1];
    int i = l + 1;
    int j = ir;
    for (;;) {
      do ++i; while (key(i) < a);
      do --j; while (key(j) > a);
      if (j < i) break;
      std::swap(ix(i), ix(j));
    }
    ix(l) = ix(j);
    ix(j) = t;
    if (jstack + 2 > kNstack) {
      std::fputs("NSTACK too small in indexx\n", stderr);
      std::exit(1);
    }
    if (ir - i + 1 >= j - l) {
      istack[jstack++] = i;
      istack[jstack++] = ir;
      ir = j - 1;
    } else {
      istack[jstack++] = l;
      istack[jstack++] = j - 1;
      l = i;
    }
  }
}

void shell(int n, float* a) {
  auto e = [a](int i) -> float& { return a[i - 1]; };
  // Grow the increment past n, then passes with ..., 40, 13, 4, 1.
  int inc = 1;
  do inc = 3 * inc + 1; while (inc <= n);
  do {
    inc /= 3;
    for (int i = inc + 1; i <= n; ++i) {
      const float v = e(i);
      int j = i;
      while (j > inc && e(j - inc) > v) {
        e(j) = e(j - inc);
        j -= inc;
      }
      e(j) = v;
    }
  } while (inc > 1);
}

void pctile(const float* x, int npts, int npct, float& xpct) {
  if (npts <= 0 || npct < 0 || npct > 100) {
    xpct = 1.0f;
    return;
  }
  int j = nint((static_cast<float>(npts) * 0.01f) * static_cast<float>(npct));
  if (j < 1) j = 1;
  if (j > npts) j = npts;
  std::vector<float> tmp(x, x + npts);
  // Selecting the j-th smallest gives the value the full sort puts there,
  // in linear time.  Not with a NaN (no order to select by) nor when that
  // value is a zero (+0 and -0 are equal, and which one lands at j depends
  // on the sort's moves): those keep the sort.
  if (std::none_of(tmp.begin(), tmp.end(), [](float v) { return std::isnan(v); })) {
    std::nth_element(tmp.begin(), tmp.begin() + (j - 1), tmp.end());
    if (tmp[static_cast<std::size_t>(j - 1)] != 0.0f) {
      xpct = tmp[static_cast<std::size_t>(j - 1)];
      return;
    }
    tmp.assign(x, x + npts);
  }
  shell(npts, tmp.data());
  xpct = tmp[static_cast<std::size_t>(j - 1)];
}

}  // namespace zv
