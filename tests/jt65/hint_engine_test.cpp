// The hint decoders inside the JT65 decoder: periods synthesised with the
// partner's messages and a listed station's CQ, decoded with and without
// hints.
#include <gtest/gtest.h>

#include <algorithm>

#include "call3_test_dir.h"
#include "jt65_test_util.h"
#include "state/jt65_mod10.h"

namespace zv::jt65test {
namespace {

struct contact {
  const char* mycall = "K9ABC";
  const char* hiscall = "";
  const char* hisgrid = "";
  int nlasttx = 0;
  bool lhint = true;
};

std::vector<line> decode_contact(collecting_decoder& d, int nutc, const contact& c, int nfqso = 1500) {
  d.lines.clear();
  d.decode(collect, nutc, 200, 2800, nfqso, 0, 3, 3, c.lhint, fstr<12>(c.mycall), fstr<12>(c.hiscall),
           fstr<6>(c.hisgrid), 0, false, false, false, c.nlasttx, 1, false, 65, 5000, 1, false);
  for (line& l : d.lines) {
    l.dt -= kShiftS;
    std::printf("%04d %4d %5.1f %5d %-22s%c\n", nutc, l.snr, l.dt, l.freq, l.msg.c_str(), l.servis);
  }
  return d.lines;
}

// A partner first heard at the receive frequency; two intervals later
// his roger-report arrives 4 dB below what plain decoding reaches.
TEST(Jt65HintEngine, PartnersReplyBelowThePlainThresholdDecodesOnlyWithHints) {
  test::call3_dir dir;
  collecting_decoder d;
  contact c;
  c.hiscall = "W9XYZ";
  c.hisgrid = "EN37";
  c.nlasttx = 2;  // I sent him a report
  load_period({{1500.0f, 0.2f, -20.0f, "K9ABC W9XYZ EN37"}}, 5);
  const auto first = decode_contact(d, 1000, c);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].servis, ' ');

  load_period({{1500.0f, 0.2f, -27.0f, "K9ABC W9XYZ R-21"}}, 6);
  c.lhint = false;
  EXPECT_TRUE(decode_contact(d, 1002, c).empty());
  c.lhint = true;
  const auto hinted = decode_contact(d, 1002, c);
  ASSERT_EQ(hinted.size(), 1u);
  EXPECT_EQ(hinted[0].msg, "K9ABC W9XYZ R-21");
  EXPECT_EQ(hinted[0].servis, '*');
  EXPECT_EQ(hinted[0].freq, 1500);
}

// After we sent him a report, the partner's roger-report at the edge of
// hint decoding: his earlier grid message shares his calls, so a weak
// reply lifts it too, and it must not be shown in the reply's place.
TEST(Jt65HintEngine, WeakReplyIsNeverShownAsThePartnersEarlierMessage) {
  test::call3_dir dir;
  contact c;
  c.hiscall = "W9XYZ";
  c.hisgrid = "EN37";
  c.nlasttx = 2;
  constexpr std::uint64_t kFirstSeed = 100;
  constexpr int kTrials = 16;
  std::printf("seeds %llu..%llu\n", static_cast<unsigned long long>(kFirstSeed),
              static_cast<unsigned long long>(kFirstSeed + 2 * kTrials - 1));
  int found = 0, wrong = 0;
  for (int k = 0; k < kTrials; ++k) {
    collecting_decoder d;
    const int nutc = 1000 + 10 * k;  // older trials lie beyond the history's reach
    const std::string reply = "K9ABC W9XYZ R-" + std::to_string(10 + k);
    load_period({{1500.0f, 0.2f, -20.0f, "K9ABC W9XYZ EN37"}}, kFirstSeed + 2 * k);
    ASSERT_EQ(decode_contact(d, nutc, c).size(), 1u);
    load_period({{1500.0f, 0.2f, -30.0f + static_cast<float>(k % 4), reply}}, kFirstSeed + 2 * k + 1);
    for (const line& l : decode_contact(d, nutc + 2, c)) {
      found += l.msg == reply;
      wrong += l.msg != reply;
    }
  }
  std::printf("found %d, wrong %d of %d\n", found, wrong, kTrials);
  EXPECT_EQ(wrong, 0);
  EXPECT_GE(found, kTrials / 2);
}

// CQs of two stations of CALL3.TXT, one at the receive frequency and one
// elsewhere, and of one unlisted station, all below the plain threshold.
TEST(Jt65HintEngine, ListedStationsCqFoundByTheCallListHints) {
  test::call3_dir dir;
  dir.write("// test list\nW9XYZ,EN37,\nG4XRT,IO91,\nK1JRW,FN42,\n");
  jt65_mod10.first = true;  // read this list, whatever ran before
  collecting_decoder d;
  contact c;
  load_period({{1500.0f, 0.2f, -27.0f, "CQ W9XYZ EN37"},
               {1000.0f, 0.0f, -27.0f, "CQ G4XRT IO91"},
               {2000.0f, 0.1f, -27.0f, "CQ N0QQ EM48"}},
              7);
  c.lhint = false;
  EXPECT_TRUE(decode_contact(d, 800, c).empty());
  c.lhint = true;
  auto lines = decode_contact(d, 800, c);
  std::sort(lines.begin(), lines.end(), [](const line& a, const line& b) { return a.freq < b.freq; });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].msg, "CQ G4XRT IO91");
  EXPECT_EQ(lines[0].servis, '*');
  EXPECT_EQ(lines[1].msg, "CQ W9XYZ EN37");
  EXPECT_EQ(lines[1].servis, '*');
}

}  // namespace
}  // namespace zv::jt65test
