// SuperFox mode parameters `sfox_mod`: the frame geometry of the wideband
// Fox transmission, rewritten by sfox_init at the start of every SuperFox
// decode (always to the same values) and read by the demodulator.
//
// Thread rules: main thread only; written by sfox_init while no other
// decoder runs.
#pragma once

namespace zv {

struct sfox_mod_t {
  int mm = 0;       // bits per symbol
  int nq = 0;       // alphabet size 2^mm: number of data tones
  int nn = 0;       // code symbols sent
  int kk = 0;       // information symbols
  int ns = 0;       // sync symbols
  int nds = 0;      // symbols per transmission, nn + ns
  int nsps = 0;     // samples per symbol
  int nsync = 0;    // samples in sync symbols
  int nz = 0;       // samples per transmission
  float baud = 0;   // symbol rate and tone spacing [Hz]
  float tsym = 0;   // symbol length [s]
  float bw = 0;     // width of the data tones [Hz]
};

extern sfox_mod_t sfox_mod;

}  // namespace zv
