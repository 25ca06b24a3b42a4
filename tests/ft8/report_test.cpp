// Reporting and history of FT8 decodes: sender extraction, the duplicate
// rule, hiding, quality flags, the edge rule across sections, split
// decodes, the period lists and the pending special decodes.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "state/ft4_mod1.h"
#include "ft8/ft8_decode.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_report.h"

namespace zv {
namespace {

using ft8::call_context;
using ft8::call_lists;
using ft8::decode_result;

// A decoder object that keeps what it was told.
struct line {
  int snr;
  float dt, freq;
  std::string text;
  char flag;
};

// The lock matters when two threads report into one object, as in the two-section border test.
// Tests read the lines without it, which holds only because the reporting threads have been joined
// by then.
struct recording_decoder : ft8_decoder {
  std::mutex mu;
  std::vector<line> lines;
};

// The callback receives only the base class, so the downcast is valid solely for a
// recording_decoder; the fixture ensures this by pointing ctx.self at obj. The text is copied
// without its padding, so tests can compare it with plain literals.
void record(ft8_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded, char servis8) {
  auto& r = static_cast<recording_decoder&>(self);
  std::lock_guard<std::mutex> lock(r.mu);
  r.lines.push_back({snr, dt, freq, std::string(decoded.trimmed()), servis8});
}

// Empties the period history as the host does before a period.
void clear_period() {
  // This resets only part of the shared state. The candidate counts, the CQ signal slots and the
  // rows of the period lists keep their old contents, so a test that depends on those must set
  // them itself or compare with care.
  auto& m = ft8_mod1;
  m.ndecodes = 0;
  for (auto& s : m.allmessages) s.blank();
  m.allsnrs.fill(0);
  m.allfreq.fill(0.0f);
  for (auto& s : m.edgemsg) s.blank();
  m.nmsg = 0;
  for (auto& r : m.calldteven) r = {0.0f, fstr<12>()};
  for (auto& r : m.calldtodd) r = {0.0f, fstr<12>()};
  // The value -4 marks a free slot; the merge test at the end expects it still in the slot after
  // the last merged entry.
  m.nfspecial.fill(-4);
  m.n10special.fill(-4);
  m.nispecial.fill(-4);
  m.mycall = "K1ABC";
  m.lapmyc = true;
  m.lmycallstd = true;
  ft4_mod1.lhidetest = false;
  ft4_mod1.lhidetelemetry = false;
}

// The defaults describe a single section covering 200 to 2000 Hz in a period starting at second 0,
// which files into the even lists. The shared period state outlives each test, so SetUp clears it
// before anything is reported.
class Report : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_period();
    ctx.self = &obj;
    ctx.callback = &record;
    ctx.nfa = 200;
    ctx.nfb = 2000;
    ctx.nfqso = 1500;
    ctx.nsec = 0;
    ctx.leven = true;
    ctx.nthr = 1;
    ctx.numthreads = 1;
    lists.reset();
  }

  // The time offset is fixed at 0.1 s, which the period list test relies on when it checks the
  // stored time.
  static decode_result msg(const char* text, float f1, int snr = -10, int i3 = 1, int n3 = 0) {
    decode_result d;
    d.msg37 = text;
    d.f1 = f1;
    d.nsnr = snr;
    d.xdt = 0.1f;
    d.i3 = i3;
    d.n3 = n3;
    return d;
  }

  recording_decoder obj;
  call_context ctx;
  call_lists lists;
};

// The first word may have 3 to 11 characters before a sender is accepted: eleven letters pass,
// twelve give a blank. CQ, DE and QRZ are introductions, with an optional directed word after CQ
// or QRZ, while other two-character words such as AB or K1 give a blank.
TEST(ExtractCall, SenderOfCommonForms) {
  struct {
    const char* msg;
    const char* call;
  } const cases[] = {
      {"CQ DX AA1AAA FN25", "AA1AAA"}, {"CQ TEST AA1AAA FN25", "AA1AAA"},
      {"CQ AA1AAA FN25", "AA1AAA"},    {"W9XYZ AA1AAA -12", "AA1AAA"},
      {"CQ K1AB FN42", "K1AB"},        {"CQ POTA K1ABC FN42", "K1ABC"},
      {"CQ W9X EN37", "W9X"},          {"CQ DXX W9XYZ EN37", "W9XYZ"},
      {"DE K1ABC", "K1ABC"},           {"QRZ NA W9XYZ", "W9XYZ"},
      {"CQ A", ""},                    {"AB W9XYZ RR73", ""},
      {"K1 W9XYZ RR73", ""},           {"ABCDEFGHIJKL W9XYZ", ""},
      {"ABCDEFGHIJK W9XYZ", "W9XYZ"},  {"HELLO", ""},
  };
  for (const auto& c : cases) {
    // The output starts out filled, so a blank result proves that the function clears it when it
    // finds no sender.
    fstr<12> call2 = "junk";
    ft8::extract_call(c.msg, call2);
    EXPECT_EQ(call2, c.call) << c.msg;
  }
}

// Within 45 Hz a repeat is dropped whatever its strength when there are several sections, but with
// one section a stronger repeat is kept. The limit is exclusive: 44.9 Hz is dropped, 45 Hz kept.
// With ldupsnr and several sections, a weaker repeat is dropped even 100 Hz away.
TEST_F(Report, DuplicateRule) {
  // First decode at 1000 Hz, -10 dB; the repeat at the given offset/SNR.
  struct {
    float df;
    int snr;
    bool ldupsnr;
    int numthreads;
    bool kept;
  } const cases[] = {
      {30, -5, false, 4, false},  {30, -5, false, 1, true},   {30, -5, true, 4, false},
      {100, -15, false, 4, true}, {100, -15, true, 4, false}, {100, -5, false, 4, true},
      {100, -5, true, 4, true},   {100, -5, false, 1, true},  {30, -15, false, 1, false},
      {44.9f, -10, false, 1, false}, {45, -10, false, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "df " << c.df << " snr " << c.snr << " ldupsnr "
                                    << c.ldupsnr << " threads " << c.numthreads);
    // History, shown lines and section lists must all be emptied for each case, or the previous
    // case's identical message would make the first decode a duplicate.
    clear_period();
    obj.lines.clear();
    lists.reset();
    ctx.ldupsnr = c.ldupsnr;
    ctx.numthreads = c.numthreads;
    ft8::report_decode(ctx, msg("W9XYZ K1ABC -12", 1000, -10), lists);
    ft8::report_decode(ctx, msg("W9XYZ K1ABC -12", 1000 + c.df, c.snr), lists);
    EXPECT_EQ(obj.lines.size(), c.kept ? 2u : 1u);
    EXPECT_EQ(ft8_mod1.ndecodes, c.kept ? 2 : 1);
  }
}

TEST_F(Report, HiddenContestMessageIsRecordedButNotShown) {
  ft4_mod1.lhidetest = true;
  // Hiding suppresses the line and the call-and-time record, but the message still enters the
  // decode history and the CQ list. That is why the repeat 10 Hz higher is recognised as a
  // duplicate.
  ft8::report_decode(ctx, msg("CQ TEST W9XYZ EN37", 1000, -10, 1), lists);
  EXPECT_TRUE(obj.lines.empty());
  EXPECT_EQ(ft8_mod1.ndecodes, 1);
  EXPECT_TRUE(ft8_mod1.calldteven(1).call.is_blank());
  EXPECT_EQ(lists.ncqdecs, 1);
  ft8::report_decode(ctx, msg("CQ TEST W9XYZ EN37", 1010, -10, 1), lists);
  EXPECT_EQ(ft8_mod1.ndecodes, 1);  // a duplicate of the hidden one

  // Contest exchange (type 3): shown when it starts with the own call.
  ft8::report_decode(ctx, msg("K1ABC W9XYZ 579 IL", 1100, -10, 3), lists);
  ft8::report_decode(ctx, msg("G4ABC W9XYZ 579 IL", 1200, -10, 3), lists);
  ASSERT_EQ(obj.lines.size(), 1u);
  EXPECT_EQ(obj.lines[0].text, "K1ABC W9XYZ 579 IL");
  // An own call of two characters does not count.
  ft8_mod1.mycall = "K1";
  ft8::report_decode(ctx, msg("K1 W9XYZ 579 IL", 1300, -10, 3), lists);
  EXPECT_EQ(obj.lines.size(), 1u);

  // Switching contest hiding off leaves the telemetry switch as the one under test; type 0 with
  // subtype 5 is telemetry.
  ft4_mod1.lhidetest = false;
  ft4_mod1.lhidetelemetry = true;
  ft8::report_decode(ctx, msg("0123456789ABCDEF01", 1400, -10, 0, 5), lists);
  EXPECT_EQ(obj.lines.size(), 1u);
}

TEST_F(Report, QualityFlags) {
  struct {
    int iaptype;
    bool freetext;
    int nsplit;
    bool known;
    bool dxped;
    float f1;
    char flag;
  } const cases[] = {
      {0, false, 0, false, false, 1000, ' '}, {2, false, 0, false, false, 1000, '*'},
      {0, true, 0, false, false, 1000, '.'},  {0, true, 0, false, false, 1490.4f, ','},
      {0, true, 0, false, false, 1489.4f, '.'}, {0, true, 1, false, false, 1500, ' '},
      {3, false, 0, true, false, 1000, '^'},  {0, false, 1, false, true, 1000, '1'},
  };
  for (const auto& c : cases) {
    decode_result d;
    d.iaptype = c.iaptype;
    d.lfreetext = c.freetext;
    d.nsplit = c.nsplit;
    d.lknownqso = c.known;
    d.ldxpedition = c.dxped;
    d.f1 = c.f1;
    EXPECT_EQ(ft8::quality_flag(d, 1500), c.flag) << c.iaptype << c.freetext << c.f1;
  }
}

TEST_F(Report, SplitDecodeGivesTwoRecordsWithTheFirstSender) {
  decode_result d = msg("W9XYZ K1ABC RR73", 1000);
  d.msg37_2 = "G4ABC K1ABC -12";
  d.nsplit = 1;
  d.ldxpedition = true;
  // One call reports both messages, and each takes its own place in the history and its own
  // call-and-time record.
  ft8::report_decode(ctx, d, lists);
  ASSERT_EQ(obj.lines.size(), 2u);
  EXPECT_EQ(obj.lines[1].text, "G4ABC K1ABC -12");
  EXPECT_EQ(obj.lines[1].flag, '1');
  EXPECT_EQ(ft8_mod1.ndecodes, 2);
  EXPECT_EQ(ft8_mod1.calldteven(1).call, "K1ABC");
  EXPECT_EQ(ft8_mod1.calldteven(2).call, "K1ABC");
}

// The call-and-time records take the sender of the last recorded first
// message: a split decode whose first message repeats an earlier decode
// keeps the sender before it, and free text neither names a sender nor
// enters a record.
TEST_F(Report, SenderOfTheCallAndTimeRecords) {
  ft8::report_decode(ctx, msg("W9XYZ K1ABC RR73", 1000), lists);
  ft8::report_decode(ctx, msg("CQ G4ABC IO91", 1200), lists);
  decode_result ft = msg("TNX BOB 73 GL", 1300, -10, 0, 0);
  ft.lfreetext = true;
  ft8::report_decode(ctx, ft, lists);
  decode_result d = msg("W9XYZ K1ABC RR73", 1010);  // a repeat of the first decode
  d.msg37_2 = "G4XYZ K1ABC -12";
  d.nsplit = 1;
  ft8::report_decode(ctx, d, lists);

  ASSERT_EQ(obj.lines.size(), 4u);
  EXPECT_EQ(obj.lines[3].text, "G4XYZ K1ABC -12");
  EXPECT_EQ(ft8_mod1.ndecodes, 4);
  // Records are kept newest first. K1ABC is filed, then G4ABC pushes it down, and the free text
  // adds nothing. The split decode's first message is dropped as a repeat, so its second message
  // is filed under the remembered G4ABC, giving G4ABC, G4ABC, K1ABC.
  EXPECT_EQ(ft8_mod1.calldteven(1).call, "G4ABC");
  EXPECT_EQ(ft8_mod1.calldteven(2).call, "G4ABC");
  EXPECT_EQ(ft8_mod1.calldteven(3).call, "K1ABC");
  EXPECT_TRUE(ft8_mod1.calldteven(4).call.is_blank());
}

TEST_F(Report, PeriodListsFollowTheParity) {
  ft8::report_decode(ctx, msg("CQ W9XYZ EN37", 1000), lists);
  ft8::report_decode(ctx, msg("K1ABC W9XYZ -12", 1100), lists);   // to me: not listed
  ft8::report_decode(ctx, msg("G4ABC <W9XYZ> -12", 1200), lists);  // hashed: not listed
  ft8::report_decode(ctx, msg("G4ABC W9XYZ/P -12", 1300), lists);  // slash outside CQ
  ft8::report_decode(ctx, msg("CQ W9XYZ/P EN37", 1400), lists);
  EXPECT_EQ(lists.ntmp, 2);
  EXPECT_EQ(lists.nmycdecs, 1);
  EXPECT_EQ(lists.ncqdecs, 2);
  // Row 2 holds the time offset plus half a second: 0.1 + 0.5 = 0.6.
  EXPECT_FLOAT_EQ(lists.cqdecs(2, 1), 0.6f);
  lists.ncqsig = 1;
  lists.tmpcqsig(1).freq = 1000;
  // Until this call the messages wait in the section's own lists; here they move to the shared
  // even list, and the CQ signals to the slots of section ctx.nthr.
  ft8::end_of_call(ctx, lists, 3);
  EXPECT_EQ(ft8_mod1.nmsg, 2);
  EXPECT_EQ(ft8_mod1.even(2).msg, "CQ W9XYZ/P EN37");
  EXPECT_EQ(ft8_mod1.even(2).flag, 1);
  EXPECT_FLOAT_EQ(ft8_mod1.evencq(1, 1).freq, 1000.0f);

  // A period that starts at second 7 has no parity: nothing is filed.
  clear_period();
  ctx.nsec = 7;
  ctx.leven = false;
  ctx.nthr = 2;
  lists.reset();
  ft8::report_decode(ctx, msg("CQ G4ABC IO91", 1000), lists);
  lists.ncqsig = 1;
  lists.tmpcqsig(1).freq = 1000;
  ft8::end_of_call(ctx, lists, 3);
  EXPECT_EQ(ft8_mod1.nmsg, 0);
  EXPECT_TRUE(ft8_mod1.calldtodd(1).call.is_blank());
  // The odd slots are not cleared between tests, so the check can say only that the new 1000 Hz
  // signal was not copied in.
  EXPECT_NE(ft8_mod1.oddcq(1, 2).freq, 1000.0f);
  // The line store was not emptied with the period: five lines from the first part plus this one,
  // which is shown although it is not filed.
  EXPECT_EQ(obj.lines.size(), 6u);
}

TEST_F(Report, PeriodListIsCappedAt180) {
  ft8_mod1.nmsg = 170;
  for (int i = 1; i <= 20; ++i) {
    const std::string t = "CQ W" + std::to_string(i) + "XYZ EN37";
    ft8::report_decode(ctx, msg(t.c_str(), 300.0f + 50.0f * static_cast<float>(i)), lists);
  }
  ft8::end_of_call(ctx, lists, 3);
  EXPECT_EQ(ft8_mod1.nmsg, 180);
  // Rows 171 to 180 take the first ten messages, W1XYZ to W10XYZ; the other ten are left out.
  EXPECT_EQ(ft8_mod1.even(180).msg, "CQ W10XYZ EN37");
}

TEST_F(Report, BeyondTwoHundredMessagesStillReportedNotRecorded) {
  auto& m = ft8_mod1;
  for (int i = 1; i <= ft8::kMaxDecodes; ++i) {
    m.allmessages(i) = "CQ W9XYZ EN37";
    m.allfreq(i) = 300.0f;
  }
  m.ndecodes = ft8::kMaxDecodes;
  ft8::report_decode(ctx, msg("CQ G4ABC IO91", 1000), lists);
  // The stored strengths are still 0 from the reset, so this -10 dB repeat, 10 Hz away, is the
  // weaker one. With a single section a stronger repeat would be kept.
  ft8::report_decode(ctx, msg("CQ W9XYZ EN37", 310), lists);  // still a duplicate
  ASSERT_EQ(obj.lines.size(), 1u);
  EXPECT_EQ(obj.lines[0].text, "CQ G4ABC IO91");
  EXPECT_EQ(m.ndecodes, ft8::kMaxDecodes);
  EXPECT_EQ(m.allmessages(ft8::kMaxDecodes), "CQ W9XYZ EN37");
  EXPECT_EQ(m.calldteven(1).call, "G4ABC");
}

TEST_F(Report, CandidateAverageWithoutPasses) {
  ft8_mod1.ncandallthr(1) = 5;
  lists.ntotcand = 7;
  // With zero passes there is no average to form, so the count must stay at 5 rather than be
  // divided by zero. The second call adds to that same count.
  ft8::end_of_call(ctx, lists, 0);
  EXPECT_EQ(ft8_mod1.ncandallthr(1), 5);
  ft8::end_of_call(ctx, lists, 2);
  EXPECT_EQ(ft8_mod1.ncandallthr(1), 9);  // 7/2 rounds to 4
}

TEST_F(Report, PendingSpecialsMerge) {
  ft8_mod1.nfspecial(1) = 1000;
  ft8_mod1.nfspecial(2) = 2001;
  // The first two lie 1 Hz below entries already pending and count as the same ones. Only 1500 is
  // new, so it takes slot 3 along with its own values, 102 and 0.
  const int local[3] = {999, 2000, 1500};
  for (int k = 0; k < 3; ++k) {
    lists.nfsp(k + 1) = local[k];
    lists.nisp(k + 1) = 0;
    lists.n10sp(k + 1) = 100 + k;
  }
  ft8::end_of_call(ctx, lists, 1);
  EXPECT_EQ(ft8_mod1.nfspecial(3), 1500);
  EXPECT_EQ(ft8_mod1.n10special(3), 102);
  EXPECT_EQ(ft8_mod1.nispecial(3), 0);
  EXPECT_EQ(ft8_mod1.nfspecial(4), -4);
}

// Two sections decode the same messages at their shared border at the same
// moment: each message is reported exactly once, also beyond the five
// edge slots.
TEST_F(Report, BorderMessagesReportedOnceFromTwoSections) {
  constexpr int kMessages = 12;
  // Which thread reports a message first varies from run to run, so the race is repeated to
  // exercise different interleavings.
  for (int round = 0; round < 20; ++round) {
    clear_period();
    obj.lines.clear();
    auto section = [&](int nthr, int nfa, int nfb) {
      // Each thread works on its own context and lists, as sections do; the history in ft8_mod1
      // and the recording object are what they share.
      call_context c = ctx;
      c.nthr = nthr;
      c.numthreads = 2;
      c.nfa = nfa;
      c.nfb = nfb;
      call_lists l;
      l.reset();
      for (int i = 0; i < kMessages; ++i) {
        const std::string t = "CQ W" + std::to_string(i) + "ABC EN37";
        // The frequency lies between the two sections' edges, 1000 and 1001 Hz. Section 2 hears
        // the message 3 dB stronger, yet it must still appear once, whichever section comes first.
        ft8::report_decode(c, msg(t.c_str(), 1000.5f, -10 + (nthr == 2 ? 3 : 0)), l);
      }
    };
    std::thread a(section, 1, 200, 1000);
    std::thread b(section, 2, 1001, 2000);
    a.join();
    b.join();
    ASSERT_EQ(obj.lines.size(), static_cast<std::size_t>(kMessages)) << "round " << round;
  }
}

}  // namespace
}  // namespace zv
