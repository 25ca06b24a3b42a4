#include "jt65/variant_scale.h"

namespace zv::jt65 {

// Medians over the 3,413 bins on noise-only periods at rms 100 (bins and
// periods within 3% of them).  For the magnitude variant the ratio in each
// bin is a quarter of the magnitude reference itself, since the
// percentiles of |X| and |X|^2 pick the same sample; |Re| + |Im| is no
// function of |X|, so its ratio was measured alone.
float reference_scale(int nfdistort) {
  switch (nfdistort) {
    case 2: return 3.28f;
    case 3: return 2.61f;
    default: return 1.0f;
  }
}

// The figure on the level-free scale that reads true (4.8e6 where the
// chain's scale is 1.44e6, measured on the magnitude passes' decodes) over
// each variant's reference_scale.  Checked by forcing every pass of a
// ladder to one variant: the decodes of 48 signals at -24 to -14 dB read
// within 0.2 dB of the truth on average for each variant (without these
// factors: power -5.2 dB, |Re| + |Im| -1.1 dB).
float report_scale(int nfdistort) {
  switch (nfdistort) {
    case 2: return 1.0f;
    case 3: return 1.28f;
    default: return 3.33f;
  }
}

}  // namespace zv::jt65
