// Free-format reads of numbers from message words.
//
// read_int: leading blanks are skipped, then an optional sign and at
// least one decimal digit are read; the number ends at the end of the
// text, a blank, a comma or a slash, and anything after that is ignored.
// Any other character, no digit, or a value outside the 32-bit range
// makes the read fail (std::nullopt); the caller then refuses the word.
#pragma once

#include <optional>
#include <string_view>

namespace zv {
std::optional<int> read_int(std::string_view s);
}  // namespace zv
