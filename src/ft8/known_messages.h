// FT8 known-message decoders: a candidate recognised as one of a short
// list of expected messages by scoring its symbol spectra against the
// tones of those messages, below the threshold of LDPC decoding.
//
//   genft8sd   message text -> payload bits and 79 tones (reduced codec)
//   tonesd     follow-up tables of a heard message (this section's own)
//   ft8s       the partner's expected messages to the operator
//   ft8sd1     follow-ups of a heard message, two tone-rank stages
//   ft8sd      follow-ups of a heard message, six tone-rank stages
//   ft8mf1     follow-ups of a heard message, matched-filter scores
//   ft8mfcq    a heard CQ against 24 reference CQ messages, matched filter
//
// Symbol spectra s8(t, k): magnitude of tone t (0..7) in channel symbol k
// (1..79), non-negative; never changed.  Tones: itone(1..79), 0..7.
// Frame: Costas arrays at symbols 1-7, 37-43 and 73-79; data symbol j
// (1..58) is channel symbol j+7 for j <= 29 and j+14 from 30 on.
//
// Success is reported only through the flag (lft8s for ft8s, lsd for the
// others) together with msg37 and itone.  A refusal leaves msg37 as the
// caller had it (ft8s blanks it when it withdraws an acceptance); ft8s
// clears lft8s on entry, the others never clear lsd.
//
// Thread rules: every routine may run in up to 24 FT8 sections at once.
// tonesd writes, and ft8mf1/ft8mfcq read, the calling section's own
// follow-up tables (entry ft8::this_section of msgsd76..csyncsdcq and
// idtone25row1).  ft8s reads lastrxmsg under its lock and tests and
// replaces row 53 of the partner tables under the row-53 lock; every
// other table it reads is fixed while the sections run.  genft8sd keeps
// no state.  The tables of cwfilter must exist first.
#pragma once

#include <cstdint>

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

using ft8_s8 = farray2<float, 0, 7, 1, 79>;
using ft8_tones = farray<int, 1, 79>;

namespace ft8 {
// Channel symbol (8..72) of data symbol j (1..58).
constexpr int data_symbol(int j) { return j <= 29 ? j + 7 : j + 14; }
}  // namespace ft8

// Packs msg with the reduced codec (i3, n3 as it chose them, -1 when it
// failed), unpacks it into msgsent and encodes the payload into the 79
// tones.  A text that does not survive the round trip gives zero bits,
// zero tones and msgsent "*** bad message ***".
void genft8sd(const fstr<37>& msg, int& i3, int& n3, fstr<37>& msgsent,
              farray<std::int8_t, 1, 77>& msgbits, ft8_tones& itone);

// lcq set (msgd is a CQ, DE or QRZ message): the 200 Hz waveform of its
// 58 data symbols into csyncsdcq.  lcq clear: the 76 messages the sender
// of msgd may send next (msgsd76 with itone76, idtone76) and the waveform
// of data symbols 1-19 of the first (csyncsd).
void tonesd(const fstr<37>& msgd, bool lcq);

// ftsratio: the candidate's Costas signal ratio (compared with 3 and 7);
// nft8depth 1..3; lhintoff: partner a-priori decoding off.
void ft8s(const ft8_s8& s8, float ftsratio, ft8_tones& itone, fstr<37>& msg37, bool& lft8s,
          int nft8depth, bool lhintoff);

// msgd: the heard message; lcq: it begins with "CQ ", "DE " or "QRZ ".
void ft8sd1(const ft8_s8& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd,
            bool lcq);
void ft8sd(const ft8_s8& s8, float ftsratio, ft8_tones& itone, const fstr<37>& msgd,
           fstr<37>& msg37, bool& lsd, bool lcq);

// ft8mf1 needs the tables tonesd built from the same msgd in this section.
void ft8mf1(const ft8_s8& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd);
void ft8mfcq(const ft8_s8& s8, ft8_tones& itone, const fstr<37>& msgd, fstr<37>& msg37, bool& lsd);

}  // namespace zv
