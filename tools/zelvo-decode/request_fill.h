// Filling the parameter record of one request as a front end would.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/params.h"

namespace zv::fe {

struct request_settings {
  int nmode = 8;             // 4, 8, 9, 10, 65 or 74
  std::string mycall, hiscall, hisgrid;
  int freq = 1500;           // QSO frequency [Hz]
  int low = 200, high = 4000;  // decode band [Hz]
  int depth = 3;
  int threads = 0;           // FT8 sections, 0 automatic
  int utc_seconds = 0;       // start of the first period, seconds of the day
  std::vector<std::pair<std::string, std::string>> sets;  // --set FIELD=VALUE, in order
};

// Mode number of a --mode word ("ft8", "jt65+jt9", ...); 0 when unknown.
int mode_of(const std::string& word);

// Period length in tenths of a second.
int period_tenths(int nmode);

// Fills p for period `index` (0 for the first file) holding nsamples
// samples.  The --set values are applied last; false and a message when
// one names no field or holds no value of the field's kind.
bool fill_request(params_t& p, const request_settings& s, int index, int nsamples,
                  std::string& error);

// Sets one field by name.
bool set_field(params_t& p, const std::string& name, const std::string& value, std::string& error);

}  // namespace zv::fe
