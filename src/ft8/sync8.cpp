#include "ft8/ft8_dsp.h"

namespace zv {

void sync8_maps::reset(int iaw_, int ibw_, int jzb_, int jzt_) {
  iaw = iaw_;
  ibw = ibw_;
  jzb = jzb_;
  jzt = jzt_;
  std::size_t n = 1920u * static_cast<std::size_t>(jzt - jzb + 1);
  if (sync2d.size() < n) sync2d.resize(n);
  if (lcq2d.size() < n) lcq2d.resize(n);
  std::fill(lcq2d.begin(), lcq2d.begin() + static_cast<long>(n), std::uint8_t{0});
}

// Still to come: no candidates.
void sync8(int, int, float, int, ft8_candidates& candidate, int& ncand, int, int, bool, int, bool,
           int, bool, int, bool, int) {
  for (int k = 1; k <= 460; ++k) candidate(4, k) = 0.0f;
  ncand = 0;
}

}  // namespace zv
