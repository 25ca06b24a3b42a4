// Status lines of the signal toolkit: each written whole, then flushed,
// so that the front end never sees half a line.
#pragma once

#include <cstdio>
#include <string>

namespace zv {

inline void write_status_line(const std::string& text) {
  std::string line = text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zv
