/*
 * Turns a linear sync strength into whole decibels by way of a table lookup and a clamp.
 */
#include "jt65/report_snr.h"

#include <algorithm>
#include <cmath>

#include "support/fmath.h"

namespace zv::jt65 {
namespace {

// Correction [dB] for |s| = 1..31 dB.
constexpr float kSnrd[31] = {-1.0f,  -1.2f,  -1.5f, -1.5f, -1.5f, -1.6f, -1.7f, -1.75f,
                             -1.8f,  -1.85f, -1.95f, -2.15f, -2.2f, -2.3f, -2.3f, -2.3f,
                             -2.35f, -2.35f, -2.35f, -2.4f, -2.4f, -2.4f, -2.4f, -2.5f,
                             -2.5f,  -2.5f,  -2.6f, -2.6f, -2.7f, -2.7f, -2.7f};

}  // namespace

int report_snr(float sync2) {
  float s = (sync2 > 0.0f && std::isfinite(sync2)) ? 10.0f * std::log10(sync2) : -99.0f;
  // The limits keep the rounded magnitude within 1..31, the table's range. For sync2 = 0.1, s =
  // -10 picks -1.85, giving -11.85 and a report of -12.
  if (s > -31.49f && s < -0.51f) s += kSnrd[nint(std::abs(s)) - 1];
  return std::clamp(nint(s), -30, -1);
}

}  // namespace zv::jt65
