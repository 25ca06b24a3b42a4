// Fixed-length, blank-padded texts.
//
// Message texts, call signs and payload strings have a fixed length and
// are padded with blanks; two texts compare equal when they are equal
// over their whole length, with the shorter one treated as padded with
// blanks.  Character positions count from 1: s(1) is the first character
// and s.sub(3, 6) the characters 3 to 6, as the decoder descriptions
// write them.  Assigning a longer text cuts it, a shorter one is padded.
//
// Thread rules: plain values; no synchronisation.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "support/bounds.h"

namespace zv {

// Trimmed length of s: position of the last non-blank character (0 if none).
inline int len_trim(std::string_view s) {
  int n = static_cast<int>(s.size());
  while (n > 0 && s[static_cast<std::size_t>(n - 1)] == ' ') --n;
  return n;
}
inline std::string_view trim(std::string_view s) { return s.substr(0, static_cast<std::size_t>(len_trim(s))); }

// Equality with blank padding of the shorter operand.
inline bool text_eq(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (a.substr(0, n) != b.substr(0, n)) return false;
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

// 1-based position of the first occurrence of sub in s, 0 when absent.
// An empty sub is found at position 1.
inline int text_index(std::string_view s, std::string_view sub) {
  auto p = s.find(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// 1-based position of the last occurrence of sub in s, 0 when absent.
inline int text_index_back(std::string_view s, std::string_view sub) {
  auto p = s.rfind(sub);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// s with leading blanks moved to the end (same length).
inline std::string adjustl(std::string_view s) {
  auto p = s.find_first_not_of(' ');
  if (p == std::string_view::npos) return std::string(s.size(), ' ');
  std::string r(s.substr(p));
  r.append(p, ' ');
  return r;
}

template <int N>
class fstr {
  static_assert(N > 0, "fstr needs a length");

 public:
  static constexpr int length = N;

  fstr() { std::memset(c_, ' ', N); }
  fstr(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  fstr(const char* s) { assign(std::string_view(s)); }  // NOLINT
  template <int M>
  fstr(const fstr<M>& o) { assign(o.view()); }  // NOLINT

  // A text of N zero bytes: the value module texts hold at process start.
  static fstr zeros() {
    fstr f;
    std::memset(f.c_, 0, N);
    return f;
  }

  fstr& operator=(std::string_view s) { assign(s); return *this; }
  fstr& operator=(const char* s) { assign(std::string_view(s)); return *this; }
  template <int M>
  fstr& operator=(const fstr<M>& o) { assign(o.view()); return *this; }

  void assign(std::string_view s) {
    const std::size_t n = std::min<std::size_t>(s.size(), N);
    if (n > 0) std::memmove(c_, s.data(), n);
    std::memset(c_ + n, ' ', N - n);
  }
  void blank() { std::memset(c_, ' ', N); }

  // Character i, 1-based.
  char& operator()(int i) {
    ZV_CHECK_INDEX("fstr", i, 1, N);
    return c_[i - 1];
  }
  char operator()(int i) const {
    ZV_CHECK_INDEX("fstr", i, 1, N);
    return c_[i - 1];
  }

  // Characters i..j (1-based, inclusive); empty when j < i.
  std::string_view sub(int i, int j) const {
    if (j < i) return {};
    ZV_CHECK_INDEX("fstr substring start", i, 1, N);
    ZV_CHECK_INDEX("fstr substring end", j, 1, N);
    return std::string_view(c_ + (i - 1), static_cast<std::size_t>(j - i + 1));
  }
  // Characters i..N.
  std::string_view from(int i) const { return sub(i, N); }

  // Assign v to characters i..j, cutting or blank-padding it to fit.
  void set(int i, int j, std::string_view v) {
    if (j < i) return;
    ZV_CHECK_INDEX("fstr substring start", i, 1, N);
    ZV_CHECK_INDEX("fstr substring end", j, 1, N);
    const std::size_t w = static_cast<std::size_t>(j - i + 1);
    const std::size_t n = std::min(w, v.size());
    if (n > 0) std::memmove(c_ + (i - 1), v.data(), n);
    std::memset(c_ + (i - 1) + n, ' ', w - n);
  }

  std::string_view view() const { return std::string_view(c_, N); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(c_, N); }
  std::string_view trimmed() const { return trim(view()); }
  int len_trim() const { return zv::len_trim(view()); }
  bool is_blank() const { return len_trim() == 0; }
  int index(std::string_view s) const { return text_index(view(), s); }
  char* data() { return c_; }
  const char* data() const { return c_; }

  friend bool operator==(const fstr& a, const fstr& b) { return std::memcmp(a.c_, b.c_, N) == 0; }
  friend bool operator==(const fstr& a, std::string_view b) { return text_eq(a.view(), b); }
  friend bool operator==(const fstr& a, const char* b) { return text_eq(a.view(), b); }
  template <int M>
  friend bool operator==(const fstr& a, const fstr<M>& b) { return text_eq(a.view(), b.view()); }

 private:
  char c_[N];
};

// Concatenation helpers returning ordinary strings (cut or pad on assignment).
inline std::string cat(std::initializer_list<std::string_view> parts) {
  std::string r;
  for (auto p : parts) r.append(p);
  return r;
}

}  // namespace zv
