// Reporting and history steps of the FT8 period driver.
//
// For every decode of a driver call (one section, one sub-band, all outer
// passes) report_decode hides, drops duplicates, records the message in
// the period's shared history, reports it through the decoder object's
// callback and collects the call's own lists; end_of_call then files the
// call's lists into the shared state.
//
// Units: frequencies in Hz, dt in s (already reduced by the 0.5-s nominal
// start where noted), SNR in dB.
// Thread rules: run by the section's own thread (release_held_reports by
// whichever section runs the meeting point's single region).  With
// several sections each holds its messages, and its messages to the own
// call, until the sections meet, and the duplicate test during a pass
// sees the history as the pass began and the section's own held
// messages; a held message enters the section's lists for its own reads
// at once, and for good only when the meeting does not refuse it.  The shared history is
// changed only under the locks of ft8_mod1.locks (update_arrays,
// update_edgemsg, update_structures, fox_freq); the duplicate test runs
// under update_arrays together with the recording, and the edge look-up
// under update_edgemsg together with the insertion, so that two sections
// decoding the same message at the same moment report it once.  Column
// nthr of the stored-signal lists and ncandallthr(nthr) are written
// without a lock (the section's own).
#pragma once

#include "ft8/ft8_decode.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8b.h"
#include "support/farray.h"
#include "support/fstr.h"

#include <vector>

namespace zv {
namespace ft8 {

// The sender's call of a message (blank when there is none to tell).
void extract_call(const fstr<37>& msg37, fstr<12>& call2);

// Lists that collect over all passes of one driver call.
struct call_lists {
  ft8_cqdecs cqdecs;     // (frequency, DT + 0.5) of CQ decodes
  int ncqdecs = 0;
  ft8_mycdecs mycdecs;   // the same for decodes to the own call
  int nmycdecs = 0;
  farray<period_msg, 1, kNmsgHistory> eventmp, oddtmp;
  int ntmp = 0;          // messages counted for the period list
  farray<stored_signal, 1, 20> tmpcqsig;
  farray<stored_signal, 1, 5> tmpmycsig;
  stored_signal tmpqsosig;
  int ncqsig = 0, nmycsig = 0;
  farray<int, 1, 12> nfsp, nisp, n10sp;  // pending specials, nfsp -4 empty
  fstr<12> call2;        // sender of the last message that had one
  int ntotcand = 0;      // candidates over all passes
  // With several sections: the counts as the sections last met.  Entries
  // beyond them are the section's messages of the current pass, which
  // count for its own reads until the meeting enters them for good or
  // drops them (release_held_reports).
  int ncqdecs_met = 0, nmycdecs_met = 0, ntmp_met = 0;

  // The initial values of a driver call.
  void reset();
};

// A repeat of a message closer than this [Hz] is the same signal.
inline constexpr float kDupWindowHz = 45.0f;

// What a driver call knows about itself.
struct section_hold;

struct call_context {
  ft8_decoder* self = nullptr;
  ft8_callback callback = nullptr;
  int nfa = 0, nfb = 0;  // sub-band [Hz]
  int nfqso = 0;
  int nsec = 0;          // second of the minute the period starts
  int nthr = 1, numthreads = 1;
  bool ldupsnr = false;
  bool leven = false, lodd = false;
  // Sections of several hold their messages here until they meet (see
  // release_held_reports); null: record and report at once.
  section_hold* held = nullptr;
};

// One decode handed back by the candidate decoder (nbadcrc = 0).
struct decode_result {
  fstr<37> msg37, msg37_2;
  int nsplit = 0;        // 1: msg37_2 holds a second message
  float f1 = 0;          // Hz
  float xdt = 0;         // s, already reduced by 0.5
  int nsnr = 0;          // dB
  int i3 = 16, n3 = 16;  // 16: not set by the decoder
  int iaptype = 0;
  bool lfreetext = false, ldxpedition = false;
  bool lknownqso = false, lknownsd = false, lbraces = false;
};

// A message that a section of several decoded in the current pass, held
// until the sections meet, so that the shared history and the order of
// the reported lines do not depend on which section got there first.
struct held_report {
  fstr<37> msg37;
  decode_result d;
  bool lhidemsg = false;
  bool with_call = false;  // enters the call-and-time record with call2
  bool names_sender = false;  // when recorded, `sender` becomes the call's call2
  fstr<12> sender;
  bool shown = false;      // to be reported through the callback, with servis8
  char servis8 = ' ';
};

// A message to the own call that a section of several decoded in the
// current pass, for its slice of msgincall/xdtincall.
struct held_message_to_me {
  fstr<37> msg;
  float xdt = 0;  // s, already reduced by 0.5
  float f1 = 0;   // Hz
};

// What one section of several holds until the sections meet.
struct section_hold {
  std::vector<held_report> reports;
  std::vector<held_message_to_me> to_me;
  void clear() {
    reports.clear();
    to_me.clear();
  }
};

// True when the message is to be recorded but not shown (telemetry or
// contest traffic that the operator chose to hide).
bool hide_message(const decode_result& d);

// The one-character quality flag of a reported message.
char quality_flag(const decode_result& d, int nfqso);

// True when msg37 repeats an entry of allmessages under the duplicate
// rule; the caller holds locks.update_arrays.
bool is_duplicate(const fstr<37>& msg37, float f1, int nsnr, bool ldupsnr, int numthreads);

// The per-decode steps: hide, duplicates, history, report, call lists.
void report_decode(const call_context& ctx, const decode_result& d, call_lists& lists);

// The calling thread's section holds its messages in `held` (null: it
// does not hold them).
void hold_reports_here(section_hold* held);

// msg37 was decoded in this period within 45 Hz of f1 [Hz]: it is in the
// history, or among the messages the calling section holds.
bool decoded_nearby(const fstr<37>& msg37, float f1);

// A message to the own call that was not decoded nearby before (xdt [s]
// already reduced by 0.5, f1 [Hz]): counted in nincallthr(nthr) and kept
// in section nthr's slice of msgincall/xdtincall while the slice has
// room.  A section that holds its messages holds this one too.
void note_message_to_me(int nthr, const fstr<37>& msg, float xdt, float f1);

// At a meeting point, for one section of several: its messages to the
// own call, each unless a section released before it has recorded the
// same message within 45 Hz; then its held messages, in the order it
// decoded them, each recorded, reported and entered in the section's
// lists unless it repeats one already in the history under the duplicate
// rule.  Called while no section decodes, for the sections in a fixed
// order; empties `held`.
void release_held_reports(const call_context& ctx, section_hold& held, call_lists& lists);

// The end-of-call steps: stored signals, candidate count (npass <= 0 adds
// nothing), period list, pending specials.
void end_of_call(const call_context& ctx, call_lists& lists, int npass);

}  // namespace ft8
}  // namespace zv
