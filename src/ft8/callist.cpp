// Loader and prefix index of the call-sign list "ALLCALL7.TXT".
//
// File format, one record a line (only the first 80 characters count, at
// most 200,000 lines are read):
//   "ZZZZ..."          end of the list
//   "//..."            comment
//   "CALL,anything"    a call of 3..7 characters (comma at position 4..8),
//                      taken exactly as it stands
//   anything else      ignored
#include "ft8/callist.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "state/ft8_mod1.h"
#include "state/prog_args.h"

namespace zv {
namespace ft8 {

namespace {

constexpr int kMaxLines = 200000;
constexpr int kLineChars = 80;

// Reads the next line into `line` (at most 80 characters, the rest of a
// longer line skipped).  Returns false at end of file.
bool read_line(std::FILE* f, char (&line)[kLineChars + 1], int& len) {
  len = 0;
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (len < kLineChars) line[len++] = static_cast<char>(c);
  }
  if (!any) return false;
  if (len > 0 && line[len - 1] == '\r') --len;  // text written with CR LF
  line[len] = '\0';
  return true;
}

// Builds pfxidx/pfxlen over acall(1..ncalls): one group per run of calls
// sharing their first three characters.
void build_index() {
  auto& m = ft8_mod1;
  m.pfxidx.fill(0);
  m.pfxlen.fill(0);
  fstr<3> prev = "QQQ";
  int start = 1;
  int c1 = 1, c2 = 1, c3 = 1;
  for (int j = 1; j <= m.ncalls; ++j) {
    const fstr<7>& call = m.acall(j);
    if (call.sub(1, 3) == prev.view()) continue;
    const int k1 = allcall_code(call(1));
    const int k2 = allcall_code(call(2));
    const int k3 = allcall_code(call(3));
    if (k1 == 0 || k2 == 0 || k3 == 0) continue;
    if (j > 1) m.pfxlen(c1, c2, c3) = j - start;
    start = j;
    m.pfxidx(k1, k2, k3) = j;
    c1 = k1;
    c2 = k2;
    c3 = k3;
    prev = call.sub(1, 3);
  }
  m.acall(m.ncalls + 1).blank();
  m.pfxlen(c1, c2, c3) = m.ncalls + 1 - start;
}

void set_list(const fvec<fstr<7>>& tmp, int ncalls) {
  auto& m = ft8_mod1;
  try {
    m.acall = fvec<fstr<7>>(1, ncalls + 1);
  } catch (const std::bad_alloc&) {
    std::cerr << "Not enough memory" << std::endl;
    std::exit(1);
  }
  m.ncalls = ncalls;
  for (int j = 1; j <= ncalls; ++j) m.acall(j) = tmp(j);
  build_index();
}

}  // namespace

bool load_allcall7(const std::string& path) {
  fvec<fstr<7>> tmp;
  try {
    tmp = fvec<fstr<7>>(1, kMaxLines);
  } catch (const std::bad_alloc&) {
    std::cerr << "Not enough memory" << std::endl;
    std::exit(1);
  }
  int ncalls = 0;

  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr && errno == ENOENT) {
    // A missing list is created empty, so that the operator sees where
    // it belongs.
    std::FILE* created = std::fopen(path.c_str(), "a");
    if (created != nullptr) {
      std::fclose(created);
      f = std::fopen(path.c_str(), "r");
      if (f == nullptr) {
        set_list(tmp, 0);
        return true;
      }
    }
  }
  if (f == nullptr) {
    set_list(tmp, 0);
    return false;
  }

  char line[kLineChars + 1];
  int len = 0;
  for (int nline = 1; nline <= kMaxLines && read_line(f, line, len); ++nline) {
    if (len >= 4 && std::strncmp(line, "ZZZZ", 4) == 0) break;
    if (len >= 2 && line[0] == '/' && line[1] == '/') continue;
    const char* comma = static_cast<const char*>(std::memchr(line, ',', static_cast<std::size_t>(len)));
    if (comma == nullptr) continue;
    const int pos = static_cast<int>(comma - line) + 1;  // 1-based
    if (pos < 4 || pos > 8) continue;
    ++ncalls;
    tmp(ncalls) = std::string_view(line, static_cast<std::size_t>(pos - 1));
  }
  // A directory of that name opens but cannot be read: no list, as for
  // one that cannot be opened.
  const bool unreadable = std::ferror(f) != 0;
  std::fclose(f);
  set_list(tmp, unreadable ? 0 : ncalls);
  return !unreadable;
}

}  // namespace ft8

void index_allcall7() {
  const std::string dir(trim(prog_args.share_dir));
  const std::string path = dir + "/ALLCALL7.TXT";
  static bool warned = false;  // main thread only
  if (!ft8::load_allcall7(path) && !warned) {
    warned = true;
    std::cerr << "zelvodec: cannot open or create the call-sign list " << path
              << "; decoding goes on without it" << std::endl;
  }
}

}  // namespace zv
