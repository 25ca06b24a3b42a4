// The per-request dispatcher: turns a request's parameter record into
// process-wide state for the decoders, conditions and measures the audio,
// runs the decoders of the request's mode and writes the status lines.
//
// Main thread only, one request at a time; the FT8 sections and the
// JT65/JT9 pair run inside it.
#pragma once

#include "host/avexdt.h"
#include "host/params.h"
#include "support/fstr.h"

namespace zv {

// What the dispatcher keeps from one request to the next.
struct multimode_state_t {
  int nutc = 0;       // period start of the request being decoded
  int ndelay = 0;     // late start [0.1 s]
  fstr<6> hisgrid;
  int ntrials = 0;
  float snoise = 0.0f, ssnr = 0.0f;  // dB, last measurement
  int nsec = 0;       // second of the period start (FT8, FT4)
  int nfa = 0, nfb = 0, nfqso = 0;   // Hz, band and QSO frequency of FT8/FT4
  float forcedt = 0.0f;              // s
  avexdt_ft8_state ft8avg;
  long long ntimedelta = 0;  // abs(ntoffset - ntoffsetold), which may exceed 32 bits
  int nft8decd = 0;
  float sumxdt = 0.0f;
  int lowrms = 0;
  int newdat9 = 0;
  int nagainjt9 = 0, nagainjt9s = 0, nagainjt10 = 0;
  int ncandall = 0;
  int nstart = 0;     // Hz, lowest suggested frequency
  bool first = true;  // the next request is the first of the process
  // FT8 scheduling.
  int numthreads = 0;
  bool lhoundprev = false;
  bool firstsd = true;
};
extern multimode_state_t multimode_state;

// Which decoder each of the two JT sections runs (modes other than 4, 8,
// 9 and 10).  A decode-again in mode 74 repeats only the decoder of the
// transmit mode; nagainjt9 is the dual JT9 decoder's decode-again flag.
enum class jt_decoder { none, jt65, jt9 };
struct jt_section_pair {
  jt_decoder first, second;
};
jt_section_pair jt_sections(int nmode, int ntxmode, bool lagain, int nagainjt9);

// Decode-again flags of the JT9 (dual), JT9 (alone) and JT10 decoders:
// set on a decode-again unless only the QSO frequency is decoded.
struct jt_again_flags {
  int nagainjt9 = 0, nagainjt9s = 0, nagainjt10 = 0;
};
jt_again_flags jt_decode_again(int nmode, int ntxmode, bool lagain, bool lqsoonly);

// The QSO frequency [Hz] as the decoders receive it.  The record's value
// reaches the out-of-band tests as sent; the decoders compare it only with
// audio frequencies (below 6000 Hz) give or take a few hundred hertz, so
// a value beyond +-kFarQsoHz decides exactly as +-kFarQsoHz does, and
// passing that keeps their sums and differences within 32 bits.
inline constexpr int kFarQsoHz = 1000000;
int decoder_nfqso(int nfqso);

// Decodes one request; `params` is the host's copy of the record.
void multimode_decoder(const params_t& params);

// The finish of every request: the "<DecodeFinished>" line, the forced
// offset reset, and a short wait for the front end's ".lock".
void finish_request(const params_t& params);

}  // namespace zv
