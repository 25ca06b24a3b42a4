// The hint decoders of JT9 and JT10: expected messages scored against a
// candidate's data-tone powers when Fano decoding fails, on the common
// hint scheme (symbol-wise reference over the 69 data symbols of 8 tones).
//
// Five pairs: the partner's sign-off (hintdx739 / hintdx7310), his reply
// with his grid (hintdxgrid9 / 10), his report "-01".."-33" (hintdxr9 /
// 10), his roger-report (hintdxrr9 / 10) and a listed station answering my
// CQ with its grid (hintrxgrid9 / 10, from CALL3.TXT).  The twins differ
// only in the last constant of the acceptance rule and keep separate
// lists.
//
// Results: accepted -> decoded = the message, lhinted, ihintsym = its 69
// channel symbols (0..7, Gray-coded, transmission order); rejected after
// scoring -> decoded blank, lhinted false, ihintsym untouched; refused at
// the start (partner call unusable) -> lhinted false, the rest untouched.
//
// Thread rules: each decoder's lists are its own; the JT9 members run in
// the JT9 section (mode 74) or on the main thread, the JT10 members on the
// main thread.  The call list is read on a member's first call.
#pragma once

#include "jt9/jt9_chain.h"
#include "jt9/jt9_driver.h"

namespace zv::jt9 {

// One candidate as the hint decoders read it.
struct hint_input {
  const sym69_t& ibest;
  const sym69_t& i2nd;
  const s3_t& s3;
};

void hintdx739(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdx7310(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxgrid9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                 const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxgrid10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                  const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxr9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxr10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxrr9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintdxrr10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);
void hintrxgrid9(const hint_input& c, const fstr<6>& mycall, fstr<22>& decoded, bool& lhinted,
                 sym69_t& ihintsym);
void hintrxgrid10(const hint_input& c, const fstr<6>& mycall, fstr<22>& decoded, bool& lhinted,
                  sym69_t& ihintsym);

// The acceptance rules; c the member's last constant.
bool accept_qso9(float q, float best, float c);     // sign-off and grid
bool accept_report9(float q, float best, float c);  // reports
bool accept_rx9(float q, float best, float c);      // call list

// The chain by the number of the message last sent (1 report; 2 roger-
// report, then grid; 3 sign-off, then report; 4, 5, 8 sign-off; 6 call
// list): the first member that accepts ends it.
void run_hint_chain(const hint_settings& h, bool jt10, const sym69_t& ibest, const sym69_t& i2nd,
                    const s3_t& s3, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);

}  // namespace zv::jt9
