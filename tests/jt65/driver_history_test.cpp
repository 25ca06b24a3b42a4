// What the JT65 driver stores in the decode history while it decodes: a
// CQ found only by the hint decoders is remembered like any other CQ, so
// that the station can be expected in the intervals after.
#include <gtest/gtest.h>

#include <string>

#include "call3_test_dir.h"
#include "jt65_test_util.h"
#include "state/jt65_mod10.h"
#include "state/jt65_mod8.h"

namespace zv::jt65test {
namespace {

bool cq_remembered(const std::string& call) {
  for (const auto& r : jt65_mod8.dynhintcq)
    if (r.ninterval >= 0 && std::string(r.callsign.trimmed()) == call) return true;
  return false;
}

// Two listed stations call CQ below the plain threshold; the call-list
// hints find both, and both CQs must enter the history.
TEST(Jt65DriverHistory, HintedCqsAreRemembered) {
  test::call3_dir dir;
  dir.write("// test list\nW9XYZ,EN37,\nG4XRT,IO91,\n");
  jt65_mod10.first = true;  // read this list, whatever ran before
  load_period({{1500.0f, 0.2f, -27.0f, "CQ W9XYZ EN37"}, {1000.0f, 0.0f, -27.0f, "CQ G4XRT IO91"}},
              7);
  collecting_decoder d;
  settings s;
  s.nutc = 700;  // an interval of its own: earlier tests' records are aged out
  s.lhint = true;
  const auto lines = decode(d, s);
  ASSERT_EQ(lines.size(), 2u);
  for (const line& l : lines) EXPECT_EQ(l.servis, '*') << l.msg;
  EXPECT_TRUE(cq_remembered("W9XYZ"));
  EXPECT_TRUE(cq_remembered("G4XRT"));
}

}  // namespace
}  // namespace zv::jt65test
