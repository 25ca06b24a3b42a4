// The JT9 and JT10 candidate chains: downsample, find the time offset,
// refine frequency, drift and shift, correct, take symbol spectra and
// de-interleave the soft bits.
#include <vector>

#include "dsp/dsp.h"
#include "fec/fec.h"
#include "jt9/jt9_chain.h"
#include "jt9/jt9_frame.h"

namespace zv::jt9 {

namespace {

constexpr float kFsdown = 1500.0f / static_cast<float>(kNsps1500 / 16);  // 27.78 Hz

// Steps 2 to 6 of the JT9 chain on a baseband c2.
void chain9(const baseband_t& c2, float fcand, bool ldtgiven, float dtgiven, chain_out& o) {
  frame_t c3;
  peakdt9(c2, c3, o.dtsig, ldtgiven, dtgiven);
  float a[3] = {0.0f, 0.0f, 0.0f};
  afc9(c3, kFsdown, a, o.syncpk);
  o.fsig = fcand - a[0];
  o.fdrift = -2.0f * a[1];
  o.dtfine = a[2];
  a[2] = 0.0f;
  frame_t c5;
  twkfreq(c3.data(), c5.data(), kNpts, kFsdown, a);
  scrambled_t scrambled;
  symspec2(c5, kFsdown, o.snrest, o.synchk, scrambled, o.ibest, o.i2nd, o.s3);
  interleave9(scrambled.data(), -1, o.isoft.data());
}

}  // namespace

void softsym(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven, int nmode,
             chain_out& o) {
  baseband_t c2;
  downsam9(nsamp8, newdat9, fcand, c2, nmode);
  chain9(c2, fcand, ldtgiven, dtgiven, o);
}

void softsym9s(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven,
               chain_out& o) {
  baseband_t c2;
  downsam9s(nsamp8, newdat9, fcand, c2);
  chain9(c2, fcand, ldtgiven, dtgiven, o);
}

void softsym10(int nsamp8, bool& newdat9, float fcand, bool ldtgiven, float dtgiven,
               chain_out& o) {
  baseband_t c2;
  std::vector<wide_t> wide(2);  // 190 kB each: off the stack
  wide_t& c2w = wide[0];
  wide_t& c5w = wide[1];
  downsam10(nsamp8, newdat9, fcand, c2, c2w);
  frame_t c3;
  peakdt10(c2, c3, o.dtsig, ldtgiven, dtgiven);
  float a[3] = {0.0f, 0.0f, 0.0f};
  afc10(c3, kFsdown, a, o.syncpk);
  o.fsig = fcand - a[0];
  o.fdrift = -2.0f * a[1];
  o.dtfine = 0.0f;
  a[2] = 0.0f;
  twkfreq(c2w.data(), c5w.data(), 24192, 444.4445f, a);
  scrambled_t scrambled;
  symspec10(c5w, o.dtsig, o.snrest, o.synchk, scrambled, o.syncratio, o.toneratio, o.ibest,
            o.i2nd, o.s3);
  interleave9(scrambled.data(), -1, o.isoft.data());
}

}  // namespace zv::jt9
