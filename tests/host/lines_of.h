// Test helper: the lines of captured output, without their line ends.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace zv {

inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace zv
