// Steps of the FT8 period driver that stand on their own (used by
// ft8_decoder::decode; declared here for tests).
//
// Thread rules: check_partner_message takes ft8_mod1.locks.lastrxmsg;
// pass_settings and dt_window only compute.
#pragma once

namespace zv {
namespace ft8 {

// Start of a call: clears the partner message of ft8_mod1.lastrxmsg when
// it is not from the current partner (or there is none); with `search`
// (this section holds the QSO frequency and partner work is on) and no
// valid partner message left, looks for the partner's last message to the
// own call in incall, then in evencopy (leven) or oddcopy (lodd).
void check_partner_message(bool search, bool leven, bool lodd);

// Candidate-search sync threshold and subtraction flag (1 subtract) of
// outer pass ipass of npass: lowered thresholds (1.225 on passes 1, 4,
// 7, ..., else 1.1) with llowsync or lswl, else 1.5; no subtraction on the
// last pass unless lswl.
void pass_settings(int ipass, int npass, bool lswl, bool llowsync, float& syncmin,
                   int& lsubtract);

// Lag window (0.04-s steps) of the candidate search around avexdt [s]:
// +-62 lags, +-86 in SWL mode, truncated toward zero, kept inside the
// -299..297 the search can scan (a non-finite average counts as 0).
void dt_window(bool lswl, float avexdt, int& jzb, int& jzt);

}  // namespace ft8
}  // namespace zv
