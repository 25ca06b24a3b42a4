/*
 * Builds the parameter record the engine receives for one period. fill_request clears the record,
 * works out the period's start time and the amount of audio it holds, writes the settings and
 * fixed defaults, and finally passes each override through set_field, which finds its target by
 * name in a field table. Nothing is kept between calls: the period index alone places a file in
 * time. Text fields are blank-padded with no terminating null.
 */
#include "request_fill.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/params_fields.h"

namespace zv::fe {

namespace {

template <std::size_t N>
void put_text(char (&field)[N], const std::string& v) {
  // N comes from the array type, so a longer value is cut at the field's width.
  std::memset(field, ' ', N);
  std::memcpy(field, v.data(), std::min(N, v.size()));
}

// The call without prefix or suffix: the longest part between slashes.
std::string base_call(const std::string& call) {
  std::string best, part;
  // The added slash closes the last part, so no extra step is needed after the loop. "PJ4/K1ABC/P"
  // gives "K1ABC"; on equal lengths the earlier part stays.
  for (char c : call + "/") {
    if (c == '/') {
      if (part.size() > best.size()) best = part;
      part.clear();
    } else {
      part += c;
    }
  }
  return best;
}

// Tests only length and the two characters, not the pattern of letters and digits; an empty call
// counts as not standard.
bool standard_call(const std::string& call) {
  return !call.empty() && call.size() <= 6 && call.find('/') == std::string::npos &&
         call.find('<') == std::string::npos;
}

bool parse_int(const std::string& v, int& out) {
  const char* b = v.data();
  const char* e = b + v.size();
  auto [ptr, ec] = std::from_chars(b, e, out);
  // The whole text must be consumed: "12x", an empty string and a number too large for int are all
  // refused.
  return ec == std::errc() && ptr == e;
}

}  // namespace

int mode_of(const std::string& word) {
  if (word == "ft8" || is_superfox_mode(word)) return 8;
  if (word == "ft4") return 4;
  if (word == "jt65") return 65;
  if (word == "jt9") return 9;
  if (word == "jt10") return 10;
  if (word == "jt65+jt9") return 74;
  return 0;
}

bool is_superfox_mode(const std::string& word) { return word == "superfox"; }

// Tenths keep FT4's 7.5 s period an integer.
int period_tenths(int nmode) {
  switch (nmode) {
    case 8: return 150;
    case 4: return 75;
    default: return 600;
  }
}

bool set_field(params_t& p, const std::string& name, const std::string& value, std::string& error) {
  const params_field* f = find_params_field(name);
  if (f == nullptr) {
    error = "--set: no record field named \"" + name + "\"";
    return false;
  }
  auto* base = reinterpret_cast<unsigned char*>(&p) + f->offset;
  switch (f->kind) {
    case params_field::text:
      std::memset(base, ' ', f->size);
      std::memcpy(base, value.data(), std::min(f->size, value.size()));
      return true;
    case params_field::integer: {
      int v = 0;
      if (!parse_int(value, v)) {
        error = "--set " + name + ": \"" + value + "\" is not an integer";
        return false;
      }
      // The field is reached by byte offset, so the value is copied as bytes, not stored through
      // an int pointer.
      std::memcpy(base, &v, 4);
      return true;
    }
    case params_field::flag: {
      unsigned char v;
      if (value == "1" || value == "true")
        v = 1;
      else if (value == "0" || value == "false")
        v = 0;
      else {
        error = "--set " + name + ": \"" + value + "\" is not a flag (0, 1, true, false)";
        return false;
      }
      *base = v;
      return true;
    }
  }
  return false;
}

bool fill_request(params_t& p, const request_settings& s, int index, int nsamples,
                  std::string& error) {
  // Fields not assigned below stay zero.
  std::memset(&p, 0, sizeof p);
  const int nmode = s.nmode;
  const bool jt = nmode != 4 && nmode != 8;

  // The engine looks for a SuperFox frame only in periods starting at
  // second 0 or 30, so SuperFox files are placed there, one per slot.
  if (s.superfox && s.utc_seconds % 30 != 0) {
    char hhmmss[16];
    std::snprintf(hhmmss, sizeof hhmmss, "%02d%02d%02d", s.utc_seconds / 3600, (s.utc_seconds / 60) % 60,
                  s.utc_seconds % 60);
    error = std::string("--utc ") + hhmmss + ": SuperFox periods start at second 00 or 30";
    return false;
  }
  const int step_tenths = s.superfox ? 300 : period_tenths(nmode);

  // Period start: whole seconds of the day; hhmmss for FT8/FT4, hhmm for JT.
  const long tenths = static_cast<long>(s.utc_seconds) * 10 + static_cast<long>(index) * step_tenths;
  // Half seconds are dropped and the day wraps: FT4 from 0 starts file 1 at second 7 and file 2 at
  // 15; FT8 from 23:59:50 puts file 1 at 86405, which becomes second 5.
  const int sec = static_cast<int>((tenths / 10) % 86400);
  const int hh = sec / 3600, mm = (sec / 60) % 60, ss = sec % 60;
  p.nutc = jt ? hh * 100 + mm : hh * 10000 + mm * 100 + ss;

  char dt[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The date is today's in UTC, the time of day the computed start.
  std::snprintf(dt, sizeof dt, "%02d%02d%02d_%02d%02d%02d", utc.tm_year % 100, utc.tm_mon + 1,
                utc.tm_mday, hh, mm, ss);
  put_text(p.datetime, dt);
  put_text(p.mycall, s.mycall);
  put_text(p.mybcall, base_call(s.mycall));
  put_text(p.hiscall, s.hiscall);
  put_text(p.hisbcall, base_call(s.hiscall));
  put_text(p.actcall, "");
  put_text(p.hisgrid, s.hisgrid);
  std::memset(p.reserved1, ' ', sizeof p.reserved1);

  p.nmode = nmode;
  p.ntxmode = nmode == 9 ? 9 : 65;
  // Zero counts as a given frequency; only a negative value selects the default.
  const int freq = s.freq >= 0 ? s.freq : s.superfox ? kDefaultSuperfoxFreq : kDefaultFreq;
  p.nfqso = freq;
  p.nftx = freq;
  p.lsuperfox = s.superfox ? 1 : 0;
  p.nfa = s.low;
  p.nfb = s.high;
  p.nfqsojt9 = s.low;
  p.nftol = 100;
  p.nqsotol = 20;
  p.nfmax65 = s.high;

  // How much audio the period holds, as a live front end reports it.
  const int nbuf = nmode == 8 ? 180000 : nmode == 4 ? 72576 : 624000;
  // A count of zero or less is treated as a full period.
  const int navail = std::min(nsamples > 0 ? nsamples : nbuf, nbuf);
  p.kin = nbuf;
  // Counts whole blocks of 3456 samples: 120000 FT8 samples give 34, a full 180000 give 52.
  p.nhalfsym = std::min(navail / 3456, nmode == 8 ? 52 : nmode == 4 ? 21 : nmode == 10 ? 184 : 173);
  p.nsamp8 = std::min(navail, nmode == 74 ? 618624 : 624000) / 8;
  p.nsnrblock = nmode == 8 ? 40 : nmode == 4 ? 16 : 150;

  p.nft8depth = s.depth;
  p.nft4depth = s.depth;
  // Only the JT depths are clamped: depth 5 gives 3 here but stays 5 for FT8 and FT4.
  p.njt9depth = std::clamp(s.depth, 1, 3);
  p.njt10depth = std::clamp(s.depth, 1, 3);
  p.njt10effort = 1;
  p.nft8threads = s.threads;
  p.nft8passes = 3;
  p.nft8swlpasses = 4;
  p.ncandpct = 100;
  p.nsync8pct = 100;
  p.ntrials = 3;
  p.njt65dtwin = 2;
  p.njt65level = 1;
  p.njt65xpass = 0;
  p.njt65mult = 1;
  p.nyymmdd = -1;
  p.lnewdat = 1;
  p.lhint = 1;
  p.lmycallstd = standard_call(s.mycall) ? 1 : 0;
  p.lhiscallstd = standard_call(s.hiscall) ? 1 : 0;
  p.lcommonft8b = 1;
  p.lapmyc = 1;

  // For a repeated name the later value wins. Fields derived above are not recomputed after an
  // override, and a failure leaves the record partly overridden.
  for (const auto& [name, value] : s.sets)
    if (!set_field(p, name, value, error)) return false;
  return true;
}

}  // namespace zv::fe
