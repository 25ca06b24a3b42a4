// Constant text data of the prefix-to-grid map (pfxmap_table.cpp) and the
// compiled form that chkgrid reads (pfxmap.cpp).  Internal to the
// validation library and its tests.
//
// Thread rules: the texts are constant; the compiled map is built once
// (std::call_once) on first use and only read afterwards.
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

namespace zv::pfxmap {

// ---- Transcribed texts ----------------------------------------------------

struct area_row {
  const char* keys;           // keys separated by "; ", notes in brackets
  const char* home;           // home area, may end with "(both: ...)"
  const char* neighbourhood;  // "" when the row has none
};

inline constexpr int kNareaRows = 250;
extern const char* const kRemoteFields[18];
extern const char* const kPartlyRemote;
extern const char* const kPartlyNotRemote;
extern const char* const kWrongPrefixKeys;
extern const char* const kExemptCalls[4];
extern const area_row kAreaRows[kNareaRows];

// ---- Compiled map -----------------------------------------------------------

// Squares AA00..RR99, numbered ((field1 * 18) + field2) * 100 + d3 * 10 + d4.
inline constexpr int kNsquares = 32400;
using square_set = std::bitset<kNsquares>;

// Square number of a locator's first four characters, -1 when they are not
// a locator AA00..RR99.
int square_index(std::string_view grid4);

// A call-sign key: one character set per leading position of the call.
struct call_key {
  std::vector<std::bitset<256>> classes;
  int max_len = 0;                    // > 0: the call's trimmed length must not exceed it
  std::vector<call_key> exclusions;   // "other than ..." keys
  bool matches(std::string_view call12) const;
};

struct compiled_row {
  std::vector<call_key> keys;
  square_set home;
  square_set neighbourhood;  // includes the "both" squares
};

struct compiled_map {
  square_set remote;
  std::vector<call_key> wrong_prefix;
  std::vector<compiled_row> rows;
  // Rows whose keys can match a call beginning with character c.
  std::vector<int> rows_by_first[256];
  // Explicit neighbourhood squares (not "rest of") that also lie in the
  // row's home area outside its "both" list, per row: kept to check the
  // transcription, not used by the verdict.
  std::vector<int> neighbourhood_home_overlap;
};

// The map, compiled from the texts on first use (thread-safe).
const compiled_map& map();

// Index of the row whose key matches the call, -1 when none.
int find_row(const compiled_map& m, std::string_view call12);

}  // namespace zv::pfxmap
