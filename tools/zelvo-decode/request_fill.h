// Filling the parameter record of one request as a front end would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/params.h"

namespace zv::fe {

struct request_settings {
  int nmode = 8;             // 4, 8, 9, 10, 65 or 74
  bool superfox = false;     // FT8 period with SuperFox reception
  std::string mycall, hiscall, hisgrid;
  int freq = -1;             // QSO frequency [Hz]; -1 the mode's default
  int low = 200, high = 4000;  // decode band [Hz]
  int depth = 3;
  int threads = 0;           // FT8 sections, 0 automatic
  int utc_seconds = 0;       // start of the first period, seconds of the day
  std::vector<std::pair<std::string, std::string>> sets;  // --set FIELD=VALUE, in order
};

// Mode number of a --mode word ("ft8", "jt65+jt9", ...); 0 when unknown.
// "superfox" is mode 8 with the SuperFox flag (see is_superfox_mode).
int mode_of(const std::string& word);
bool is_superfox_mode(const std::string& word);
// QSO frequency when none is given: the usual SuperFox sync tone, or the
// middle of the FT8 band.
constexpr int kDefaultFreq = 1500;
constexpr int kDefaultSuperfoxFreq = 750;

// Period length in tenths of a second.
int period_tenths(int nmode);

// Fills p for period `index` (0 for the first file) holding nsamples
// samples.  Files follow one period apart, SuperFox files 30 s apart
// (every file at second 0 or 30); a SuperFox start elsewhere is refused.
// The --set values are applied last; false and a message when one names
// no field or holds no value of the field's kind.
bool fill_request(params_t& p, const request_settings& s, int index, int nsamples,
                  std::string& error);

// Sets one field by name.
bool set_field(params_t& p, const std::string& name, const std::string& value, std::string& error);

}  // namespace zv::fe
