// The known-message decoders in concurrent sections: each section's
// follow-up tables stay its own, and the partner's grid replaces row 53
// once, whole, while every section reads it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_known.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::crafted_spectra;
using ft8test::tones_of;

// Every thread uses a call pair of its own, so an answer drawn from another section's tables would
// carry the wrong text and lower that section's count.
TEST(KnownThreads, SectionsKeepTheirOwnFollowUpTables) {
  ft8test::init_tables();
  constexpr int kSections = 8;
  // Indexed by section number, so slot 0 stays unused; each thread adds only to its own element,
  // which needs no lock.
  std::vector<int> found(kSections + 1, 0);
  std::vector<std::thread> threads;
  for (int s = 1; s <= kSections; ++s)
    threads.emplace_back([s, &found] {
      ft8::this_section = s;
      const std::string pair = "AA1AAA W" + std::to_string(s) + "XYZ";
      // Section 3 hears "AA1AAA W3XYZ -12" while its spectra carry "AA1AAA W3XYZ RR73", one of the
      // follow-ups tonesd lists for that pair.
      const ft8_spectra s8 = crafted_spectra(tones_of(pair + " RR73"), {}, false);
      for (int round = 0; round < 20; ++round) {
        tonesd(fstr<37>(pair + " -12"), false);
        // The CQ form writes a separate waveform, so the follow-up list from the call before must
        // survive it.
        tonesd(fstr<37>("CQ W" + std::to_string(s) + "XYZ EN37"), true);
        ft8_tones itone;
        fstr<37> msg;
        bool lsd = false;
        ft8mf1(s8, itone, fstr<37>(pair + " -12"), msg, lsd);
        found[static_cast<std::size_t>(s)] += lsd && msg == pair + " RR73";
      }
    });
  for (auto& t : threads) t.join();
  for (int s = 1; s <= kSections; ++s) EXPECT_EQ(found[static_cast<std::size_t>(s)], 20) << "section " << s;
}

TEST(KnownThreads, PartnersGridIsPublishedWhole) {
  // The shared partner tables and the last received message are set before any thread starts.
  ft8test::standard_partner_tables();
  auto& m = ft8_mod1;
  m.nlasttx = 2;
  m.lastrxmsg.flag = 1;
  m.lastrxmsg.msg = "W9XYZ UF0XYZ KO85";
  const ft8_spectra s8 = crafted_spectra(tones_of("W9XYZ UF0XYZ KO85"), {}, false);
  std::vector<int> found(8, 0);
  std::vector<std::thread> threads;
  for (int s = 0; s < 8; ++s)
    threads.emplace_back([s, &found, &s8] {
      // Loop index 0..7 picks the result slot, while sections count from 1.
      ft8::this_section = s + 1;
      for (int round = 0; round < 10; ++round) {
        ft8_tones itone;
        fstr<37> msg;
        bool lft8s = false;
        ft8s(s8, 2.0f, itone, msg, lft8s, 3, false);
        found[static_cast<std::size_t>(s)] += lft8s && msg == "W9XYZ UF0XYZ KO85";
      }
    });
  // Joining first makes the plain counters and row 53 readable without a race.
  for (auto& t : threads) t.join();
  for (int s = 0; s < 8; ++s) EXPECT_EQ(found[static_cast<std::size_t>(s)], 10) << "thread " << s;
  EXPECT_EQ(m.msg(53), "W9XYZ UF0XYZ KO85");
}

}  // namespace
}  // namespace zv
