// SuperFox decoder: the wideband Fox transmission of an FT8 period.
//
// Frame: 151 slots of 1024 samples at 12000 samples/s (11.71875 baud),
// slot 1 nominally 0.5 s into the period; the 24 slots of `isync` carry
// the sync tone f_s, the other 127 slots carry codeword symbols 1..127 on
// data tone k at f_s + (k + 1) * 11.71875 Hz.  The codeword is 128 7-bit
// symbols of a polar code; symbol 0 is always 0 and not sent.  Its 50
// information symbols (message order) are 47 payload symbols and 3 check
// symbols holding a 21-bit hash of the payload.
//
// Units: frequencies in Hz, times in s (time offsets relative to the
// nominal start 0.5 s), SNR in dB.  Complex signals are 180000 samples
// at 12000 samples/s, sample 0 at the start of the period.  Symbol
// probability vectors (pdfs) are 128 floats, entry v for symbol value v.
//
// Thread rules: everything here runs on the main thread while no other
// decoder runs.  The polar decoder's work stack, the carrier filter, the
// FT8 removal tables and the uniform generator are single process-wide
// objects, so only one SuperFox decode may run at a time.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/cfloat.h"
#include "support/farray.h"
#include "support/fstr.h"

namespace zv {

namespace sfox {
constexpr int kNpts = 180000;  // samples of one period
// Slot numbers (1..151) that carry the sync tone.
constexpr std::array<int, 24> isync = {1,  2,  4,  7,  11, 16, 22, 29, 37, 39, 42, 43,
                                       45, 48, 52, 57, 63, 70, 78, 80, 83, 84, 86, 89};
// Receives each decoded line (without a newline).
using line_sink = std::function<void(const std::string&)>;
// The default sink: standard output, one flushed line each.
void write_line(const std::string& line);
}  // namespace sfox

// ------------------------------------------------------ mode parameters --

// Sets every field of sfox_mod; the receiver calls (7, 127, 50, 12000, 24).
void sfox_init(int mm, int nn, int kk, float fsample, int ns);

// ------------------------------------------------------- Q-ary polar code

struct qpc_code_t {
  int n, np, k, q;                   // 128, 127, 50, 128
  std::array<int, 128> xpos;         // codeword position of information symbol i
  std::array<std::uint8_t, 128> f;   // frozen values (all 0)
  std::array<std::uint8_t, 128> mask;  // 1 at the 50 information positions
};
extern const qpc_code_t qpccode;

// 128 pdfs, row j (py(0..127, j)) for codeword symbol j.
using qpc_pdfs = farray2<float, 0, 127, 0, 127>;

// Successive-cancellation decode: xdec(0..49) the information symbols in
// xpos order, ydec(0..127) the decided codeword.  Row 0 of py is replaced
// by certainty of 0 (that symbol is never sent).  Not re-entrant.
void qpc_decode(std::uint8_t* xdec, std::uint8_t* ydec, qpc_pdfs& py);
// Codeword y(0..127) of the information symbols x(0..49) (xpos order).
void qpc_encode(std::uint8_t* y, const std::uint8_t* x);
// Codeword of a full input vector u(0..127) (frozen symbols in place).
void _qpc_encode(std::uint8_t* y, const std::uint8_t* u);
// The same for a block of m symbols (m a power of two up to 128).
void _qpc_encode_block(std::uint8_t* y, const std::uint8_t* u, int m);
// out = XOR convolution of the pdfs a and b (not renormalised).
void pdf_conv(float* out, const float* a, const float* b);
// Unnormalised Walsh-Hadamard transforms in natural order, out of place.
void qpc_fwht128(float* dst, const float* src);
void qpc_fwht64(float* dst, const float* src);
void qpc_fwht32(float* dst, const float* src);
void qpc_fwht16(float* dst, const float* src);
void qpc_fwht8(float* dst, const float* src);
// Bytes of the polar decoder's work stack in use (0 between decodes).
std::size_t qpc_stack_in_use();

// 32-bit hash of `length` bytes (little-endian block hash with the
// 4/6/8/16/19/4 mix and 14/11/25/16/4/14/24 final rotations).
std::uint32_t nhash2(const void* key, std::size_t length, std::uint32_t initval);

// ------------------------------------- analytic signal, carrier removal --

// c0(0..npts-1) = (dd8 + i * Hilbert(dd8)) / 32767 from ft8_mod1.dd8.
void sfox_ana(int npts, cfloat* c0, int nc0);
// Subtracts up to four narrow carriers (RMS width <= 2.5 Hz) found in
// fsync - ftol .. fsync + 1500 + ftol from c0(0..179999) (only its first
// 14.4 s); nothing when fsync > 1400.  Needs ft8_mod1.twopi, pivalue.
void sfox_remove_tone(cfloat* c0, float fsync, float ftol);

// -------------------------------------------------- sync, demodulation --

using sfox_s2 = farray2<float, 0, 127, 0, 151>;  // tone x slot
using sfox_s3 = farray2<float, 0, 127, 0, 127>;  // tone x codeword symbol

// Sync tone near fsync +- ftol: f0 = its frequency - 750, t0 the frame's
// time offset (-1.5..1.5 s), snrsync the sync correlation's SNR.
void qpc_sync(const cfloat* c0, float fsample, const int* isync, float fsync, float ftol,
              float& f0, float& t0, float& snrsync);
// The 9-s spectrum the sync search reads (c its bins, s the smoothed
// powers of bins 1..27000), made once when the search is repeated with
// wider tolerances.
struct qpc_sync_spectrum {
  std::vector<cfloat> c;
  std::vector<float> s;
};
void qpc_sync_spectrum_of(const cfloat* c0, qpc_sync_spectrum& sp);
// qpc_sync on a spectrum made by qpc_sync_spectrum_of.
void qpc_sync(const qpc_sync_spectrum& sp, float fsample, const int* isync, float fsync, float ftol,
              float& f0, float& t0, float& snrsync);
// c2(1..npts) = c0(1..npts) * exp(i n dphi), dphi = 2 pi f / fsample.
void twkfreq2(const cfloat* c0, cfloat* c2, int npts, float fsample, float f);
// Symbol spectra of the shifted signal: s2 per slot, s3 the 127 data
// symbols in columns 1..127 (column 0 zero), both median-normalised with
// interference tones blanked.  Reads sfox_mod.
void sfox_demod(const cfloat* crcvd, float f, float t, const int* isync, sfox_s2& s2,
                sfox_s3& s3);

// --------------------------------------------------------- decode control

// Sync search, then polar decoding over time offsets, smoothings and
// dithered probabilities until the payload hash matches.  xdec(0..49)
// message order; crc_ok 1 on a match with snr >= -16.5 dB.  fbest = sync
// frequency + 750, tbest time offset; snr set only on a match.
void qpc_decode2(const cfloat* c0, float fsync, float ftol, std::uint8_t* xdec, int ndepth,
                 float dth, float damp, int& crc_ok, float& snrsync, float& fbest, float& tbest,
                 float& snr);
void qpc_likelihoods2(qpc_pdfs& py, const sfox_s3& s3, float EsNo, float No);
void qpc_snr(const sfox_s3& s3, const std::uint8_t* ydec, float& snr);
// One dithered probability set of 128 x 128 values: p2 = p * (1 + damp * u)
// with u = 2 * (draws - 0.5) where p <= dth and u = 0 elsewhere.
void qpc_dither(float* p2, const float* p, const float* draws, float dth, float damp);
// Three-point smoothing of x(1..nz) with weights b, a, b (normalised).
void smo121a(float* x, int nz, float a, float b);

// ------------------------------------------------------------- message --

// Writes the lines of the payload xdec(0..46) (message order) to `out`;
// nsig != 0 on entry asks for the verification line, on return it holds
// the signature.  foxcall receives the Fox call.
void sfox_unpack(int nutc, const std::uint8_t* xdec, int nsnr, float f0, float dt,
                 fstr<13>& foxcall, int& nsig,
                 const sfox::line_sink& out = sfox::write_line);

// --------------------------------------------------- FT8 removal pass --

// Decodes the ordinary FT8 signals of dd8 (500..2500 Hz, belief
// propagation only) and subtracts them from ft8_mod1.dd8 in place.
void sfox_remove_ft8();

using sfox_candidates = farray2<float, 1, 3, 1, 100>;  // (freq Hz, DT s, score)
using sfox_baseband = farray<cfloat, 0, 3199>;         // 200 Hz, tone 0 at 0 Hz

void sync8_w(int nfa, int nfb, float syncmin, int nfqso, int maxcand, sfox_candidates& candidate,
             int& ncand);
// Sync power of the frame whose symbol 1 starts at baseband sample i0.
void sync8d_w(const sfox_baseband& cd0, int i0, const farray<cfloat, 1, 32>& ctwk, int itwk,
              float& sync);
// newdat != 0 recomputes the saved spectrum of dd8 (then set to 0).
void ft8_downsample_w(int& newdat, float f0, sfox_baseband& c1);
// GFSK FT8 waveform: cwave(1..nwave) when icmplx != 0, else wave(1..nwave).
void gen_ft8wave_w(const int* itone, int nsym, int nsps, float bt, float fsample, float f0,
                   cfloat* cwave, float* wave, int icmplx, int nwave);
// Subtracts the FT8 signal itone(1..79) at f0 [Hz] starting at dt [s from
// the start of dd8] from ft8_mod1.dd8, refining the start when asked.
void subtractft8_w(const int* itone, float f0, float dt, bool lrefinedt);

// ---------------------------------------------------------------- driver

// Receive driver with an explicit line sink (sfrx_sub writes to stdout).
void sfrx_decode(int nyymmdd, int nutc, int nfqso, int nftol, const sfox::line_sink& out);

}  // namespace zv
