// The host's counting decoder objects, the line callbacks they are handed
// with, and the fixed-column status and decoded lines on standard output.
//
// Thread rules: ft8_decoded may run in up to 24 FT8 sections at once; each
// line is written whole and the count with its time offset is one
// indivisible update.  jt65_decoded and jt9_decoded, called from the two
// JT sections at once, write their lines under the lock decode_results.
// The others run on the main thread.
#pragma once

#include <mutex>
#include <string>

#include "ft4/ft4_decode.h"
#include "ft8/ft8_decode.h"
#include "jt65/jt65_decode.h"
#include "jt9/jt10_decode.h"
#include "jt9/jt9_decode.h"
#include "jt9/jt9s_decode.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

inline constexpr int kMaxFt8Reports = 200;  // time offsets kept per request

class counting_ft8_decoder : public ft8_decoder {
 public:
  int ndecoded = 0;
  farray<float, 1, kMaxFt8Reports> xdtt{};  // s, in order of report
  std::mutex guard;                          // the count, xdtt and the line
};
class counting_ft4_decoder : public ft4_decoder {
 public:
  int ndecoded = 0;
};
class counting_jt65_decoder : public jt65_decoder {
 public:
  int ndecoded = 0;
};
class counting_jt9_decoder : public jt9_decoder {
 public:
  int ndecoded = 0;
};
class counting_jt9s_decoder : public jt9s_decoder {
 public:
  int ndecoded = 0;
};
class counting_jt10_decoder : public jt10_decoder {
 public:
  int ndecoded = 0;
};

// The dispatcher's six objects, kept for the process.
extern counting_ft8_decoder my_ft8;
extern counting_ft4_decoder my_ft4;
extern counting_jt65_decoder my_jt65;
extern counting_jt9_decoder my_jt9;
extern counting_jt9s_decoder my_jt9s;
extern counting_jt10_decoder my_jt10;

// Period time of the FT8 and FT4 lines (their callbacks carry none) and
// the shift of the JT65 audio [samples] subtracted from JT65 time offsets.
struct decoded_lines_state_t {
  int nutc = 0;
  int nshift = 0;
};
extern decoded_lines_state_t decoded_lines_state;

// Serialises the JT65 and JT9 line writes of the two JT sections.
extern std::mutex decode_results;

// Callbacks.  An FT8 report beyond the 200 offsets of a request still
// writes its line; it is neither counted nor its offset stored.
void ft8_decoded(ft8_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                 char servis8);
void ft4_decoded(ft4_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                 const fstr<4>& servis4);
void jt65_decoded(jt65_decoder& self, int nutc, int snr, float dt, int freq,
                  const fstr<26>& decoded, char servis);
void jt9_decoded(jt9_decoder& self, int nutc, int snr, float dt, float freq,
                 const fstr<26>& decoded, char servis9);
void jt9s_decoded(jt9s_decoder& self, int nutc, int snr, float dt, float freq,
                  const fstr<26>& decoded, char servis9);
void jt10_decoded(jt10_decoder& self, int nutc, int snr, float dt, float freq,
                  const fstr<26>& decoded, char servis9);

// Line texts (without the line end).
// FT8/FT4: hhmmss, snr, dt, freq, marker ('~' or ':'), message, flag: 50 columns.
std::string ft_line(int nutc, int snr, float dt, int nfreq, char marker,
                    const fstr<26>& decoded, char flag);
// JT modes: hhmm, snr, dt, freq, marker ('#', '@' or '+'), message, flag: 48 columns.
std::string jt_line(int nutc, int snr, float dt, int nfreq, char marker,
                    const fstr<26>& decoded, char flag);
std::string starting_line(float snoise, float ssnr);
std::string finished_line(float avexdt, int ncandall);
std::string out_of_band_line(int nutc);

// Writes one line and its line end at once and flushes standard output.
void put_line(const std::string& line);

}  // namespace zv
