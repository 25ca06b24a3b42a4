// Decode validation: plausibility rules for freshly decoded FT8 and FT4
// messages, call-sign list look-ups, the prefix-to-grid map and the
// rejection log "false.txt".
//
// Texts are blank-padded fixed-length fields: messages 37 characters,
// call signs and grid words 12.  Flags are plain bools (false/true).
//
// Rejected-decode convention: a routine that judges a decode false sets
// the caller's bad-CRC flag `nbadcrc` to 1 and overwrites the 37-character
// message with blanks, exactly as if the CRC had failed.  An accepted
// decode is left untouched (nbadcrc keeps the caller's value).
//
// Rejection log: every call or grid that fails a look-up or the map
// appends one line to <prog_args.data_dir>/false.txt before the decode is
// rejected.  Lines begin with the first 15 characters of
// ft8_mod1.datetime; the fields are written at full width, blanks
// included.  The file is opened, appended to and closed for every line
// inside the named critical section `write_false_to_file`, so lines from
// concurrent threads never interleave.  A log that cannot be opened (one
// retry after 10 ms) drops the line silently; verdicts never depend on it.
//
// Thread rules: every routine here may be called from up to 24 FT8
// sections at once, each on its own message and flags.  They read
//  - the call-sign list (built once before decoding, read without lock);
//  - ft8_mod1.mycall, hiscall, hisgrid4, datetime (written only between
//    decodes, read without lock);
//  - ft8_mod1.nonstdc and ft8_mod1.mmbasecall as the calling section sees
//    them in this pass (state/ft8_section_contact.h: the section's own
//    copy, or the shared value copied under ft8_mod1.locks.store_nonstdcall
//    or store_mmbasecall): the writers (candidate decoder) hold the same
//    locks.
// No routine here holds one of those locks while it takes another.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/fstr.h"

namespace zv {

// ---- Call-sign list look-ups and long-call masks -------------------------

// Looks callsign1 and, unless blank, callsign2 up in the call-sign list.
// Sets lfound to true when one of them is listed; otherwise leaves it as
// it was (callers clear it first).  A single call longer than 7
// characters counts as listed; a second call longer than 7 characters is
// overwritten with blanks in the caller's variable and ignored.  "TU;" is
// never looked up.
void searchcalls(const fstr<12>& callsign1, fstr<12>& callsign2, bool& lfound);

// Looks up the call signs among two message words.  call_a may be the
// placeholder "CQ" or "MYCALL" to look call_b up alone; a call_b that
// begins "<" makes call_a be looked up alone.  Callers set falsedec to
// false first; on return it is true when nothing was listed (and a record
// was logged).  call_a beginning "<." returns at once, falsedec unchanged.
// call_b may be blanked (see searchcalls).
void chkflscall(const fstr<12>& call_a, fstr<12>& call_b, bool& falsedec);

// Judges calls of 10 or 11 characters by where their digits stand.
// Callers set falsedec to false first; it becomes true (and a record is
// logged) when such a call fits no digit mask.  Calls with "/" or
// beginning "8J"/"8N", and calls of other lengths, are not judged.
void chklong8(const fstr<12>& callsign, bool& falsedec);

// ---- Prefix-to-grid plausibility map ------------------------------------

// Judges whether the grid word (characters 1-4 of grid; character 5 is
// only copied into the log line) fits the call.  All three flags are
// cleared on entry:
//  lgvalid    the square lies in the home area of the call's prefix, or a
//             special rule accepts the pair;
//  lchkcall   the grid cannot decide (remote square or neighbourhood):
//             look the call up in the call-sign list;
//  lwrongcall the call's prefix is never plausible.
// No flag: the pair is implausible.  With nlog = 1 a log line is appended
// unless the square is in the home area or a special rule accepts.
void chkgrid(const fstr<12>& callsign, const fstr<12>& grid, bool& lchkcall, bool& lgvalid,
             bool& lwrongcall, int nlog);

// Starts a new request for the rejection log "false.txt": a log found
// unwritable in the last request is tried again.  Main thread, before the
// decoders run.
void false_log_new_request();

// With several FT8 sections the records of one section wait for the next
// meeting point, so that the log's order does not depend on which section
// got there first.  false_log_hold(held) makes the calling thread's
// records go to `held` (null: straight to the log); false_log_release
// appends the records of `held` in order and empties it (called while no
// section decodes, for the sections in a fixed order).
void false_log_hold(std::vector<std::string>* held);
void false_log_release(std::vector<std::string>& held);

// The fifth exempt call of the map: one individual station's call sign of
// five characters whose home area is every square outside the remote set.
// Blank means none.  Its value comes from the build setting
// ZV_PFXMAP_EXEMPT_STATION (blank unless configured); tests may change it
// before decoding starts.  Only read while decoding.
struct pfxmap_settings_t {
  fstr<5> exempt_station;
};
extern pfxmap_settings_t pfxmap_settings;

// ---- False-decode rules --------------------------------------------------

// Judges a freshly unpacked FT8 (nmode 8) or FT4 (nmode 4) message.
//  i3, n3       message type and subtype of the 77-bit payload;
//  iaptype      a-priori type of the decoding pass (0: none);
//  lhashfirst   the first word was a bracketed hashed call before
//               delbraces (FT4 passes false);
//  xsnr [dB], dt [s]: SNR estimate and time offset (used for FT8 only);
//  nplainfirst  payload bit 71 (type 4: plain call first).
// Rejection per the convention above; acceptance leaves both untouched.
void chkfalse8(fstr<37>& msg37, int i3, int n3, int& nbadcrc, int iaptype, bool lhashfirst,
               float xsnr, float dt, int nplainfirst, int nmode);

// Checks a special decode that unpacked into two messages; on rejection
// sets nbadcrc to 1 and blanks both texts.
void chkspecial8(fstr<37>& msg1, fstr<37>& msg2, int& nbadcrc);

// Removes the angle brackets of the first resolved hashed call in the
// message (and of the second word as well in messages of type 1 and 5).
// "<...>" (unresolved) is left as it stands.
void delbraces(fstr<37>& msg37, int i3);

}  // namespace zv
