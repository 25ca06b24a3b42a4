// Maidenhead locator <-> position (degrees west, degrees north).
#include <cmath>

#include "codec/packjt.h"

namespace zv {

namespace {
int code(char c) { return static_cast<unsigned char>(c); }

// Float to int, cut toward zero; values no locator can come from are
// pinned so that the conversion stays defined.
int cut(float x) {
  if (!(x > -1.0e9f)) return -1000000000;
  if (x > 1.0e9f) return 1000000000;
  return static_cast<int>(x);
}
}  // namespace

void grid2deg(std::string_view grid, float& dlong, float& dlat) {
  fstr<8> g(grid);
  if (g(5) == ' ' || code(g(5)) < 'A' || code(g(5)) > 127) g.set(5, 6, "ll");
  if (g(7) == ' ' || g(7) < '0' || g(7) > '9') g.set(7, 8, "55");
  for (int i = 1; i <= 2; ++i)
    if (g(i) >= 'a' && g(i) <= 'z') g(i) = static_cast<char>(g(i) - 'a' + 'A');
  for (int i = 5; i <= 6; ++i)
    if (g(i) >= 'A' && g(i) <= 'Z') g(i) = static_cast<char>(g(i) - 'A' + 'a');

  const int c1 = code(g(1)), c2 = code(g(2)), c3 = code(g(3)), c4 = code(g(4));
  const int c5 = code(g(5)), c6 = code(g(6)), c7 = code(g(7)), c8 = code(g(8));

  // Whole degrees of the square's corner in integers; the subsquare and
  // extended digits as a fraction in float, in this order.
  float xlong = static_cast<float>(c7 - 48) / 10.0f;
  xlong = xlong + static_cast<float>(c5 - 97);
  xlong = xlong * 5.0f / 60.0f;
  dlong = static_cast<float>(180 - 20 * (c1 - 65) - 2 * (c3 - 48)) - xlong;

  float xlat = static_cast<float>(c8 - 48) / 10.0f;
  xlat = xlat + static_cast<float>(c6 - 97);
  xlat = xlat * 2.5f / 60.0f;
  dlat = xlat + static_cast<float>(-90 + 10 * (c2 - 65) + (c4 - 48));
}

void deg2grid(float dlong0, float dlat, fstr<6>& grid) {
  float dlong = dlong0;
  if (dlong < -180.0f)
    dlong += 360.0f;
  else if (dlong > 180.0f)
    dlong -= 360.0f;

  // Units of 5 minutes of longitude and 2.5 minutes of latitude.
  const int nlong = cut((180.0f - dlong) * 60.0f / 5.0f);
  const int nlat = cut((dlat + 90.0f) * 60.0f / 2.5f);

  const int n1 = nlong / 240, n2 = (nlong - 240 * n1) / 24, n3 = nlong - 240 * n1 - 24 * n2;
  const int m1 = nlat / 240, m2 = (nlat - 240 * m1) / 24, m3 = nlat - 240 * m1 - 24 * m2;
  grid(1) = static_cast<char>('A' + n1);
  grid(2) = static_cast<char>('A' + m1);
  grid(3) = static_cast<char>('0' + n2);
  grid(4) = static_cast<char>('0' + m2);
  grid(5) = static_cast<char>('a' + n3);
  grid(6) = static_cast<char>('a' + m3);
}

}  // namespace zv
