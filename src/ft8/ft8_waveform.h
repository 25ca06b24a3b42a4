// FT8 tones and waveforms.
//
// Tone frame (symbols 1..79): Costas array icos7 at 1-7, 37-43 and 73-79;
// data symbols 1-29 at 8-36 and 30-58 at 44-72, each the Gray-mapped
// 3-bit value of codeword bits 3j-2 (most significant), 3j-1, 3j.  Tone k
// lies k*6.25 Hz above tone 0; a symbol is 1920 samples at 12000 Hz or 32
// samples at 200 Hz; a frame is 12.64 s.
//
// Thread rules: get_tones_from_77bits and gen_ft8cwave may run in every
// FT8 section at once (they read constant tables only); genft8_dec runs on
// the main thread (the packer may touch the call-sign tables).  The tables
// pulse, ctab, twopi, dt (make_ft8_pulse, make_ft8_ctab) and gen_dec must
// be built first.
#pragma once

#include <cstdint>

#include "state/ft8_mod1.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

// Message text -> i3/n3 chosen by the packer, the text the payload
// unpacks to, the 77 payload bits and the 79 tones.  ntx 1 also stores
// the calls in the transmit hash tables; every caller passes 0.  A
// message that does not pack and unpack gives msgsent "*** bad message
// ***", zero bits and zero tones.
void genft8_dec(const fstr<37>& msg, int& i3, int& n3, int ntx, fstr<37>& msgsent,
                farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone);

// The packer's 77 characters, and whether they unpacked, -> the 77
// payload bits and the 79 tones; a payload that is not all 0/1 or did not
// unpack gives msgsent "*** bad message ***", zero bits and zero tones.
void tones_from_c77(const fstr<77>& c77, bool unpacked, fstr<37>& msgsent,
                    farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone);

// 77 payload bits (0/1, not checked) -> the 79 tones.
void get_tones_from_77bits(const farray<std::int8_t, 1, 77>& msgbits, farray<int, 1, 79>& itone);

// Complex GFSK waveform of itone(1..nsym) (tones 0..7) with tone 0 at f0
// [Hz, >= 0]: nsps 1920 gives 12000-Hz samples, nsps 32 the 200-Hz
// baseband (nsym 79).  Writes cwave(1..nwave) with
// nsym*nsps <= nwave <= (nsym+1)*nsps; magnitude 1 outside the nsps/8
// sample ramps at both ends of the nominal nsym*nsps samples.
void gen_ft8cwave(fspan<const int> itone, int nsym, int nsps, float f0, fspan<cfloat> cwave,
                  int nwave);

// Table builders (part of cwfilter; main thread, before any synthesis):
// the Gaussian frequency pulse (bandwidth-time product 2, three symbols of
// 1920 samples) into ft8_mod1.pulse, and the 65536-step phase table into
// ft8_mod1.ctab together with twopi and dt.
void make_ft8_pulse();
void make_ft8_ctab();

}  // namespace zv
