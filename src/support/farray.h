// Arrays indexed with the bounds the decoder descriptions use.
//
// farray<T, Lo, Hi> holds Hi-Lo+1 elements indexed Lo..Hi with operator(),
// so a loop can be written `for (int i = 1; i <= 79; ++i) itone(i)` or over
// -800..4000 exactly as the algorithm states it.  Multi-dimensional arrays
// are column-major (the first index varies fastest), so that column j of a
// 2-D array is a contiguous run that can be handed to a routine as a
// 1-D array through col().
//
// fspan<T> is a non-owning view with runtime bounds for routine arguments
// ("a real array x(n)"), and fvec<T> an owning heap array with runtime
// bounds for work areas too large for the stack.
//
// Thread rules: none of these types synchronise; they are plain storage.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "support/bounds.h"

namespace zv {

template <typename T>
class fspan {
 public:
  fspan() = default;
  fspan(T* first, long lo, long hi) : p_(first), lo_(lo), hi_(hi) {}
  T& operator()(long i) const {
    ZV_CHECK_INDEX("fspan", i, lo_, hi_);
    return p_[i - lo_];
  }
  T* ptr(long i) const { return p_ + (i - lo_); }
  T* data() const { return p_; }
  long lo() const { return lo_; }
  long hi() const { return hi_; }
  long size() const { return hi_ - lo_ + 1; }
  T* begin() const { return p_; }
  T* end() const { return p_ + size(); }

 private:
  T* p_ = nullptr;
  long lo_ = 1;
  long hi_ = 0;
};

template <typename T, long Lo, long Hi>
struct farray {
  static_assert(Hi >= Lo, "empty farray");
  static constexpr long lo = Lo;
  static constexpr long hi = Hi;
  static constexpr long n = Hi - Lo + 1;
  T a[n];

  T& operator()(long i) {
    ZV_CHECK_INDEX("farray", i, Lo, Hi);
    return a[i - Lo];
  }
  const T& operator()(long i) const {
    ZV_CHECK_INDEX("farray", i, Lo, Hi);
    return a[i - Lo];
  }
  // Address of element i, for handing a tail of the array to a routine.
  T* ptr(long i) { return a + (i - Lo); }
  const T* ptr(long i) const { return a + (i - Lo); }
  T* data() { return a; }
  const T* data() const { return a; }
  static constexpr long size() { return n; }
  T* begin() { return a; }
  T* end() { return a + n; }
  const T* begin() const { return a; }
  const T* end() const { return a + n; }
  void fill(const T& v) { std::fill(a, a + n, v); }
  fspan<T> span() { return fspan<T>(a, Lo, Hi); }
  fspan<const T> span() const { return fspan<const T>(a, Lo, Hi); }
};

// Column-major 2-D array: element (i, j) follows (i-1, j) in memory.
template <typename T, long Lo1, long Hi1, long Lo2, long Hi2>
struct farray2 {
  static_assert(Hi1 >= Lo1 && Hi2 >= Lo2, "empty farray2");
  static constexpr long n1 = Hi1 - Lo1 + 1;
  static constexpr long n2 = Hi2 - Lo2 + 1;
  static constexpr long n = n1 * n2;
  T a[n];

  T& operator()(long i, long j) {
    ZV_CHECK_INDEX("farray2 dim 1", i, Lo1, Hi1);
    ZV_CHECK_INDEX("farray2 dim 2", j, Lo2, Hi2);
    return a[(i - Lo1) + n1 * (j - Lo2)];
  }
  const T& operator()(long i, long j) const {
    ZV_CHECK_INDEX("farray2 dim 1", i, Lo1, Hi1);
    ZV_CHECK_INDEX("farray2 dim 2", j, Lo2, Hi2);
    return a[(i - Lo1) + n1 * (j - Lo2)];
  }
  // Column j as a 1-D view indexed Lo1..Hi1.
  fspan<T> col(long j) {
    ZV_CHECK_INDEX("farray2 column", j, Lo2, Hi2);
    return fspan<T>(a + n1 * (j - Lo2), Lo1, Hi1);
  }
  fspan<const T> col(long j) const {
    ZV_CHECK_INDEX("farray2 column", j, Lo2, Hi2);
    return fspan<const T>(a + n1 * (j - Lo2), Lo1, Hi1);
  }
  T* data() { return a; }
  const T* data() const { return a; }
  static constexpr long size() { return n; }
  T* begin() { return a; }
  T* end() { return a + n; }
  const T* begin() const { return a; }
  const T* end() const { return a + n; }
  void fill(const T& v) { std::fill(a, a + n, v); }
};

// Column-major 3-D array.
template <typename T, long Lo1, long Hi1, long Lo2, long Hi2, long Lo3, long Hi3>
struct farray3 {
  static constexpr long n1 = Hi1 - Lo1 + 1;
  static constexpr long n2 = Hi2 - Lo2 + 1;
  static constexpr long n3 = Hi3 - Lo3 + 1;
  static constexpr long n = n1 * n2 * n3;
  T a[n];

  T& operator()(long i, long j, long k) {
    ZV_CHECK_INDEX("farray3 dim 1", i, Lo1, Hi1);
    ZV_CHECK_INDEX("farray3 dim 2", j, Lo2, Hi2);
    ZV_CHECK_INDEX("farray3 dim 3", k, Lo3, Hi3);
    return a[(i - Lo1) + n1 * ((j - Lo2) + n2 * (k - Lo3))];
  }
  const T& operator()(long i, long j, long k) const {
    return const_cast<farray3*>(this)->operator()(i, j, k);
  }
  T* data() { return a; }
  const T* data() const { return a; }
  static constexpr long size() { return n; }
  void fill(const T& v) { std::fill(a, a + n, v); }
};

// Heap-allocated 1-D array with bounds chosen at run time (zero-filled).
template <typename T>
class fvec {
 public:
  fvec() = default;
  fvec(long lo, long hi) : v_(static_cast<std::size_t>(hi >= lo ? hi - lo + 1 : 0)), lo_(lo), hi_(hi) {}
  void resize(long lo, long hi) {
    v_.assign(static_cast<std::size_t>(hi >= lo ? hi - lo + 1 : 0), T{});
    lo_ = lo;
    hi_ = hi;
  }
  T& operator()(long i) {
    ZV_CHECK_INDEX("fvec", i, lo_, hi_);
    return v_[static_cast<std::size_t>(i - lo_)];
  }
  const T& operator()(long i) const {
    ZV_CHECK_INDEX("fvec", i, lo_, hi_);
    return v_[static_cast<std::size_t>(i - lo_)];
  }
  T* ptr(long i) { return v_.data() + (i - lo_); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  long lo() const { return lo_; }
  long hi() const { return hi_; }
  long size() const { return static_cast<long>(v_.size()); }
  void fill(const T& v) { std::fill(v_.begin(), v_.end(), v); }
  fspan<T> span() { return fspan<T>(v_.data(), lo_, hi_); }

 private:
  std::vector<T> v_;
  long lo_ = 1;
  long hi_ = 0;
};

}  // namespace zv
