// The call-sign and grid list CALL3.TXT in the data directory, as every
// reader of it (the JT65 CQ table and call-list hints, the JT9 and JT10
// call-list hints) parses it.
//
// Format: text lines, of which only the first 80 characters are seen.
// A line beginning "ZZZZ" ends the list; one beginning "//" is a comment;
// an entry has a first comma in column 4 or later and a second comma at
// least 5 columns after it: the call is columns 1 .. first comma - 1 (its
// first six characters are kept), the grid the four columns after the
// first comma.  Anything else is skipped.  At most 35,000 lines are read.
// Characters are taken as they are (no validation); a line of any length
// or content, and a last line without a newline, are read safely.
//
// Thread rules: any thread; each reading opens, reads and closes a file
// handle of its own, so the JT65 and JT9 sections may read at once.  The
// notice and error lines are each written whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/fstr.h"

namespace zv {

inline constexpr int call3_max_lines = 35000;

struct call3_entry {
  fstr<6> call;
  fstr<4> grid;
};

enum class call3_line_kind { entry, end_marker, skipped };

// Parses one line (its first 80 characters are used; the rest and any
// line terminator must already be gone).
call3_line_kind parse_call3_line(std::string_view line, call3_entry& entry);

// Path of the list: the data directory followed by "/CALL3.TXT".
std::string call3_path();

// Reads the list.  A missing file is created empty.  When no entry is
// found, writes the notice line " copy CALL3.TXT file to log directory"
// to standard output.  A file that can neither be read nor created, or a
// read error, counts as empty and also writes one line naming the path
// and the reason on standard error (once per process).
std::vector<call3_entry> read_call3();

}  // namespace zv
