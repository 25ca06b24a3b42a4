/*
 * Runs one SuperFox decode from the FT8 sample buffer to text lines; sfrx_sub takes the same path
 * with sfox::write_line as the sink.
 */
#include "superfox/sfrx_sub.h"

#include <cstdint>
#include <vector>

#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

void sfrx_decode(int /*nyymmdd*/, int nutc, int nfqso, int nftol, const sfox::line_sink& out) {
  const float fsync = static_cast<float>(nfqso);
  const float ftol = static_cast<float>(nftol);
  sfox_init(7, 127, 50, 12000.0f, 24);
  // Must come before sfox_ana, which builds c0 from the dd8 samples that this call changes in
  // place.
  sfox_remove_ft8();
  std::vector<cfloat> c0(sfox::kNpts);
  sfox_ana(sfox::kNpts, c0.data(), sfox::kNpts);
  sfox_remove_tone(c0.data(), fsync, ftol);

  std::uint8_t xdec[50] = {};
  int crc_ok = 0;
  float snrsync = 0.0f, fbest = 0.0f, tbest = 0.0f, snr = 0.0f;
  qpc_decode2(c0.data(), fsync, ftol, xdec, 3, 0.5f, 1.0f, crc_ok, snrsync, fbest, tbest, snr);
  if (crc_ok == 0) return;
  fstr<13> foxcall;
  // A non-zero value on entry makes sfox_unpack add the $VERIFY$ line.
  int nsig = 1;
  sfox_unpack(nutc, xdec, nint(snr), fbest - 750.0f, tbest, foxcall, nsig, out);
}

void sfrx_sub(int nyymmdd, int nutc, int nfqso, int nftol) {
  sfrx_decode(nyymmdd, nutc, nfqso, nftol, sfox::write_line);
}

}  // namespace zv
