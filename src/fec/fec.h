// Error-correction codes of the engine: the LDPC (174,91) code of FT8 and
// FT4 with its CRC-14, the rate-1/2 constraint-length-32 convolutional code
// of JT9/JT10 with its Fano decoder, and the Reed-Solomon (63,12) code of
// JT65 over GF(64) with its soft-decision decoder.
//
// Conventions
// - Arrays are passed as a pointer to their element 1 (llr(1..174),
//   cw(1..174), dgen(1..12)); a farray<T,1,N> is passed as .data().  The
//   exceptions are stated: the Reed-Solomon codec works on codec positions
//   0..n-1 and the JT9 interleaver on positions 0..205.
// - Bit vectors hold one byte per bit (std::int8_t, 0 or 1).  Data bytes
//   (entail, encode232, fano232) are std::uint8_t, read as unsigned.
// - Soft bits of the LDPC code are 32-bit log-likelihood ratios, POSITIVE
//   MEANING 1.  Soft symbols of the Fano decoder are signed bytes -128..127,
//   negative favouring a sent 0, positive a sent 1.
// - LDPC codeword layout: bits 1-77 the payload c77 in order, bits 78-91
//   its CRC-14 most significant first, bits 92-174 the 83 parity bits.
// - Failures are results: nharderror/nhardmin < 0, ierr = -1, a blank
//   message, -1 from decode_rs_int.  The only stop is "Not enough memory".
//
// Thread rules
// - Safe on any number of threads at once (FT8 sections): get_crc14,
//   chkcrc14a, crc14, crc14_check, platanh, bpdecode174_91, decode174_91,
//   osd174_91 (its work areas are per thread, allocated once per thread),
//   encode174_91_nocrc, encode174_91_dec (reads ft8_mod1.gen_dec), the
//   table accessors, entail, encode232, fano232.
// - osd174_91 and encode174_91_dec read ft8_mod1.gen / gen_dec: the FT8
//   table initialiser must fill them (ldpc174_fill_gen, ldpc174_fill_gen_dec)
//   on the main thread before any FT8 decoding.
// - Main thread (or the single FT4 thread) only, never overlapping:
//   osd4_174_91 (process-wide pair tables and cursor).
// - The single JT65 thread only: decode_rs_int with the kept syndromes,
//   rs_encode, rs_decode, interleave63, demod64a, ftrsd2 (process-wide
//   codec, syndromes and trial generator; jt65_mod2 is read).
// - The single JT9/JT10 thread only: jt9fano, interleave9.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

// ====================================================== LDPC (174,91) ==

namespace ldpc {
inline constexpr int N = 174;  // codeword bits
inline constexpr int K = 91;   // message bits (77 payload + 14 CRC)
inline constexpr int M = 83;   // parity checks / parity bits
}  // namespace ldpc

// Sparse parity-check description, built once from the transcribed table:
//   mn(k, n), k = 1..3: the checks containing bit n, increasing;
//   nm(i, m), i = 1..7: the bits of check m, increasing, 0-padded;
//   nrw(m): the number of bits of check m (6 or 7).
struct ldpc174_checks {
  farray2<int, 1, 3, 1, 174> mn;
  farray2<int, 1, 7, 1, 83> nm;
  farray<int, 1, 83> nrw;
};
const ldpc174_checks& ldpc174_check_tables();

// The generator text: row i (0-based here: rows[i-1]) of 23 hex digits
// defines parity bit i; its first 91 bits are the coefficients of message
// bits 1..91.
const char* const* ldpc174_generator_text();

// Parity matrix (i, j): coefficient of message bit j in parity bit i.
// This is the content of ft8_mod1.gen_dec.
void ldpc174_fill_gen_dec(farray2<std::int8_t, 1, 83, 1, 91>& gen_dec);
// Systematic generator, row r = codeword of the message whose only 1 is
// bit r.  This is the content of ft8_mod1.gen (and of the FT4 decoder's
// own copy).
void ldpc174_fill_gen(farray2<std::int8_t, 1, 91, 1, 174>& gen);

// ---- CRC-14 (polynomial 0x2757, initial 0, no reflection) --------------

// ncrc = remainder of the len-bit block mc(1..len) (len >= 15), first bit
// the highest power.  Block = payload + 19 zeros to compute a CRC;
// payload + 5 zeros + 14 received CRC bits to check one (0 = good).
void get_crc14(const std::int8_t* mc, int len, int& ncrc);
// nbadcrc = 0 when bits 78..91 of message91 are the CRC of bits 1..77.
void chkcrc14a(const std::int8_t* message91, int& nbadcrc);
// Augmented CRC-14 of length bytes, each read most significant bit first
// (0 for length 0).
std::int16_t crc14(const std::uint8_t* data, int length);
bool crc14_check(const std::uint8_t* data, int length);

// ---- Encoders: codeword(1..174) from 77 payload bits or 91 message bits

void encode174_91(const std::int8_t* message77, std::int8_t* codeword);
// Same result, with the parity matrix ft8_mod1.gen_dec.
void encode174_91_dec(const std::int8_t* message77, std::int8_t* codeword);
// message91 already carries its CRC.
void encode174_91_nocrc(const std::int8_t* message91, std::int8_t* codeword);

// ---- Belief propagation ------------------------------------------------

// Piecewise-linear inverse hyperbolic tangent (saturates at +-7).
void platanh(float x, float& y);

// llr(1..174) channel LLRs; apmask(n) == 1 keeps bit n at its channel
// value.  On success nharderror >= 0 (bits whose channel sign disagrees
// with cw), message77 = cw(1..77) and iter = the iteration of success;
// on failure nharderror = -1 and message77 is not written.
void bpdecode174_91(const float* llr, const std::int8_t* apmask, int maxiterations,
                    std::int8_t* message77, std::int8_t* cw, int& nharderror, int& iter);

// Hybrid: 30 iterations of belief propagation, then (maxosd >= 0) up to
// three ordered-statistics passes on saved belief sums.  maxosd > 3 is
// stored back as 3.  ntype 1 (BP), 2 (OSD) or 0 (no decode, nharderror
// -1, dmin untouched).  dmin = sum |llr| over the bits cw disagrees with.
void decode174_91(const float* llr, int Keff, int& maxosd, int norder,
                  const std::int8_t* apmask, std::int8_t* message91, std::int8_t* cw,
                  int& ntype, int& nharderror, float& dmin);

// ---- Ordered statistics ------------------------------------------------

// Always returns a codeword in cw (message77 = cw(1..77)); nhardmin is the
// number of bits where cw disagrees with the hard decisions of llr, made
// NEGATIVE when the CRC-14 of cw fails (-1 when it fails with no
// disagreement), so nhardmin >= 0 means a CRC-good codeword.  dmin is its
// soft distance.  ndeep 0..5 (above 5 stored back as 5; negative acts as
// 1).  apmask(n) == 1: bit n is never flipped by a test pattern.
// Reads ft8_mod1.gen.
void osd174_91(const float* llr, const std::int8_t* apmask, int& ndeep,
               std::int8_t* message77, std::int8_t* cw, int& nhardmin, float& dmin);
// The FT4 copy: same results, its own generator, pair table and cursor
// (process-wide: main thread only).
void osd4_174_91(const float* llr, const std::int8_t* apmask, int& ndeep,
                 std::int8_t* message77, std::int8_t* cw, int& nhardmin, float& dmin);

// ================================= Convolutional code (JT9 / JT10) ======

// data0(1..13): the twelve 6-bit words dgen(1..12), MSB first, as 9 bytes,
// then 4 zero bytes (the tail).
void entail(const int* dgen, std::uint8_t* data0);
// symbol(1..nsym) code bits (nsym <= 206) of the bytes dat.
void encode232(const std::uint8_t* dat, int nsym, std::int8_t* symbol);
// The 206-entry bit-reversal interleaver, positions 0..205 (ia[0] is
// position 0).  ndir > 0 interleaves ia into ib, ndir <= 0 deinterleaves.
void interleave9(const std::int8_t* ia, int ndir, std::int8_t* ib);

// Fano metric table: mettab(s + 128, bit) for soft value s and code bit.
using fano_mettab = farray2<int, 0, 255, 0, 1>;
// The table jt9fano uses (threshold step 170), built on first use.
const fano_mettab& jt9_mettab();
inline constexpr int jt9_ndelta = 170;

// Sequential decoding of nbits (<= 103, tail of 31 zeros included) from
// symbol[0..2*nbits-1]; dat(1..(nbits+7)/8) the decoded bytes.  ierr = -1
// when the nbits*maxcycles cycle limit ran out (bytes of nodes the search
// never reached are then 0).  nbits < 1: ierr = -1, dat not written.
void fano232(const std::int8_t* symbol, int nbits, const fano_mettab& mettab, int ndelta,
             int maxcycles, std::uint8_t* dat, int& ncycles, int& metric, int& ierr);
// softsym[0..205] deinterleaved soft symbols.  msg blank unless decoded;
// ltext and decodedwords(1..12) are written only on a decode.
void jt9fano(const std::int8_t* softsym, int limit, fstr<22>& msg, bool& ltext,
             int* decodedwords);

// ============================= Reed-Solomon (63,12) over GF(64) (JT65) ==

// A general codec on int symbols; data[0..n-1] in codec order (message
// first, data[0] the highest power).
struct rs_codec {
  int mm = 0;                 // bits per symbol
  int nn = 0;                 // block length 2^mm - 1
  std::vector<int> alpha_to;  // antilog, nn + 1 entries (alpha_to[nn] = 0)
  std::vector<int> index_of;  // log, nn + 1 entries (index_of[0] = nn)
  std::vector<int> genpoly;   // generator, nroots + 1 coefficients, log form
  int nroots = 0;
  int fcr = 0;                // first consecutive root
  int prim = 0;               // root step
  int iprim = 0;              // inverse root step
};
// nullptr for bad parameters or a non-primitive field polynomial.
std::unique_ptr<rs_codec> init_rs_int(int symsize, int gfpoly, int fcr, int prim, int nroots);
void free_rs_int(std::unique_ptr<rs_codec>& rs);
void encode_rs_int(const rs_codec& rs, const int* data, int* parity);
// Corrects data[0..nn-1] (symbols 0..nn) in place.  eras_pos[0..no_eras-1]
// erased codec positions (may be null); on success it receives the
// corrected positions.  Bad erasure lists or symbols give -1.
// calc_syn != 0 computes and keeps the syndromes (process-wide); 0 reuses
// the kept ones.  Result: symbols corrected, or -1 (uncorrectable).
int decode_rs_int(const rs_codec& rs, int* data, int* eras_pos, int no_eras, int calc_syn);

// JT65 wrapper: sent(1..63) in channel order (51 parity symbols reversed,
// then dgen(1..12)).
void rs_encode(const int* dgen, int* sent);
// recd0(1..63) channel order; era0(1..numera0) erased positions as the
// codec counts them (0 = first message symbol); decoded(1..12) message,
// nerr the decoder's result.
void rs_decode(const int* recd0, const int* era0, int numera0, int* decoded, int& nerr);
// d(1..63) in place: idir >= 0 interleaves (7 x 9 transposition),
// idir < 0 undoes it.
void interleave63(int* d, int idir);

// Hard decisions with reliabilities 0..255 from jt65_mod2.s3.
void demod64a(int* mrsym, int* mrprob, int* mr2sym, int* mr2prob);
// Soft-decision decoding (arrays in channel order, de-interleaved and
// Gray-decoded).  correct(1..63) codec order, written only when a
// codeword is found; param(1..6) = (candidates, hard distance, soft
// distance, erasures, 1000*second/best score, total distance).
// Scores candidates with getpp (jt65_mod2.s3a).  Tones outside 0..63
// decode nothing and leave correct and param untouched.
void ftrsd2(const int* mrsym, const int* mrprob, const int* mr2sym, const int* mr2prob,
            int ntrials, int seed, int* correct, int* param);

}  // namespace zv
