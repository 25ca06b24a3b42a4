// The FT8 candidate decoder: one sync candidate in, at most one decoded
// message out.
//
// The period driver (ft8_decoder::decode) calls ft8b once for every
// candidate of every outer pass, on the thread of its section; up to 24
// sections call it at once on candidates of different sub-bands.  Every
// argument is the caller's own (per section); the decoder keeps nothing
// between calls.
//
// Units: frequencies in Hz, time offsets in s, SNR in dB.
//
// Who sets what (the driver):
//  - per call of the driver, once: freqsub (8), cqdecs (9), mycdecs (10),
//    lqsodone (16, false), ntmpcqsig (28, 0), ntmpmycsig (29, 0), leven
//    (34), lodd (35), nmsgsrcvd/msgsrcvd (40, 41; count 0), lhisbusy (42,
//    false), lqsoband (44), ldd8changed (47, false), tmpcqsig/tmpmycsig/
//    tmpqsosig (48-50, frequency 6000 = empty), the short-call and grid
//    flags (51-53), nfspec/nispec/n10spec (54-56, nfspec -4 = empty),
//    lcarrier (57, true: one carrier removal from dd8 is still allowed in
//    this call; the downsampler clears it when it uses it);
//  - per outer pass: newdat (1) = 1, lsubtract (6), nfreqsub (7) = 0,
//    ipass (24), npass (30);
//  - per candidate: f1, xdt, lcandq, llowcand, xbase; msg37 blank;
//    iaptype, nfreetext, nsecond, nspecial = 0; lft8s, lsd, lbraces =
//    false; i3 = n3 = 16.
// The driver reads back nbadcrc; when it is 0, msg37 (and msg37_2 when
// nsecond = 1), the refined f1 and xdt, xsnr, i3, n3, iaptype, nfreetext,
// nspecial, lft8s, lsd, lbraces; at the end of its call the counts, the
// three signal stores and the pending special lists.
#pragma once

#include "state/ft8_mod1.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

// Lists of (frequency [Hz], DT [s] as ft8b returned it) pairs; frequency
// 6000 marks an unfilled pair.
using ft8_cqdecs = farray2<float, 1, 2, 1, 40>;
using ft8_mycdecs = farray2<float, 1, 2, 1, 25>;

void ft8b(int& newdat,                                  //  1 spectrum-refresh flag (in/out)
          int& nqsoprogress,                            //  2 QSO progress 0..5
          int& nfqso,                                   //  3 receive frequency [Hz]
          int& nftx,                                    //  4 transmit frequency [Hz]
          int& nqsotol,                                 //  5 QSO frequency tolerance [Hz]
          int& lsubtract,                               //  6 1: subtract decodes from dd8
          int& nfreqsub,                                //  7 entries of freqsub (in/out)
          farray<float, 1, 200>& freqsub,               //  8 subtracted frequencies (in/out)
          ft8_cqdecs& cqdecs,                           //  9 decoded CQ list
          ft8_mycdecs& mycdecs,                         // 10 decoded my-call list
          bool& lqsoonly,                               // 11 decode at nfqso only
          int& iaptype,                                 // 12 a-priori type, 0 none (out)
          float& f1,                                    // 13 frequency [Hz] (in/out)
          float& xdt,                                   // 14 time offset [s] (in/out)
          int& nbadcrc,                                 // 15 0 decoded, 1 not (out)
          bool& lqsodone,                               // 16 partner decoded this call (in/out)
          fstr<37>& msg37,                              // 17 decoded message (out)
          fstr<37>& msg37_2,                            // 18 second message (out)
          float& xsnr,                                  // 19 SNR [dB] (out)
          bool& lswl,                                   // 20 SWL mode
          bool& lhintoff,                               // 21 partner a-priori work off
          int& nthr,                                    // 22 section 1..24
          int& nfreetext,                               // 23 1: free text (out)
          int& ipass,                                   // 24 outer pass 1..npass
          bool& lft8sens,                               // 25 sensitivity flag
          int& nsecond,                                 // 26 1: msg37_2 holds a second message (out)
          bool& lcandq,                                 // 27 candidate's CQ mark > 1.0
          int& ntmpcqsig,                               // 28 records in tmpcqsig (in/out)
          int& ntmpmycsig,                              // 29 records in tmpmycsig (in/out)
          int& npass,                                   // 30 outer passes
          int& nspecial,                                // 31 1: type 0.1 message (out)
          bool& lhidehash,                              // 32 hide unresolved hashed calls
          bool& lft8s,                                  // 33 partner decoder produced it (out)
          bool& leven,                                  // 34 period starts at 0 or 30 s
          bool& lodd,                                   // 35 period starts at 15 or 45 s
          bool& lsd,                                    // 36 follow-up decoder produced it (out)
          int& i3,                                      // 37 message type (out)
          int& n3,                                      // 38 message subtype (out)
          int& nft8depth,                               // 39 decoding depth 1..3
          int& nmsgsrcvd,                               // 40 entries of msgsrcvd (in/out)
          farray<fstr<37>, 1, 180>& msgsrcvd,           // 41 pairs decoded this call (in/out)
          bool& lhisbusy,                               // 42 partner busy (in/out)
          bool& lbraces,                                // 43 brackets removed (out)
          bool& lqsoband,                               // 44 nfqso in this sub-band
          bool& llowsync,                               // 45 lower sync thresholds
          bool& llowcand,                               // 46 weak candidate
          bool& ldd8changed,                            // 47 dd8 changed since refresh (in/out)
          farray<ft8::stored_signal, 1, 20>& tmpcqsig,  // 48 CQ signals stored (in/out)
          farray<ft8::stored_signal, 1, 5>& tmpmycsig,  // 49 my-call signals stored (in/out)
          ft8::stored_signal& tmpqsosig,                // 50 partner signal stored (in/out)
          bool& lhiscallshort,                          // 51 hiscall under 3 characters
          bool& lmycallshort,                           // 52 mycall under 3 characters
          bool& lnohisgrid,                             // 53 hisgrid4 not 4 characters
          farray<int, 1, 12>& nfspec,                   // 54 pending specials: frequency [Hz]
          farray<int, 1, 12>& nispec,                   // 55 ... parity 1 odd, 0 even
          farray<int, 1, 12>& n10spec,                  // 56 ... 10-bit hash
          bool& lcarrier,                               // 57 carrier removal allowed (in/out)
          float& xbase);                                // 58 noise baseline power at f1

}  // namespace zv

namespace zv {
using ft8b_fn = decltype(&ft8b);
namespace ft8 {
// Stand-in for ft8b, for tests of the period driver only: when set (on the
// main thread, before the sections start) the driver calls it instead.
extern ft8b_fn ft8b_override;
}  // namespace ft8
}  // namespace zv
