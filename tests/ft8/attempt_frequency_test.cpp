// The candidate decoder's frequency bookkeeping across its attempts: a
// candidate near the QSO frequency that attempt 1 refines in frequency and
// fails to decode gets a second attempt on a baseband made at the
// candidate's first frequency.  The frequency that decode reports, and
// subtracts at, must carry attempt 1's correction once, not twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "ft8/ft8b.h"
#include "candidate_call_util.h"
#include "known_test_util.h"

namespace zv {
namespace {

using namespace ft8test;

using period = farray<float, 1, ft8::kNdd8>;

// What is left of the signal in dd8 after a subtraction, in dB of its
// energy: the residual's projection on the signal (the noise is known, and
// the noise that the subtraction's amplitude estimate carries into dd8 is
// nearly orthogonal to the signal).
double left_of_signal_db(const period& signal, const period& noise) {
  double es = 0.0, ers = 0.0;
  for (int n = 1; n <= ft8::kNdd8; ++n) {
    const double r = static_cast<double>(ft8_mod1.dd8(n)) - noise(n);
    es += static_cast<double>(signal(n)) * signal(n);
    ers += r * signal(n);
  }
  return 20.0 * std::log10(std::fabs(ers / es));
}

// We called UF0XYZ and wait for his report (nothing heard from him yet).
// At QSO progress 0 with the own-call passes off (lapmyc clear), attempt 1
// has only its plain passes, which a -22 dB signal defeats, and no partner
// fallback: only the partner decoder of attempt 2 finds the reply.  The
// subtraction's amplitude estimate follows offsets of a few hertz, so the
// residual shows that the signal is gone; the reported frequency shows
// where it was found.
TEST(AttemptFrequency, PartnerFoundInTheSecondAttemptIsReportedAndSubtractedAtItsFrequency) {
  standard_partner_tables();
  auto& m = ft8_mod1;
  m.lapmyc = false;
  m.lagcc = false;
  m.live = false;
  m.nlasttx = 1;
  m.lastrxmsg.flag = 0;
  m.lqsomsgdcd = 0;
  tone8myc();
  ft8apset(1, 0);

  const std::string sent = "W9XYZ UF0XYZ -12";
  constexpr float kFreq = 1500.0f, kDt = 0.3f;
  // Candidates 1 or 2 Hz off the signal: attempt 1 corrects the offset, and
  // attempt 2 must not count that correction a second time.
  const struct { float offset; unsigned seed; } cases[] = {
      {-2.0f, 7101}, {-1.0f, 7104}, {1.0f, 7101}, {2.0f, 7101}};
  for (const auto& c : cases) {
    std::printf("candidate %+.1f Hz off, noise seed %u\n", c.offset, c.seed);
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " seed " << c.seed);
    auto noise = std::make_unique<period>();
    auto signal = std::make_unique<period>();
    noise->fill(0.0f);
    signal->fill(0.0f);
    add_noise(noise->span(), 1.0f, c.seed);
    add_signal(signal->span(), tones_of(sent), kFreq, kDt + 0.5f, amplitude_for(-22.0f));
    for (int n = 1; n <= ft8::kNdd8; ++n) m.dd8(n) = (*noise)(n) + (*signal)(n);

    // A candidate of outer pass 1 of 3 at depth 3, subtracting, in the QSO band.
    candidate_args call;
    call.newdat = 1;
    call.nqsotol = 20;
    call.lsubtract = 1;
    call.npass = 3;
    call.leven = false;
    call.lhiscallshort = false;
    call.lcarrier = false;
    call.f1 = kFreq + c.offset;
    call.xdt = kDt;
    call.run();

    ASSERT_EQ(call.nbadcrc, 0);
    EXPECT_TRUE(call.lft8s);  // the partner decoder, not an LDPC pass
    EXPECT_EQ(call.msg37, sent);
    EXPECT_LT(std::fabs(call.f1 - kFreq), 0.5f) << "reported " << call.f1;
    const double left = left_of_signal_db(*signal, *noise);
    EXPECT_LT(left, -10.0);
  }
}

}  // namespace
}  // namespace zv
