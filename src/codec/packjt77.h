// The 77-bit message codec of FT8 and FT4 and its call-sign hash tables.
//
// Texts: message texts are fstr<37>, call texts fstr<13> (left-justified,
// blank-padded), payloads fstr<77> of the characters "0"/"1" with bit 1
// sent first; the subtype n3 sits in characters 72..74 and the type i3 in
// 75..77.  A hashed call is shown as "<CALL>", an unknown one as "<...>";
// an implausible unpacked call becomes "QU1RK" with success false.
//
// Thread index nthr (argument of the unpacker and the lookups):
//   1..24  a decoding thread (FT8 section t; 1 for FT4 and the SuperFox
//          FT8 pass): receive tables are looked up, heard calls go into
//          slice t of the saved-call buffer;
//   25     message generation: receive tables, nothing saved;
//   26+    unpacking the engine's own transmission: transmit tables,
//          nothing saved.
//
// Thread rules:
//  - unpack77, unpack28, hash10/12/22, ihashcall, unpacktext77,
//    chknstdcall, msgparser, parse_actcall, pack77sd and unpack77sd may run
//    in up to 24 FT8 sections at once.  They only read the tables and the
//    own/partner fields of `packjt77`; the only shared write is
//    save_hash_call into the caller's own slice (last_calls, ... of
//    positions nthrindex(nthr)+1..nthrindex(nthr+1), and nlast_calls(nthr)).
//  - fillhash, clearhash, save_hash_mycall, and pack77/pack28/
//    save_hash_txcall with a save flag of 1 write the tables: main thread
//    only, while no decoding section runs.  lcommonft8b is set by the
//    dispatcher between requests.
//  - pack77 with a save flag of 0 writes nothing shared.
//  - pack77sd/unpack77sd touch no shared state at all.
//
// Frequencies are audio frequencies in Hz (integers); -4 (or anything
// below -1) means "no frequency recorded".
#pragma once

#include <cstdint>
#include <string_view>

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

namespace c77 {
inline constexpr int NTOKENS = 2063592;   // first 28-bit value after the tokens
inline constexpr int MAX22 = 4194304;     // number of 22-bit hashes
inline constexpr int MAXGRID4 = 32400;    // first grid-or-report value that is no grid
inline constexpr int kNsaved = 840;       // size of the saved-call buffer
inline constexpr int kNthreads = 24;      // decoding threads with a slice
inline constexpr int kNhash22 = 1000;     // receive 22-bit table
inline constexpr int kNtxhash22 = 5;      // transmit 22-bit table
// Slice boundaries: thread t owns positions nthrindex[t-1]+1..nthrindex[t].
inline constexpr int nthrindex[25] = {0,   200, 300, 370, 420, 460, 500, 530, 560,
                                      590, 610, 630, 650, 670, 690, 710, 730, 750,
                                      770, 790, 800, 810, 820, 830, 840};
}  // namespace c77

// The codec's process-wide call-sign state.
struct packjt77_t {
  // Receive tables.
  farray<fstr<13>, 0, 1023> calls10;
  farray<fstr<13>, 0, 4095> calls12;
  farray<fstr<13>, 1, c77::kNhash22> calls22;
  farray<int, 1, c77::kNhash22> ihash22;
  int nzhash = 1;  // one more than the filled slots of ihash22, at most 1000

  // Transmit tables (calls the engine is about to send).
  farray<fstr<13>, 0, 1023> txcalls10;
  farray<fstr<13>, 0, 4095> txcalls12;
  farray<fstr<13>, 1, c77::kNtxhash22> txcalls22;
  farray<int, 1, c77::kNtxhash22> itxhash22;
  int nztxhash = 1;

  // Saved-call buffer: calls decoded in the current period, per-thread slices.
  farray<fstr<13>, 1, c77::kNsaved> last_calls;
  farray<int, 1, c77::kNsaved> nfreq_last_calls;          // Hz, -4 none
  farray<std::int8_t, 1, c77::kNsaved> i10_last_calls;   // parity flag 1, -1, 0
  farray<int, 1, c77::kNthreads> nlast_calls;             // calls saved by thread t

  // Own and partner call (set by fillhash).
  fstr<13> mycall13, mycall13_0;
  int mycall13_set = 0;
  int hashmy10 = 0, hashmy12 = 0, hashmy22 = 0;
  fstr<13> dxcall13, dxcall13_0;
  int dxcall13_set = 0;
  int hashdx10 = 0, hashdx12 = 0;

  // How heard calls are saved and matched; set by the dispatcher per request.
  bool lcommonft8b = false;

  packjt77_t();
};

extern packjt77_t packjt77;

// Thread index nthr's slice start (positions start+1 .. end).
inline int nthr_slice_begin(int nthr) { return c77::nthrindex[nthr - 1]; }
inline int nthr_slice_end(int nthr) { return c77::nthrindex[nthr]; }

// ---- Hashes and tables ----------------------------------------------------

// m-bit hash (m = 10, 12 or 22) of the first 11 characters of c0.
int ihashcall(std::string_view c0, int m);

// Lookups: c13 = "<CALL>" (cut to 13) or "<...>".  nthr > 25 uses the
// transmit tables.
void hash10(int n10, fstr<13>& c13, int nthr);
void hash12(int n12, fstr<13>& c13, int nthr);
void hash22(int n22, fstr<13>& c13, int nthr);

// Saves a heard call in thread nthr's slice (nothing for nthr > 24).
// iflag: parity flag 1, -1 or 0; nfreq in Hz or -4.
void save_hash_call(const fstr<13>& c13, int iflag, int nthr, int nfreq);
// Offers a call to the transmit tables; returns its hashes (only the
// 12-bit one when nsave is 0).  Hashes are not written when the call is
// rejected (blank first character, "<...>", fewer than 3 characters).
void save_hash_txcall(const fstr<13>& c13, int& n10, int& n12, int& n22, int nsave);
// Stores a call in the three receive tables; returns its hashes (not
// written when the call is rejected).  Main thread only.
void save_hash_mycall(const fstr<13>& c13, int& n10, int& n12, int& n22);

// The dispatcher's clear request (lclearhash, FT4 and FT8).
// Clears the receive tables, the saved-call flags and frequencies and the
// pending-special lists nfspecial/n10special of ft8_mod1 (the dispatcher's
// lclearhash request).  Main thread only.
void clearhash();

// Heard-call merge: lmerge false before a decode (empties the slices,
// rehashes own and partner calls when they changed), true after it
// (resolves pending specials, merges the saved calls).  numthreads 1..24;
// nmode 8 (FT8) or 4 (FT4); nsec = second of the period start.
// Main thread only.
void fillhash(int numthreads, bool lmerge, int nmode, int nsec);

// First five calls of ft8_mod1.actcall (comma-separated), blank when absent.
void parse_actcall(farray<fstr<13>, 1, 5>& calls);

// ---- 28-bit call field ----------------------------------------------------

// c13 is rewritten to the call between the brackets when it starts with
// "<".  ntxsave 1 stores the call in the transmit tables.  n28 = -1 when
// the text has the standard form but a character outside its position's
// alphabet (or beyond the six sent), or the directed-CQ form ("CQ_" with
// three digits or one to four letters) with a character that is neither:
// no field value stands for it, and the message type that asked refuses
// the message.
void pack28(fstr<13>& c13, int& n28, int ntxsave);
void unpack28(int n28, fstr<13>& c13, bool& success, int nthr);

// ---- Packer ---------------------------------------------------------------

// i3, n3 in/out: (0,5) on entry asks for telemetry, (0,6) permits beacon
// layout C; on return the type used.  ntxsave 1 stores the calls in the
// transmit tables (main thread only).
void pack77(const fstr<37>& msg0, int& i3, int& n3, fstr<77>& c77, int ntxsave);
// Normalises msg (upper case, single blanks) and splits it into words.
void split77(fstr<37>& msg, int& nwords, farray<fstr<13>, 1, 19>& w);
// Standard or compound call check; bc = base call.
void chkcall(const fstr<13>& w, fstr<6>& bc, bool& cok);
// Free text: 13 characters to 71 "0"/"1" characters, and back.
void packtext77(const fstr<13>& c13, fstr<71>& c71);
void unpacktext77(const fstr<71>& c71, fstr<13>& c13);

// ---- Unpacker -------------------------------------------------------------

// nrx 1: received message; 0: a message about to be sent.
// nfreq: Hz recorded with some saved calls, -128 when none.
void unpack77(const fstr<77>& c77, int nrx, fstr<37>& msg, bool& success, int nthr,
              int nfreq);
// Clears flag when the fully received nonstandard call is implausible.
void chknstdcall(const fstr<13>& nsc, bool& flag);
// Splits "CALL1 RR73; CALL2 <CALL3> REPORT" into "CALL1 CALL3 RR73" (in
// msg37) and "CALL2 CALL3 REPORT" (msg37_2); lresolved becomes 1 when
// CALL3 was known.  Any thread.
void msgparser(fstr<37>& msg37, fstr<37>& msg37_2, int& lresolved);

// ---- Grid numbers ----------------------------------------------------------

void to_grid4(int n, fstr<4>& grid4, bool& ok);   // 15-bit number
void to_grid6(int n, fstr<6>& grid6, bool& ok);   // base 24
void to_grid(int n, fstr<6>& grid6, bool& ok);    // base 25, 4 or 6 characters

// ---- Reduced codec (no tables, no shared state; any thread) ---------------

// Packs standard messages (types 1, 2) or free text; i3, n3 written.
void pack77sd(const fstr<37>& msg0, int& i3, int& n3, fstr<77>& c77);
void unpack77sd(const fstr<77>& c77, fstr<37>& msg, bool& success);

}  // namespace zv
