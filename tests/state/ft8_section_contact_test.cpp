// The contact state as the FT8 sections see it during a pass: with
// several sections a section reads the state of the pass's start plus its
// own changes, never another section's, and the changes reach ft8_mod1 at
// the meeting in section order; with one section they go straight in.
// Each section is a thread of its own, as in the engine (the section is a
// per-thread setting); they run one after another here, so that the
// test does not depend on timing.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "state/ft8_section_contact.h"

namespace zv::ft8 {
namespace {

void as_section(int nthr, bool separate, const std::function<void()>& work) {
  std::thread t([&] {
    section_contact_begin(nthr, separate);
    work();
    section_contact_end();
  });
  t.join();
}

class Ft8SectionContact : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& m = ft8_mod1;
    m.lastrxmsg = lastrxmsg_struct{0.1f, 1, "W9XYZ UF0XYZ -12"};
    m.lasthcall = "UF0XYZ";
    m.lqsomsgdcd = 0;
    m.lmshv = false;
    m.lpelmix = false;
    m.nonstdc.fill(fstr<12>());
    m.nonstdc(1) = "PJ4/K1ABC";
    m.mmbasecall.blank();
    m.msg(53) = "W9XYZ UF0XYZ AA00";
    for (int k = 1; k <= 79; ++k) m.itone56(53, k) = 0;
    for (int j = 1; j <= 58; ++j) m.idtone56(53, j) = 0;
  }

  // Row 53 for the partner's grid message `msg`, all tones `tone`.
  static partner_row53 grid_row(const char* msg, int tone) {
    partner_row53 r;
    r.msg = msg;
    r.itone.fill(tone);
    r.idtone.fill(tone);
    return r;
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Ft8SectionContact, SectionsSeeThePassStartAndTheirOwnChangesOnly) {
  as_section(1, true, [] {
    section_note_partner_message("UF0XYZ", "W9XYZ UF0XYZ R-10", 0.3f);
    section_set_lqsomsgdcd();
    section_set_lmshv();
    section_store_nonstdc("VK2/W1ABC");
    section_store_mmbasecall("G4ABC");
    section_replace_row53("W9XYZ UF0XYZ AA00", grid_row("W9XYZ UF0XYZ IO91", 3));
    // Its own changes are its to read ...
    EXPECT_EQ(section_mmbasecall(), fstr<12>("G4ABC"));
    EXPECT_EQ(section_row53().msg, fstr<37>("W9XYZ UF0XYZ IO91"));
    EXPECT_EQ(section_row53().idtone(58), 3);
    EXPECT_EQ(section_lastrxmsg().msg, fstr<37>("W9XYZ UF0XYZ R-10"));
    EXPECT_EQ(section_lqsomsgdcd(), 1);
    EXPECT_TRUE(section_lmshv());
    EXPECT_EQ(section_nonstdc()(1), fstr<12>("VK2/W1ABC"));
    EXPECT_EQ(section_nonstdc()(2), fstr<12>("PJ4/K1ABC"));
  });
  // ... but not yet shared.
  EXPECT_EQ(ft8_mod1.lastrxmsg.msg, fstr<37>("W9XYZ UF0XYZ -12"));
  EXPECT_EQ(ft8_mod1.lqsomsgdcd.load(), 0);
  EXPECT_FALSE(ft8_mod1.lmshv.load());
  EXPECT_EQ(ft8_mod1.nonstdc(1), fstr<12>("PJ4/K1ABC"));
  EXPECT_TRUE(ft8_mod1.mmbasecall.is_blank());
  EXPECT_EQ(ft8_mod1.msg(53), fstr<37>("W9XYZ UF0XYZ AA00"));

  as_section(2, true, [] {
    // Section 1's changes are not seen before the meeting.
    EXPECT_EQ(section_lastrxmsg().msg, fstr<37>("W9XYZ UF0XYZ -12"));
    EXPECT_EQ(section_lqsomsgdcd(), 0);
    EXPECT_FALSE(section_lmshv());
    EXPECT_EQ(section_nonstdc()(1), fstr<12>("PJ4/K1ABC"));
    section_note_partner_message("UF0XYZ", "W9XYZ UF0XYZ RR73", 0.2f);
    section_set_lpelmix();
    section_store_nonstdc("PJ4/K1ABC");  // known: stays where it is
    section_store_nonstdc("VK2/W1ABC");  // new here, though section 1 has it too
    section_store_nonstdc("3D2/G4ABC");
    EXPECT_TRUE(section_mmbasecall().is_blank());
    section_store_mmbasecall("DL1ABC");
    // The placeholder is still there for this section: it puts its own
    // row in; a row that is no longer the placeholder stays.
    EXPECT_EQ(section_row53().msg, fstr<37>("W9XYZ UF0XYZ AA00"));
    section_replace_row53("W9XYZ UF0XYZ AA00", grid_row("W9XYZ UF0XYZ JO62", 5));
    section_replace_row53("W9XYZ UF0XYZ AA00", grid_row("W9XYZ UF0XYZ FN42", 6));
    EXPECT_EQ(section_row53().msg, fstr<37>("W9XYZ UF0XYZ JO62"));
  });
  as_section(3, true, [] {});  // a section that changed nothing

  section_contact_merge(3);
  const auto& m = ft8_mod1;
  // The last section in section order that noted a partner message wins.
  EXPECT_EQ(m.lastrxmsg.msg, fstr<37>("W9XYZ UF0XYZ RR73"));
  EXPECT_FLOAT_EQ(m.lastrxmsg.dt, 0.2f);
  EXPECT_EQ(m.lastrxmsg.flag, 1);
  // Flags: set when any section set them.
  EXPECT_EQ(m.lqsomsgdcd.load(), 1);
  EXPECT_TRUE(m.lmshv.load());
  EXPECT_TRUE(m.lpelmix.load());
  // Section 1's call, then section 2's; a call already there once only.
  const char* want[] = {"3D2/G4ABC", "VK2/W1ABC", "PJ4/K1ABC", ""};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m.nonstdc(i), fstr<12>(want[i - 1])) << i;
  // The base call of the last section that stored one; the grid row of
  // the first that replaced the placeholder, tones and all.
  EXPECT_EQ(m.mmbasecall, fstr<12>("DL1ABC"));
  EXPECT_EQ(m.msg(53), fstr<37>("W9XYZ UF0XYZ IO91"));
  EXPECT_EQ(m.itone56(53, 79), 3);
  EXPECT_EQ(m.idtone56(53, 1), 3);

  // The records are spent: the next pass starts from the merged state.
  as_section(1, true, [] {
    EXPECT_EQ(section_lastrxmsg().msg, fstr<37>("W9XYZ UF0XYZ RR73"));
    EXPECT_EQ(section_nonstdc()(1), fstr<12>("3D2/G4ABC"));
  });
  section_contact_merge(3);
  EXPECT_EQ(m.nonstdc(4), fstr<12>());
}

TEST_F(Ft8SectionContact, OneSectionWritesStraightThrough) {
  as_section(1, false, [] {
    section_note_partner_message("UF0XYZ", "W9XYZ UF0XYZ R-10", 0.3f);
    section_set_lqsomsgdcd();
    section_set_lpelmix();
    section_store_nonstdc("VK2/W1ABC");
    section_store_nonstdc("VK2/W1ABC");
    section_store_mmbasecall("G4ABC");
    section_replace_row53("W9XYZ UF0XYZ AA00", grid_row("W9XYZ UF0XYZ IO91", 3));
    section_replace_row53("W9XYZ UF0XYZ AA00", grid_row("W9XYZ UF0XYZ JO62", 5));
    EXPECT_EQ(ft8_mod1.mmbasecall, fstr<12>("G4ABC"));
    EXPECT_EQ(ft8_mod1.msg(53), fstr<37>("W9XYZ UF0XYZ IO91"));
    EXPECT_EQ(ft8_mod1.idtone56(53, 30), 3);
    EXPECT_EQ(ft8_mod1.lastrxmsg.msg, fstr<37>("W9XYZ UF0XYZ R-10"));
    EXPECT_EQ(ft8_mod1.lqsomsgdcd.load(), 1);
    EXPECT_TRUE(ft8_mod1.lpelmix.load());
    EXPECT_FALSE(ft8_mod1.lmshv.load());
    EXPECT_EQ(ft8_mod1.nonstdc(1), fstr<12>("VK2/W1ABC"));
    EXPECT_EQ(ft8_mod1.nonstdc(2), fstr<12>("PJ4/K1ABC"));
    EXPECT_EQ(ft8_mod1.nonstdc(3), fstr<12>());
  });
}

}  // namespace
}  // namespace zv::ft8
