// SuperFox mode parameters: the symbol length is the fast FFT length
// nearest to the one that spreads the frame over 12.8 s.
#include <cmath>
#include <cstdlib>

#include "state/sfox_mod.h"
#include "superfox/superfox.h"
#include "support/fmath.h"

namespace zv {

namespace {
// Candidate samples per symbol: products of powers of 2, 3, 5 and 7.
constexpr int kIsps[54] = {896,  960,  972,  980,  1000, 1008, 1024, 1029, 1050, 1080, 1120,
                           1125, 1134, 1152, 1176, 1200, 1215, 1225, 1250, 1260, 1280, 1296,
                           1323, 1344, 1350, 1372, 1400, 1440, 1458, 1470, 1500, 1512, 1536,
                           1568, 1575, 1600, 1620, 1680, 1701, 1715, 1728, 1750, 1764, 1792,
                           1800, 1875, 1890, 1920, 1944, 1960, 2000, 2016, 2025, 2048};
}  // namespace

void sfox_init(int mm, int nn, int kk, float fsample, int ns) {
  sfox_mod_t& m = sfox_mod;
  m.mm = mm;
  m.nn = nn;
  m.kk = kk;
  m.ns = ns;
  m.nq = (mm >= 0 && mm < 32) ? static_cast<int>(1u << mm) : 0;
  m.nds = nn + ns;
  const int ideal = nint(12.8f * fsample / static_cast<float>(m.nds));
  int best = kIsps[0];
  for (int v : kIsps)
    if (std::abs(v - ideal) < std::abs(best - ideal)) best = v;
  m.nsps = best;
  m.nsync = ns * m.nsps;
  m.nz = m.nds * m.nsps;
  m.baud = fsample / static_cast<float>(m.nsps);
  m.tsym = 1.0f / m.baud;
  m.bw = static_cast<float>(m.nq) * m.baud;
}

}  // namespace zv
