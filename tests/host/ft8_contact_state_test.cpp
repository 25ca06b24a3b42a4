// The contact state a decoded FT8 period leaves behind, through the
// dispatcher in process: the partner's last message to the operator, the
// messages addressed to the operator, and a duplicate that changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"
#include "host/dispatcher.h"
#include "lines_of.h"
#include "state/ft8_mod1.h"
#include "state/prog_args.h"

namespace zv {
namespace {

void put(char* dst, std::size_t n, const std::string& s) {
  std::memset(dst, ' ', n);
  std::memcpy(dst, s.data(), std::min(n, s.size()));
}

class Ft8ContactState : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("zv-ft8cs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / ".lock").put('\n');
    prog_args.temp_dir = prog_args.share_dir = prog_args.data_dir = dir_.string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // One FT8 request at 1500 Hz for own call K1ABC and partner W9XYZ.
  std::vector<std::string> decode(const std::vector<ft8::synth_signal>& sigs, unsigned seed) {
    std::printf("seed %u\n", seed);
    std::vector<float> audio;
    std::string error;
    EXPECT_TRUE(ft8::synth_period(sigs, seed, true, audio, error)) << error;
    for (int i = 1; i <= 180000; ++i) ft8_mod1.dd8(i) = audio[static_cast<std::size_t>(i - 1)];
    params_t p;
    std::memset(&p, 0, sizeof p);
    std::memset(p.datetime, ' ', offsetof(params_t, reserved1));
    put(p.mycall, 12, "K1ABC");
    put(p.mybcall, 12, "K1ABC");
    put(p.hiscall, 12, "W9XYZ");
    put(p.hisbcall, 12, "W9XYZ");
    p.lmycallstd = p.lhiscallstd = 1;
    p.lapmyc = 1;
    p.nmode = 8;
    p.ntxmode = 65;
    p.nutc = 120000;
    p.nfqso = p.nftx = 1500;
    p.nfa = 200;
    p.nfb = 3000;
    p.nqsotol = 20;
    p.nlasttx = 2;
    p.kin = 180000;
    p.nhalfsym = 52;
    p.nsnrblock = 40;
    p.nft8depth = 3;
    p.nft8threads = 2;
    p.nft8passes = 3;
    p.ncandpct = p.nsync8pct = 100;
    p.nyymmdd = -1;
    p.lnewdat = 1;
    testing::internal::CaptureStdout();
    multimode_decoder(p);
    return lines_of(testing::internal::GetCapturedStdout());
  }
  std::filesystem::path dir_;
};

TEST_F(Ft8ContactState, PartnersReplyAtTheQsoFrequencyIsRemembered) {
  const auto lines = decode({{1500.0f, 0.3f, -8.0f, "K1ABC W9XYZ -12"},
                             {1530.0f, 0.1f, -8.0f, "K1ABC W9XYZ -12"},
                             {900.0f, 0.0f, -8.0f, "K1ABC G4ABC IO91"}},
                            5);
  int shown = 0;
  for (const auto& l : lines) shown += l.find("K1ABC W9XYZ -12") != std::string::npos;
  EXPECT_EQ(shown, 1);  // the copy 30 Hz away is a duplicate
  auto& m = ft8_mod1;
  EXPECT_EQ(m.lastrxmsg.flag, 1);
  EXPECT_EQ(m.lastrxmsg.msg, fstr<37>("K1ABC W9XYZ -12"));
  EXPECT_NEAR(m.lastrxmsg.dt, 0.3f, 0.05f);
  EXPECT_EQ(m.lasthcall, fstr<12>("W9XYZ"));
  EXPECT_EQ(m.lqsomsgdcd.load(), 1);
  // Both messages to the operator are listed once each.
  int listed = 0;
  for (int i = 1; i <= 30; ++i) {
    const auto& e = m.incall(i).msg;
    listed += e == fstr<37>("K1ABC W9XYZ -12") || e == fstr<37>("K1ABC G4ABC IO91");
  }
  EXPECT_EQ(listed, 2);
}

}  // namespace
}  // namespace zv
