// Level and gap check of the JT audio.
#include <cmath>

#include "dsp/dsp.h"
#include "dsp/status_line.h"
#include "state/jt65_mod6.h"
#include "support/numfmt.h"

namespace zv {
namespace {

constexpr int kBlocks = 490;      // blocks of 1200 samples probed
constexpr int kBlockLen = 1200;
constexpr int kProbes = 20;       // every 60th sample of a block

}  // namespace

bool baddata() {
  auto& dd = jt65_mod6.dd;
  // Sample 4200 is probe 10 of block 4, so after this that block cannot have level zero, even in
  // silent audio. The buffer itself is changed.
  if (std::fabs(dd(4200)) < 0.1f) dd(4200) = 1.0f;
  float lmax = -1.0e30f;
  float lmin = 1.0e30f;
  for (int b = 1; b <= kBlocks; ++b) {
    float sq = 0.0f;
    for (int m = 1; m <= kProbes; ++m) {
      const float s = dd(kBlockLen * (b - 1) + 60 * m);
      sq += s * s;
    }
    const float level = std::sqrt(sq / kProbes);
    if (level > lmax) lmax = level;
    if (level < lmin) lmin = level;
  }
  // The tiny addend avoids a division by zero and sets the test: true needs a practically zero
  // lmin and an lmax above about 1. Levels 100 and 0 give 1e32, a gap; 100 and 1 give 100, none.
  return lmax / (lmin + 1.0e-30f) > 1.0e30f;
}

void rms_augap(int nutc, int& lowrms) {
  auto& dd = jt65_mod6.dd;
  float sumrms = 0.0f;
  for (int s = 1; s <= 5; ++s) {
    const int i0 = 100000 * s;
    float sq = 0.0f;
    for (int i = i0; i < i0 + 100; ++i) sq += dd(i) * dd(i);
    sumrms += std::sqrt(sq / 100.0f);
  }
  // The mean rms of five 100-sample stretches decides first, and a low level skips the gap check.
  // lowrms is written only here, so the caller must clear it beforehand.
  if (sumrms / 5.0f < 2.0f) {
    write_status_line(fmt_i(nutc, 4, 4) + "  input signal low rms" + std::string(19, ' ') + "d");
    lowrms = 1;
    return;
  }
  if (!baddata()) return;
  write_status_line(fmt_i(nutc, 4, 4) + "  audio gap detected" + std::string(21, ' ') + "d");
  for (int b = 1; b <= kBlocks; ++b) {
    float sabs = 0.0f;
    for (int m = 1; m <= kProbes; ++m) sabs += std::fabs(dd(kBlockLen * (b - 1) + 60 * m));
    if (sabs < 1.0f) {
      // Both samples are probes (m = 10 and m = 20), so a silent block now has level sqrt(2/20),
      // about 0.32, and no longer reads as zero.
      dd(kBlockLen * (b - 1) + 600) = 1.0f;
      dd(kBlockLen * b) = 1.0f;
    }
  }
}

}  // namespace zv
