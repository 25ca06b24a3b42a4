// The call-sign list "ALLCALL7.TXT" and its 3-character prefix index.
//
// The list lives in the FT8 shared state (ft8_mod1.acall, ncalls, pfxidx,
// pfxlen).  index_allcall7 fills it once, on the main thread, from
// prog_args.share_dir before any decoder runs; afterwards every thread may
// read it without a lock.
#pragma once

#include <string>

namespace zv {

// Loads "<share_dir>/ALLCALL7.TXT" (trailing blanks of share_dir removed)
// and builds the prefix index.  A missing file is created empty.  A file
// that can be neither opened nor created leaves the list empty and says
// so once on standard error; decoding goes on without the list.
void index_allcall7();

namespace ft8 {

// Code of one character in the prefix index: '0'..'9' -> 1..10,
// 'A'..'Z' -> 11..36, anything else 0 (no code).
constexpr int allcall_code(char c) {
  if (c >= '0' && c <= '9') return c - 47;
  if (c >= 'A' && c <= 'Z') return c - 54;
  return 0;
}

// Loads the list from the file at `path` (used by index_allcall7 and by
// tests).  Returns false when the file could be neither opened nor
// created; the list is then empty.
bool load_allcall7(const std::string& path);

}  // namespace ft8
}  // namespace zv
