// The per-request dispatcher, driven in-process with records as the host
// loop hands them over: status lines, kept values and buffer rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <filesystem>
#include <fstream>
#include <vector>

#include "codec/packjt77.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "host/decoded_lines.h"
#include "host/dispatcher.h"
#include "state/jt65_mod6.h"
#include "state/prog_args.h"
#include "superfox/sfox_synth.h"
#include "validate/false_log.h"
#include "lines_of.h"

namespace zv {
namespace {


class Dispatcher : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ".lock" present: the finish step returns at its first test.
    dir_ = std::filesystem::temp_directory_path() / ("zv-dispatch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / ".lock").put('\n');
    prog_args.temp_dir = dir_.string();
    prog_args.share_dir = dir_.string();  // the call-sign list loader may create its file
    prog_args.data_dir = dir_.string();
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  static params_t record(int nmode, int nutc) {
    params_t p;
    std::memset(&p, 0, sizeof p);
    std::memset(p.datetime, ' ', offsetof(params_t, reserved1));  // blank texts
    p.nmode = nmode;
    p.nutc = nutc;
    p.nfa = 200;
    p.nfb = 3000;
    p.nfqso = 1500;
    p.nsnrblock = nmode == 4 ? 16 : 40;
    p.nhalfsym = nmode == 8 ? 49 : 21;
    p.nft8threads = 1;
    return p;
  }
  static std::vector<std::string> run(const params_t& p) {
    testing::internal::CaptureStdout();
    multimode_decoder(p);
    return lines_of(testing::internal::GetCapturedStdout());
  }
  static std::filesystem::path dir_;
};
std::filesystem::path Dispatcher::dir_;

TEST_F(Dispatcher, Ft4FilterOutsideBandWritesOutOfBandLine) {
  params_t p = record(4, 123045);
  p.lfilter = 1;
  p.nfqso = 3100;
  const auto lines = run(p);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("<StartingDecoder><snoise>", 0), 0u);
  EXPECT_EQ(lines[1], "123045  nfqso is out of bandwidth                d");
  EXPECT_EQ(lines[2].rfind("<DecodeFinished>", 0), 0u);
  EXPECT_EQ(lines[2].substr(lines[2].size() - 5), "    0");
}

// The QSO frequency is judged as sent, extremes included.
TEST_F(Dispatcher, Ft4FilterJudgesTheQsoFrequencyAsSent) {
  struct c {
    int nfa, nfb, nfqso;
    bool out;
  };
  for (const auto& k : std::vector<c>{{200, 5000, 5050, true},
                                      {0, 3000, -1, true},
                                      {200, 3000, INT_MAX, true},
                                      {200, 3000, INT_MIN, true},
                                      {200, 6000, 5900, false}}) {
    SCOPED_TRACE(std::to_string(k.nfb) + " " + std::to_string(k.nfqso));
    params_t p = record(4, 123045);
    p.lfilter = 1;
    p.nfa = k.nfa;
    p.nfb = k.nfb;
    p.nfqso = k.nfqso;
    const auto lines = run(p);
    ASSERT_EQ(lines.size(), k.out ? 3u : 2u);
    if (k.out) {
      EXPECT_EQ(lines[1], "123045  nfqso is out of bandwidth                d");
    }
  }
}

// What the decoders receive: the value as sent, except beyond a megahertz,
// where every comparison with audio frequencies already comes out the same.
TEST(DecoderQsoFrequency, AsSentUpToAMegahertz) {
  struct c {
    int sent, passed;
  };
  for (const auto& k : std::vector<c>{{-5, -5},
                                      {7000, 7000},
                                      {kFarQsoHz, kFarQsoHz},
                                      {-kFarQsoHz - 1, -kFarQsoHz},
                                      {INT_MIN, -kFarQsoHz},
                                      {INT_MAX, kFarQsoHz}})
    EXPECT_EQ(decoder_nfqso(k.sent), k.passed) << k.sent;
}

TEST_F(Dispatcher, Ft8QsoOnlyOutsideBandAndDecodeAgainKeepsTime) {
  params_t p = record(8, 120015);
  p.lqsoonly = 1;
  p.nfqso = 100;
  auto lines = run(p);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "120015  nfqso is out of bandwidth                d");
  // A decode-again keeps the earlier period's time in its lines.
  p.lagain = 1;
  p.nutc = 120030;
  lines = run(p);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "120015  nfqso is out of bandwidth                d");
}

TEST_F(Dispatcher, ResetOfAverageOffsetInEveryMode) {
  for (int mode : {4, 65}) {
    ft8_mod1.avexdt = 0.37f;
    params_t p = record(mode, mode == 4 ? 120000 : 1200);
    p.lresetdt = 1;
    const auto lines = run(p);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "<DecodeFinished><avexdt>  0.00<ncand>    0") << mode;
  }
  ft8_mod1.avexdt = 0.37f;
  const auto lines = run(record(9, 1201));
  EXPECT_EQ(lines.back(), "<DecodeFinished><avexdt>  0.37<ncand>    0");
}

TEST_F(Dispatcher, LeadingSecondsAreSilenced) {
  ft8_mod1.dd8.fill(1.0f);
  params_t p = record(8, 120000);
  p.nzerosec = 2;
  p.lfilter = 1;
  p.nfqso = 100;  // out of band: nothing else touches the audio
  run(p);
  EXPECT_EQ(ft8_mod1.dd8(24000), 0.0f);
  EXPECT_EQ(ft8_mod1.dd8(24001), 1.0f);

  ft4_mod1.dd4.fill(1.0f);
  p = record(4, 120000);
  p.nzerosec = 7;
  p.lfilter = 1;
  p.nfqso = 100;
  run(p);
  EXPECT_EQ(ft4_mod1.dd4(73728), 0.0f);
}

TEST_F(Dispatcher, Ft8RequestCountsSectionsAndShowsCandidates) {
  params_t p = record(8, 120000);
  p.nft8threads = 3;
  const auto lines = run(p);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().rfind("<StartingDecoder>", 0), 0u);
  EXPECT_EQ(lines.back().rfind("<DecodeFinished><avexdt>", 0), 0u);
  EXPECT_GE(multimode_state.numthreads, 1);
  EXPECT_LE(multimode_state.numthreads, 3);
}

TEST_F(Dispatcher, Ft8FilterNarrowsBandAndLimitsSections) {
  struct c {
    bool lfilter, lqsoonly, lhound;
    int nfa, nfb, max_sections;
  };
  for (const auto& k : std::vector<c>{{true, false, false, 1440, 1560, 8},
                                      {true, false, true, 1210, 1790, 8},
                                      {true, true, false, 1475, 1525, 4},
                                      {false, true, false, 1475, 1525, 4}}) {
    SCOPED_TRACE(std::to_string(k.lfilter) + std::to_string(k.lqsoonly) + std::to_string(k.lhound));
    params_t p = record(8, 120000);
    p.nft8threads = 0;
    p.lfilter = k.lfilter;
    p.lqsoonly = k.lqsoonly;
    p.lhound = k.lhound;
    const auto lines = run(p);
    ASSERT_EQ(lines.size(), 2u);  // no out-of-band line
    EXPECT_EQ(multimode_state.nfa, k.nfa);
    EXPECT_EQ(multimode_state.nfb, k.nfb);
    EXPECT_EQ(ft8_mod1.nfawide, 200);
    EXPECT_EQ(ft8_mod1.nfbwide, 3000);
    EXPECT_GE(multimode_state.numthreads, 1);
    EXPECT_LE(multimode_state.numthreads, k.max_sections);
  }
}

TEST_F(Dispatcher, ToneTablesFollowThePartnersCall) {
  params_t p = record(8, 120000);
  p.lfilter = 1;
  p.nfqso = 100;  // out of band: the tables are refreshed before the test
  std::memcpy(p.mycall, "W9XYZ       ", 12);
  run(p);  // partner blank: no rebuild even though the own call changed
  EXPECT_EQ(ft8_mod1.mycall12_0, "dummy");
  EXPECT_EQ(ft8_mod1.hiscall12_0, "dummy");
  std::memcpy(p.hiscall, "K1ABC       ", 12);
  run(p);
  EXPECT_EQ(ft8_mod1.hiscall12_0, "K1ABC");
  EXPECT_EQ(ft8_mod1.mycall12_0, "W9XYZ");
  EXPECT_EQ(ft8_mod1.msgroot, "W9XYZ K1ABC");
  EXPECT_EQ(ft8_mod1.mycalllen1, 6);
}

TEST_F(Dispatcher, LateStartKeepsLevelsAndAverageOffset) {
  // With a late start the levels are not measured (the line repeats the
  // last ones) and the average offset is not updated; a decode-again
  // keeps the late start of the request it repeats.
  multimode_state.snoise = 12.34f;
  multimode_state.ssnr = 3.06f;
  for (int mode : {8, 4}) {
    SCOPED_TRACE(mode);
    ft8_mod1.avexdt = 0.37f;
    params_t p = record(mode, 120015);
    p.ndelay = 2;
    // The late-start fill may report its own line before the status line.
    auto starting = [](const std::vector<std::string>& lines) {
      for (const auto& l : lines)
        if (l.rfind("<StartingDecoder>", 0) == 0) return l;
      return std::string("none");
    };
    auto lines = run(p);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(starting(lines), "<StartingDecoder><snoise> 12.3<ssnr>  3.1");
    EXPECT_EQ(lines.back(), "<DecodeFinished><avexdt>  0.37<ncand>" + lines.back().substr(37));
    p.ndelay = 0;
    p.lagain = 1;
    lines = run(p);
    EXPECT_EQ(starting(lines), "<StartingDecoder><snoise> 12.3<ssnr>  3.1");
    EXPECT_EQ(multimode_state.ndelay, 2);
  }
}

TEST_F(Dispatcher, HashClearOnlyInFt4AndFt8) {
  auto plant = [] {
    packjt77.calls10(77) = "K1ABC";
    packjt77.ihash22(3) = 123456;
    packjt77.nzhash = 4;
    ft8_mod1.nfspecial(1) = 1500;
    ft8_mod1.nispecial(1) = 1;
  };
  for (int mode : {9, 10, 65, 74}) {
    SCOPED_TRACE(mode);
    plant();
    params_t p = record(mode, 1200);
    p.lclearhash = 1;
    run(p);
    EXPECT_EQ(packjt77.calls10(77), "K1ABC");
    EXPECT_EQ(packjt77.ihash22(3), 123456);
    EXPECT_EQ(ft8_mod1.nfspecial(1), 1500);
  }
  for (int mode : {4, 8}) {
    SCOPED_TRACE(mode);
    plant();
    params_t p = record(mode, 120000);
    p.lclearhash = 1;
    p.lfilter = 1;
    p.nfqso = 100;  // out of band: nothing refills the tables
    run(p);
    EXPECT_TRUE(packjt77.calls10(77).is_blank());
    EXPECT_EQ(packjt77.ihash22(3), -1);
    EXPECT_EQ(packjt77.nzhash, 4);  // the count of used entries stays
    EXPECT_EQ(ft8_mod1.nfspecial(1), -4);
    EXPECT_EQ(ft8_mod1.nispecial(1), 1);  // left as it was
  }
}

TEST_F(Dispatcher, SuperFoxPeriodsDecodeNoFt8) {
  // The FT8 path leaves its mark in msgroot; a SuperFox period (second 0
  // or 30) never reaches it, whatever the number of blocks.
  struct c {
    int nutc, nhalfsym;
    bool ft8;
  };
  for (const auto& k : std::vector<c>{{120000, 45, false}, {120030, 46, false},
                                      {120030, 51, false}, {120015, 51, true}}) {
    SCOPED_TRACE(std::to_string(k.nutc) + " blocks " + std::to_string(k.nhalfsym));
    ft8_mod1.msgroot = "UNTOUCHED";
    params_t p = record(8, k.nutc);
    p.lsuperfox = 1;
    p.nhalfsym = k.nhalfsym;
    p.lfilter = 1;
    p.nfqso = 100;  // an FT8 period stops at the band test
    std::memcpy(p.mycall, "W9XYZ", 5);
    const auto lines = run(p);
    EXPECT_EQ(lines.size(), k.ft8 ? 3u : 2u);
    EXPECT_EQ(ft8_mod1.msgroot == "UNTOUCHED", !k.ft8);
  }
}

// A SuperFox period needs more than 45 blocks of audio: with 45 nothing
// is decoded and the partner's call is not hashed; with 46 the frame is
// decoded after the hash-table refresh.
TEST_F(Dispatcher, SuperFoxNeedsMoreThanFortyFiveBlocks) {
  sfox::message m;
  sfox::frame f;
  std::string error;
  ASSERT_TRUE(sfox::parse_message("K1ABC W9XYZ RR73", m, error)) << error;
  ASSERT_TRUE(sfox::make_frame(m, f, error)) << error;
  const unsigned seed = 3;
  std::printf("seed %u\n", seed);
  std::vector<float> audio(180000);
  std::mt19937_64 rng(seed);
  std::normal_distribution<float> g(0.0f, 100.0f);
  for (float& v : audio) v = g(rng);
  sfox::add_frame(f, 750.0f, 0.0f, -8.0f, 1.0f, audio);
  struct c {
    int nhalfsym;
    const char* partner;  // a new one each time: only a change is hashed
    bool decoded;
  };
  for (const auto& k : std::vector<c>{{45, "K2PAR", false}, {46, "K3PAR", true}}) {
    SCOPED_TRACE("blocks " + std::to_string(k.nhalfsym));
    for (int i = 1; i <= 180000; ++i) ft8_mod1.dd8(i) = audio[static_cast<std::size_t>(i - 1)];
    params_t p = record(8, 120030);
    p.lsuperfox = 1;
    p.nhalfsym = k.nhalfsym;
    p.nfqso = 750;
    p.nftol = 100;
    std::memcpy(p.hiscall, k.partner, std::strlen(k.partner));
    const auto lines = run(p);
    bool fox = false;
    for (const auto& l : lines) fox = fox || l.find("~ W9XYZ K1ABC RR73") != std::string::npos;
    EXPECT_EQ(fox, k.decoded);
    EXPECT_EQ(lines.size(), k.decoded ? 4u : 2u);
    fstr<13> c13;
    hash12(ihashcall(k.partner, 12), c13, 1);
    EXPECT_EQ(c13 == fstr<13>("<" + std::string(k.partner) + ">"), k.decoded) << c13.view();
  }
}

// The jump of the record's time offset since the last FT8 update decides
// the smoothing countdown; extreme offsets give their true distance.
TEST_F(Dispatcher, TimeOffsetJumpOfExtremeRecordValues) {
  struct c {
    int old_offset, ntoffset;
    long long ntimedelta;
    int nintcount;  // after the request, from 2
  };
  for (const auto& k : std::vector<c>{{INT_MIN, INT_MAX, 4294967295LL, 2},
                                      {INT_MAX, INT_MIN, 4294967295LL, 2},
                                      {INT_MAX, INT_MAX - 199, 199, 1},
                                      {-100, 100, 200, 2}}) {
    SCOPED_TRACE(std::to_string(k.old_offset) + " to " + std::to_string(k.ntoffset));
    ft8_mod1.dd8.fill(0.0f);
    multimode_state.ft8avg.ntoffsetold = k.old_offset;
    multimode_state.ft8avg.nintcount = 2;
    params_t p = record(8, 120015);
    p.ntoffset = k.ntoffset;
    run(p);
    EXPECT_EQ(multimode_state.ntimedelta, k.ntimedelta);
    EXPECT_EQ(multimode_state.ft8avg.nintcount, k.nintcount);
    EXPECT_EQ(multimode_state.ft8avg.ntoffsetold, k.ntoffset);
  }
}

// A rejection log found unwritable is tried again at the next request.
TEST_F(Dispatcher, EveryRequestRetriesAnUnwritableRejectionLog) {
  const auto data = dir_ / "data-later";
  prog_args.data_dir = data.string();
  append_false_record("lost");
  std::filesystem::create_directories(data);
  append_false_record("lost too");  // same request: not tried again
  params_t p = record(4, 120000);
  p.lfilter = 1;
  p.nfqso = 100;
  run(p);
  append_false_record("kept");
  std::ifstream in(data / "false.txt");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "kept\n");
  prog_args.data_dir = dir_.string();
}

TEST_F(Dispatcher, ForcedOffsetResetAfterTheFinishedLine) {
  // Without an FT8 decode counted, the finished line still shows the
  // average, which is then zeroed for the next request.
  for (int nft8decd : {0, 5}) {
    SCOPED_TRACE(nft8decd);
    multimode_state.nft8decd = nft8decd;
    ft8_mod1.avexdt = 0.37f;
    params_t p = record(4, 120000);
    p.lforcedt = 1;
    p.lfilter = 1;
    p.nfqso = 100;
    const auto lines = run(p);
    EXPECT_EQ(lines.back(), "<DecodeFinished><avexdt>  0.37<ncand>    0");
    EXPECT_EQ(ft8_mod1.avexdt, nft8decd == 0 ? 0.0f : 0.37f);
  }
}

// Both JT sections of mode 74 run on their own threads over real audio;
// in a build with the race checker any race between them fails the test.
TEST_F(Dispatcher, ModeSeventyFourPeriodWithAudioRunsBothDecoders) {
  const std::uint32_t seed = 74;
  std::printf("noise seed %u\n", seed);
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 300.0f);
  for (auto& v : jt65_mod6.dd) v = noise(rng);
  struct c {
    int ntxmode, nfqso;
  };
  for (const auto& k : std::vector<c>{{65, 1500}, {9, INT_MAX}, {65, INT_MIN}}) {
    SCOPED_TRACE(std::to_string(k.ntxmode) + " nfqso " + std::to_string(k.nfqso));
    my_jt65.callback = nullptr;
    my_jt9.callback = nullptr;
    params_t p = record(74, 1200);
    p.ntxmode = k.ntxmode;
    p.nfqso = k.nfqso;
    p.nhalfsym = 173;
    p.nsamp8 = 70000;
    p.nfqsojt9 = 2500;
    p.nftol = 20;
    p.ntrials = 3;
    p.njt9depth = 3;
    p.lnewdat = 1;
    const auto lines = run(p);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind("<StartingDecoder>", 0), 0u);
    EXPECT_EQ(lines.back().rfind("<DecodeFinished>", 0), 0u);
    for (const auto& l : lines) EXPECT_EQ(l.find("low rms"), std::string::npos) << l;
    EXPECT_EQ(my_jt65.callback, &jt65_decoded);
    EXPECT_EQ(my_jt9.callback, &jt9_decoded);
  }
}

TEST(JtSections, DecoderOfEachSection) {
  // nagainjt9 is set on a decode-again with transmit mode 9 unless the
  // request decodes only around the QSO frequency.
  using enum jt_decoder;
  struct c {
    int nmode, ntxmode;
    bool lagain;
    int nagainjt9;
    jt_decoder first, second;
  };
  const std::vector<c> cases = {
      {65, 65, false, 0, jt65, none}, {65, 9, true, 1, jt65, none},
      {74, 65, false, 0, jt65, jt9},  {74, 65, true, 0, jt65, none},  // again: transmit mode only
      {74, 9, false, 0, jt9, jt65},   {74, 9, true, 1, jt9, none},
      {74, 9, true, 0, jt9, jt65},    // again with lqsoonly: both
      {74, 0, false, 0, none, jt9},   {74, 10, true, 0, none, jt9},
      {7, 65, false, 0, none, none},  {-1, 9, true, 1, none, none},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.nmode) + "/" + std::to_string(k.ntxmode) + " again " +
                 std::to_string(k.lagain) + " nagainjt9 " + std::to_string(k.nagainjt9));
    const jt_section_pair got = jt_sections(k.nmode, k.ntxmode, k.lagain, k.nagainjt9);
    EXPECT_EQ(got.first, k.first);
    EXPECT_EQ(got.second, k.second);
  }
}

TEST(JtSections, DecodeAgainInModeSeventyFour) {
  // From the request's flags to what runs: a decode-again repeats only
  // the transmit mode's decoder, unless only the QSO frequency is decoded
  // with transmit mode 9, when both run again.
  using enum jt_decoder;
  struct c {
    int ntxmode;
    bool lagain, lqsoonly;
    jt_decoder first, second;
    int nagainjt10;
  };
  const std::vector<c> cases = {
      {65, true, false, jt65, none, 1}, {9, true, false, jt9, none, 1},
      {9, true, true, jt9, jt65, 0},    {65, true, true, jt65, none, 0},
      {9, false, false, jt9, jt65, 0},  {65, false, true, jt65, jt9, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.ntxmode) + " again " + std::to_string(k.lagain) + " qsoonly " +
                 std::to_string(k.lqsoonly));
    const jt_again_flags f = jt_decode_again(74, k.ntxmode, k.lagain, k.lqsoonly);
    EXPECT_EQ(f.nagainjt10, k.nagainjt10);
    EXPECT_EQ(f.nagainjt9s, 0);
    const jt_section_pair got = jt_sections(74, k.ntxmode, k.lagain, f.nagainjt9);
    EXPECT_EQ(got.first, k.first);
    EXPECT_EQ(got.second, k.second);
  }
  EXPECT_EQ(jt_decode_again(9, 65, true, false).nagainjt9s, 1);
  EXPECT_EQ(jt_decode_again(9, 65, true, false).nagainjt9, 0);
}

}  // namespace
}  // namespace zv
