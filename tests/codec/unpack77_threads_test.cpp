// Several threads unpacking at once, as the FT8 sections do: each saves
// into its own slice and reads the tables, and the reduced codec runs
// beside them.  Run under ThreadSanitizer to check for data races.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codec/packjt77.h"
#include "packjt77_test_util.h"

namespace zv {
namespace {

TEST(Unpack77Threads, SectionsUnpackConcurrently) {
  test77::reset_codec_state();
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  ft8_mod1.actcall = "W9XYZ,AA1AAA";
  packjt77.lcommonft8b = true;
  fillhash(8, false, 8, 15);
  int n10, n12, n22;
  save_hash_mycall(fstr<13>("PJ4/AA1AAA"), n10, n12, n22);

  const char* msgs[] = {"CQ W9XYZ EN37",      "W9XYZ AA1AAA -10",        "<PJ4/AA1AAA> W9XYZ RR73",
                        "K1ABC W9XYZ R EN37", "W9XYZ RR73; AA1AAA <K1ABC> -12", "W9XYZ EN37 37",
                        "PJ4/AA1AAA <K1ABC> 73", "TNX 73 GL"};
  constexpr int kMsgs = 8;
  std::vector<fstr<77>> c77s(kMsgs);
  std::vector<std::string> expect(kMsgs), expect_sd(kMsgs);
  for (int k = 0; k < kMsgs; ++k) {
    int i3 = -1, n3 = -1;
    pack77(fstr<37>(msgs[k]), i3, n3, c77s[k], 0);
    expect[k] = test77::unpack(c77s[k], 1, 25).msg;
    fstr<37> sd;
    bool ok;
    unpack77sd(c77s[k], sd, ok);
    expect_sd[k] = std::string(sd.trimmed());
  }

  // Every slot starts as a sentinel, so a write outside a thread's own
  // slice shows.
  packjt77.last_calls.fill(fstr<13>("SENTINEL"));
  packjt77.nfreq_last_calls.fill(-99);

  // As many threads as FT8 sections.
  constexpr int kThreads = c77::kNthreads, kRounds = 200;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> pool;
  for (int t = 1; t <= kThreads; ++t) {
    pool.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const int k = (r + t) % kMsgs;
        fstr<37> msg;
        bool ok = false;
        unpack77(c77s[k], 1, msg, ok, t, 1000 + t);
        if (msg.trimmed() != expect[k]) ++mismatches[t - 1];
        fstr<37> sd;
        bool sdok = false;
        unpack77sd(c77s[k], sd, sdok);
        if (sd.trimmed() != expect_sd[k]) ++mismatches[t - 1];
        fstr<77> c;
        int i3 = 0, n3 = 0;
        pack77sd(fstr<37>(msgs[k]), i3, n3, c);
        fstr<37> m2;
        msgparser(msg, m2, i3);
      }
    });
  }
  for (auto& th : pool) th.join();
  for (int t = 1; t <= kThreads; ++t) {
    EXPECT_EQ(mismatches[t - 1], 0) << "thread " << t;
    const int size = c77::nthrindex[t] - c77::nthrindex[t - 1];
    EXPECT_GT(packjt77.nlast_calls(t), 0) << t;
    EXPECT_LE(packjt77.nlast_calls(t), size) << t;
    // Every saved call carries this thread's frequency or none.
    for (int i = c77::nthrindex[t - 1] + 1; i <= c77::nthrindex[t - 1] + packjt77.nlast_calls(t); ++i) {
      const int f = packjt77.nfreq_last_calls(i);
      EXPECT_TRUE(f == 1000 + t || f == -4) << t << " " << f;
    }
  }
  // Each slice holds exactly what its thread saves when it runs alone, and
  // a thread running alone writes nothing outside its own slice.
  const auto together = std::make_unique<packjt77_t>(packjt77);
  for (int t = 1; t <= kThreads; ++t) {
    packjt77.last_calls.fill(fstr<13>("SENTINEL"));
    packjt77.nlast_calls.fill(0);
    for (int r = 0; r < kRounds; ++r) {
      fstr<37> msg;
      bool ok = false;
      unpack77(c77s[(r + t) % kMsgs], 1, msg, ok, t, 1000 + t);
    }
    ASSERT_EQ(packjt77.nlast_calls(t), together->nlast_calls(t)) << t;
    for (int i = 1; i <= c77::kNsaved; ++i) {
      if (i > c77::nthrindex[t - 1] && i <= c77::nthrindex[t]) {
        EXPECT_EQ(together->last_calls(i), packjt77.last_calls(i)) << t << " " << i;
        EXPECT_EQ(together->nfreq_last_calls(i), packjt77.nfreq_last_calls(i)) << t << " " << i;
        EXPECT_EQ(together->i10_last_calls(i), packjt77.i10_last_calls(i)) << t << " " << i;
      } else {
        EXPECT_EQ(packjt77.last_calls(i), "SENTINEL") << t << " " << i;
      }
    }
  }
  packjt77 = *together;

  // The merge afterwards sees every section's calls.
  fillhash(kThreads, true, 8, 15);
  fstr<13> c;
  hash12(ihashcall("AA1AAA", 12), c, 1);
  EXPECT_EQ(c, "<AA1AAA>");
}

}  // namespace
}  // namespace zv
