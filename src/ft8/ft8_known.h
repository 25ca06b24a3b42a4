// Known-message decoders: a candidate recognised as one of a short list of
// messages the operator already expects (the partner's messages to the
// own call, the follow-ups of a message heard one period earlier, a heard
// CQ), by scoring its symbol spectra against the tones of that list,
// below the threshold of LDPC decoding.
//
// The candidate decoder ft8b calls these at fixed points of one candidate
// (the previous-period shortcut, the partner attempts, the follow-up
// attempt and the two fallbacks inside the decoding passes).
//
// Spectra: s8(t, k) is the strength of tone t (0..7) at channel symbol k
// (1..79); the callers hand over the plain magnitudes or one of their
// variants (equalised, square roots, matched-filter halves and full
// symbols).  Tones: itone(1..79), channel tones 0..7 with the Costas
// arrays at 1-7, 37-43 and 73-79.
//
// Success is reported only through the flag (lft8s or lsd) and the
// message; a miss is a silent return that leaves msg37 as it was.  ft8s
// clears lft8s on entry; the other decoders never clear their flag (the
// driver clears both before each candidate).
//
// Thread rules: every routine here runs inside the FT8 sections, up to 24
// at once.  The follow-up tables that tonesd writes are the calling
// section's own (entry ft8::this_section of ft8_mod1's per-section
// tables); ft8s may replace row 53 of the partner tables, whole, through
// state/ft8_section_contact.h (with several sections the replacement is
// the section's own until the sections meet).
#pragma once

#include <cstdint>

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

// Tone strengths of one candidate: (tone 0..7, channel symbol 1..79).
using ft8_spectra = farray2<float, 0, 7, 1, 79>;
// The 79 channel tones of one message.
using ft8_tones = farray<int, 1, 79>;

namespace ft8 {
// Channel symbol (8..72) of data symbol j (1..58).
constexpr int data_symbol(int j) { return j <= 29 ? j + 7 : j + 14; }
}  // namespace ft8

// Tone generator of the known-message tables: packs msg with the reduced
// codec (i3, n3 as it chose them, -1 when it failed), unpacks it into
// msgsent and encodes the payload into the 79 tones.  A text that does
// not survive the round trip gives zero bits, zero tones and msgsent
// "*** bad message ***".  Keeps no state; any thread (the tables of
// cwfilter must exist).
void genft8sd(const fstr<37>& msg, int& i3, int& n3, fstr<37>& msgsent,
              farray<std::int8_t, 1, 77>& msgbits, ft8_tones& itone);

// Partner decoder: tests the candidate against the messages the partner
// can send to the own call (the tables of tone8).  ftsratio is the
// candidate's tone-power ratio over the second Costas array (from ft8b);
// nft8depth 1..3; lhintoff set returns at once without a decode.
// On acceptance: lft8s = true, msg37 = the display text, itone = its 79
// tones.  lft8s is cleared on entry; a withdrawn acceptance blanks msg37
// and clears lft8s again.
void ft8s(const ft8_spectra& s8, float ftsratio, farray<int, 1, 79>& itone, fstr<37>& msg37,
          bool& lft8s, int nft8depth, bool lhintoff);

// Builds the calling section's follow-up tables of the heard message msgd
// (lcq: msgd begins "CQ ", "DE " or "QRZ "), which ft8sd, ft8sd1, ft8mf1,
// ft8mfcq and the fine sync of the follow-up attempt then read.
void tonesd(const fstr<37>& msgd, bool lcq);

// Follow-up decoders of the heard message msgd: on success lsd = true,
// msg37 = the decoded follow-up and itone = its tones.  itone may also be
// written on a miss (the tones of the last message tested).  ft8sd also
// takes ftsratio (its comparison with 3.0 matters).
void ft8sd1(const ft8_spectra& s8, farray<int, 1, 79>& itone, const fstr<37>& msgd,
            fstr<37>& msg37, bool& lsd, bool lcq);
void ft8sd(const ft8_spectra& s8, float ftsratio, farray<int, 1, 79>& itone,
           const fstr<37>& msgd, fstr<37>& msg37, bool& lsd, bool lcq);

// Matched-filter follow-up decoders: ft8mf1 for an ordinary heard
// message, ft8mfcq for a heard CQ-type message (msg37 = msgd on success).
// Success as for ft8sd1; ft8mf1 leaves itone untouched on a miss.
void ft8mf1(const ft8_spectra& s8, farray<int, 1, 79>& itone, const fstr<37>& msgd,
            fstr<37>& msg37, bool& lsd);
void ft8mfcq(const ft8_spectra& s8, farray<int, 1, 79>& itone, const fstr<37>& msgd,
             fstr<37>& msg37, bool& lsd);

}  // namespace zv
