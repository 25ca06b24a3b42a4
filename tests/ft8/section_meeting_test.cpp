// The meetings of the FT8 sections.  With several sections every section
// holds what it decodes in a pass, and what it writes to the state the
// others read, until all meet; then one section releases all of it in
// section order: the lines of every section (the last included), each
// message once when neighbours decoded it twice, and with it the lists,
// the messages to the own call, the maritime-mobile base call, the
// partner's grid row and the rejection log.
//
// The candidate decoder is a stand-in that hands back scripted decodes
// (through the real bookkeeping where a test needs it), one per candidate
// the real search finds; a strong signal in every sub-band makes sure
// each section has candidates.  Where the old fault was a race, a test
// forces the interleaving that shows it: one section waits in the pass
// until another has made its change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "candidate_call_util.h"
#include "ft8/ft8.h"
#include "ft8/ft8_decode.h"
#include "ft8/ft8_driver.h"
#include "ft8/ft8_known.h"
#include "ft8/ft8_synth.h"
#include "ft8/ft8b.h"
#include "host/ft8_schedule.h"
#include "known_test_util.h"
#include "state/ft8_mod1.h"
#include "state/prog_args.h"
#include "validate/validate.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr int kLow = 200, kHigh = 3000, kNfqso = 1500;

// One decode the stand-in hands back in section `section`, pass `pass`.
struct scripted {
  int section = 0, pass = 0;
  std::string msg;
  float f1 = 0;  // Hz
  int snr = -10;
  int i3 = 1, n3 = 0;
  bool bookkeeping = false;    // through the candidate decoder's bookkeeping first
  std::function<void()> hook;  // run in the section's thread before the decode
};

// What a section saw of its own lists at its first candidate of a pass.
struct list_view {
  int ncq = -1, nmyc = -1;
};

std::vector<scripted> g_script;

// Adds a decode to the script; returns it for further settings.
scripted& add(int section, int pass, const std::string& msg, float f1, int snr = -10) {
  scripted s;
  s.section = section;
  s.pass = pass;
  s.msg = msg;
  s.f1 = f1;
  s.snr = snr;
  g_script.push_back(s);
  return g_script.back();
}

// The same through the bookkeeping, with message type i3.
scripted& add_kept(int section, int pass, const std::string& msg, float f1, int i3 = 1) {
  scripted& s = add(section, pass, msg, f1);
  s.bookkeeping = true;
  s.i3 = i3;
  return s;
}
std::vector<std::vector<int>> g_next;         // [section][pass]: scripted decodes handed back
std::vector<std::vector<list_view>> g_lists;  // [section][pass]

int filled(const auto& pairs, int n) {
  int c = 0;
  for (int i = 1; i <= n && pairs(1, i) <= 5001.0f; ++i) ++c;
  return c;
}

void scripted_ft8b(int&, int&, int&, int&, int&, int&, int&, farray<float, 1, 200>&,
                   ft8_cqdecs& cqdecs, ft8_mycdecs& mycdecs, bool&, int& iaptype, float& f1,
                   float& xdt, int& nbadcrc, bool&, fstr<37>& msg37, fstr<37>&, float& xsnr, bool&,
                   bool&, int& nthr, int&, int& ipass, bool&, int&, bool&, int&, int&, int&, int&,
                   bool&, bool&, bool&, bool&, bool&, int& i3, int& n3, int&, int&,
                   farray<fstr<37>, 1, 180>&, bool&, bool&, bool&, bool&, bool&, bool&,
                   farray<ft8::stored_signal, 1, 20>&, farray<ft8::stored_signal, 1, 5>&,
                   ft8::stored_signal&, bool&, bool&, bool&, farray<int, 1, 12>&,
                   farray<int, 1, 12>&, farray<int, 1, 12>&, bool&, float&) {
  nbadcrc = 1;
  int& next = g_next[static_cast<std::size_t>(nthr)][static_cast<std::size_t>(ipass)];
  list_view& v = g_lists[static_cast<std::size_t>(nthr)][static_cast<std::size_t>(ipass)];
  if (v.ncq < 0) v = {filled(cqdecs, 40), filled(mycdecs, 25)};
  int seen = 0;
  for (const scripted& s : g_script) {
    if (s.section != nthr || s.pass != ipass || seen++ < next) continue;
    ++next;
    if (s.hook) s.hook();
    msg37 = s.msg;
    f1 = s.f1;
    xdt = 0.6f;
    xsnr = static_cast<float>(s.snr);
    i3 = s.i3;
    n3 = s.n3;
    iaptype = 0;
    nbadcrc = 0;
    if (s.bookkeeping) {
      ft8test::candidate_call c;
      c.args.nthr = nthr;
      c.args.ipass = ipass;
      c.args.nfqso = kNfqso;
      c.args.f1 = f1;
      c.args.xdt = xdt;
      c.args.msg37 = msg37;
      c.args.i3 = i3;
      c.args.n3 = n3;
      c.args.nbadcrc = 0;
      c.args.lsubtract = 0;
      c.call.bookkeeping();
      nbadcrc = c.args.nbadcrc;
      msg37 = c.args.msg37;
    }
    return;
  }
}

// A line as the decoder object was told it.
struct lines_decoder : ft8_decoder {
  std::mutex mu;
  std::vector<std::string> lines;
};

void keep_line(ft8_decoder& self, int snr, float, float freq, const fstr<26>& decoded, char) {
  auto& d = static_cast<lines_decoder&>(self);
  std::lock_guard<std::mutex> lock(d.mu);
  d.lines.push_back(std::to_string(std::lround(freq)) + " " + std::to_string(snr) + " " +
                    std::string(decoded.trimmed()));
}

// A flag one section raises and another waits for.  The wait is bounded
// only so that a broken driver fails the test instead of hanging it.
class signal_flag {
 public:
  void raise() {
    std::lock_guard<std::mutex> lock(mu_);
    up_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(120), [&] { return up_; }))
      ADD_FAILURE() << "the other section never got there";
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool up_ = false;
};

class SectionMeeting : public ::testing::Test {
 protected:
  void SetUp() override {
    ft8test::standard_partner_tables();  // own call W9XYZ, partner UF0XYZ
    data_ = fs::temp_directory_path() / ("zv-meeting-" + std::to_string(::getpid()));
    fs::create_directories(data_);
    prog_args.data_dir = data_.string();
    false_log_new_request();
    auto& m = ft8_mod1;
    m.mycalllen1 = 5;
    m.msgroot = "W9XYZ UF0XYZ";
    m.msgrootlen = 12;
    m.hisgrid4 = "";
    m.nlasttx = 3;
    m.lapmyc = true;
    m.lqsomsgdcd = 0;
    m.lmshv = m.lpelmix = false;
    m.lastrxmsg = {0.0f, 0, fstr<37>()};
    m.lasthcall.blank();
    m.mmbasecall.blank();
    for (auto& r : m.incall) r = {0.0f, fstr<37>()};
    for (auto& r : m.evencopy) r.flag = 0;
    for (auto& r : m.even) r.flag = 0;
    m.ndecodes = 0;
    m.nmsg = 0;
    for (auto& s : m.edgemsg) s.blank();
    m.nincallthr.fill(0);
    m.ncandallthr.fill(0);
    m.nft8passes = 2;
    m.nft8swlpasses = 2;
    m.avexdt = 0.0f;
    m.nfawide = kLow;
    m.nfbwide = kHigh;
    g_script.clear();
  }
  void TearDown() override {
    ft8::ft8b_override = nullptr;
    ft8_mod1.hiscall = ft8_mod1.hisbcall = "";
    ft8_mod1.lastrxmsg.flag = 0;
    ft8_mod1.mmbasecall.blank();
    prog_args.data_dir = "";
    fs::remove_all(data_);
  }

  // The period: a strong signal in the middle of each of n sub-bands.
  static void period_with_candidates(int n) {
    std::vector<ft8::synth_signal> sig;
    for (const subband& b : ft8_subbands(kLow, kHigh, n))
      sig.push_back({0.5f * static_cast<float>(b.lo + b.hi), 0.1f, -6.0f, "CQ DL1ABC JO62"});
    std::vector<float> audio;
    std::string error;
    ASSERT_TRUE(ft8::synth_period(sig, 99, true, audio, error)) << error;
    auto& m = ft8_mod1;
    for (int i = 1; i <= ft8::kNdd8; ++i) m.dd8(i) = audio[static_cast<std::size_t>(i - 1)];
    int nfa = kLow, nfb = kHigh;
    get_spectrum_baseline(nfa, nfb, m.sbase);
  }

  // The n sections of one period (second 0), each on its own thread.
  void run(int n, bool ldupsnr = false) {
    period_with_candidates(n);
    g_next.assign(25, std::vector<int>(10, 0));
    g_lists.assign(25, std::vector<list_view>(10));
    ft8::ft8b_override = &scripted_ft8b;
    const auto bands = ft8_subbands(kLow, kHigh, n);
    auto section = [&](int k) {
      const subband& b = bands[static_cast<std::size_t>(k - 1)];
      obj.decode(&keep_line, 0, kNfqso, 3, kNfqso, b.lo, b.hi, 100, 0, 0, 10, false, false,
                 false, k, n, false, false, false, ldupsnr, false);
    };
    if (n == 1) {
      section(1);
    } else {
      std::vector<std::thread> t;
      for (int k = 1; k <= n; ++k) t.emplace_back(section, k);
      for (auto& th : t) th.join();
    }
    for (const scripted& s : g_script) {
      int count = 0;
      for (const scripted& o : g_script) count += o.section == s.section && o.pass == s.pass;
      ASSERT_EQ(g_next[static_cast<std::size_t>(s.section)][static_cast<std::size_t>(s.pass)], count)
          << "section " << s.section << " had too few candidates in pass " << s.pass;
    }
  }

  std::vector<std::string> false_log() const {
    std::vector<std::string> out;
    std::ifstream in(data_ / "false.txt");
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  static float middle(int n, int k) {
    const subband b = ft8_subbands(kLow, kHigh, n)[static_cast<std::size_t>(k - 1)];
    return 0.5f * static_cast<float>(b.lo + b.hi) + 20.0f;
  }

  lines_decoder obj;
  fs::path data_;
};

// Every section's lines come out at the meetings, the last section's
// included, in the order of the passes and, within a pass, of the
// sections, however the threads ran.  The last pass's lines come out at
// the last meeting, where every section's call ends.
TEST_F(SectionMeeting, EverySectionsLinesInPassAndSectionOrder) {
  for (int n : {1, 2, 3, 5}) {
    SCOPED_TRACE(testing::Message() << n << " sections");
    SetUp();
    std::vector<std::string> want;
    for (int pass = 1; pass <= 2; ++pass) {
      // Each section in reverse order of its number, so that the order of
      // the lines cannot come from the order of the script.
      for (int k = n; k >= 1; --k) {
        const std::string msg = "CQ K" + std::to_string(k) + "AB" + char('A' + pass) + " FN42";
        add(k, pass, msg, middle(n, k), -10 - k);
      }
      for (int k = 1; k <= n; ++k)
        want.push_back(std::to_string(std::lround(middle(n, k))) + " " + std::to_string(-10 - k) +
                       " CQ K" + std::to_string(k) + "AB" + char('A' + pass) + " FN42");
    }
    obj.lines.clear();
    run(n);
    EXPECT_EQ(obj.lines, want);
    EXPECT_EQ(ft8_mod1.ndecodes, 2 * n);
    // The end of every section's call: its CQs in the period list, its
    // candidates counted.
    EXPECT_EQ(ft8_mod1.nmsg, 2 * n);
    for (int k = 1; k <= n; ++k) EXPECT_GT(ft8_mod1.ncandallthr(k), 0) << "section " << k;
  }
}

// Two neighbours decode the same message in the same pass: the meeting
// keeps the first in section order when the duplicate rule says they are
// one signal, and both when it does not.
TEST_F(SectionMeeting, NeighboursRepeatingAMessage) {
  struct {
    const char* name;
    float df;  // Hz from section 1's decode to section 2's
    int snr1, snr2;
    bool ldupsnr;
    int lines;
  } const cases[] = {
      {"20 Hz apart, the second stronger", 20.0f, -12, -5, false, 1},
      {"44 Hz apart", 44.0f, -12, -12, false, 1},
      {"60 Hz apart", 60.0f, -12, -12, false, 2},
      {"100 Hz apart, the second weaker, by strength", 100.0f, -5, -12, true, 1},
      {"100 Hz apart, the second stronger, by strength", 100.0f, -12, -5, true, 2},
      {"20 Hz apart, the second stronger, by strength", 20.0f, -12, -5, true, 1},
  };
  // Of two sections over 200..3000 Hz the first ends at 1600 Hz.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const float f1 = 1560.0f;
    add(2, 1, "CQ G4ABC IO91", f1 + c.df, c.snr2);
    add(1, 1, "CQ G4ABC IO91", f1, c.snr1);
    obj.lines.clear();
    run(2, c.ldupsnr);
    ASSERT_EQ(static_cast<int>(obj.lines.size()), c.lines);
    EXPECT_EQ(obj.lines[0], "1560 " + std::to_string(c.snr1) + " CQ G4ABC IO91");
    EXPECT_EQ(ft8_mod1.ndecodes, c.lines);
  }
}

// A message the meeting refuses as the neighbour's repeat enters none of
// the section's lists and is no message to the own call: one CQ in the
// period list, in the CQ list of its section only, and one message to the
// own call, as with one section.
TEST_F(SectionMeeting, ARefusedRepeatEntersNoList) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(testing::Message() << n << " sections");
    SetUp();
    // Of two sections the first ends at 1600 Hz: the repeats lie 20 Hz
    // apart across the border, or both in the one section.
    for (const auto& [k, f] : {std::pair{1, 1590.0f}, std::pair{n, 1610.0f}}) {
      add_kept(k, 1, "CQ G4ABC IO91", f);
      add_kept(k, 1, "W9XYZ G4ABC -12", f + 300.0f);
    }
    obj.lines.clear();
    run(n);
    const auto& m = ft8_mod1;
    EXPECT_EQ(obj.lines.size(), 2u);
    EXPECT_EQ(m.nmsg, 1);
    EXPECT_EQ(m.even(1).msg, fstr<37>("CQ G4ABC IO91"));
    int to_me = 0;
    for (int k = 1; k <= n; ++k) to_me += m.nincallthr(k);
    EXPECT_EQ(to_me, 1);
    EXPECT_EQ(m.msgincall(1), fstr<37>("W9XYZ G4ABC -12"));
    // What each section's own lists hold in the next pass.
    EXPECT_EQ(g_lists[1][2].ncq, 1);
    EXPECT_EQ(g_lists[1][2].nmyc, 1);
    if (n > 1) {
      EXPECT_EQ(g_lists[2][2].ncq, 0);
      EXPECT_EQ(g_lists[2][2].nmyc, 0);
    }
  }
}

// A grid far from a call's home is accepted for the base call of a
// maritime-mobile station heard in this period.  The last section hears
// the station in pass 1; the first, which judges the grid, sees it only
// after the meeting, even when the last got there first.
TEST_F(SectionMeeting, MaritimeMobileBaseCallReachesOtherSectionsAtTheMeeting) {
  constexpr int n = 3;
  signal_flag heard;
  bool accepted_in_pass[3] = {false, false, false};
  auto judge = [&](int pass) {
    return [&, pass] {
      if (pass == 1) heard.wait();
      bool lchk = false, lgvalid = false, lwrong = false;
      chkgrid(fstr<12>("K1ABC"), fstr<12>("JO62"), lchk, lgvalid, lwrong, 1);
      accepted_in_pass[pass] = lgvalid;
    };
  };
  add_kept(n, 1, "CQ K1ABC/MM", middle(n, n), 4);
  add(n, 1, "CQ G4ABC IO91", middle(n, n) + 60.0f).hook = [&] { heard.raise(); };
  add(1, 1, "CQ DL2ABC JO62", middle(n, 1)).hook = judge(1);
  add(1, 2, "CQ DL3ABC JO62", middle(n, 1)).hook = judge(2);
  run(n);
  EXPECT_EQ(ft8_mod1.mmbasecall, fstr<12>("K1ABC"));
  EXPECT_FALSE(accepted_in_pass[1]);
  EXPECT_TRUE(accepted_in_pass[2]);
}

// The partner's grid message, heard by the section at the receive
// frequency, replaces the placeholder row of the partner tables.  Another
// section's partner decoder gets the new row only after the meeting.
TEST_F(SectionMeeting, PartnerGridRowReachesOtherSectionsAtTheMeeting) {
  const std::string grid_msg = "W9XYZ UF0XYZ KO85";
  const ft8_spectra s8 = ft8test::crafted_spectra(ft8test::tones_of(grid_msg), {}, false);
  signal_flag replaced;
  fstr<37> found[3];
  auto partner_decoder = [&](int pass) {
    return [&, pass] {
      if (pass == 1) replaced.wait();
      ft8_tones itone;
      bool lft8s = false;
      ft8s(s8, 5.0f, itone, found[pass], lft8s, 3, false);
    };
  };
  // Section 1 holds the receive frequency: it hears the partner's grid,
  // and its own partner decoder takes it into row 53.
  add_kept(1, 1, grid_msg, static_cast<float>(kNfqso));
  add(1, 1, "CQ G4ABC IO91", 1300.0f).hook = [&] {
    ft8_tones itone;
    fstr<37> msg;
    bool lft8s = false;
    ft8s(s8, 5.0f, itone, msg, lft8s, 3, false);
    EXPECT_EQ(msg, fstr<37>(grid_msg));
    replaced.raise();
  };
  add(2, 1, "CQ DL2ABC JO62", middle(2, 2)).hook = partner_decoder(1);
  add(2, 2, "CQ DL3ABC JO62", middle(2, 2)).hook = partner_decoder(2);
  run(2);
  EXPECT_NE(found[1], fstr<37>(grid_msg));
  EXPECT_EQ(found[2], fstr<37>(grid_msg));
  EXPECT_EQ(ft8_mod1.msg(53), fstr<37>(grid_msg));
  tone8();  // the placeholder back for the other tests
}

// The rejection log is written in section order at the meetings, even
// when a later section rejects first.
TEST_F(SectionMeeting, RejectionLogInSectionOrder) {
  signal_flag second_logged;
  auto reject = [](const char* call) {
    return [call] {
      bool lchk = false, lgvalid = false, lwrong = false;
      chkgrid(fstr<12>(call), fstr<12>("JO62"), lchk, lgvalid, lwrong, 1);
    };
  };
  add(1, 1, "CQ G4ABC IO91", middle(3, 1)).hook = [&] {
    second_logged.wait();
    reject("K1AAA")();
  };
  add(2, 1, "CQ G4ABD IO91", middle(3, 2)).hook = [&] {
    reject("K2AAA")();
    second_logged.raise();
  };
  add(3, 2, "CQ G4ABE IO91", middle(3, 3)).hook = reject("K3AAA");
  add(1, 2, "CQ G4ABF IO91", middle(3, 1)).hook = reject("K4AAA");
  run(3);
  const std::vector<std::string> log = false_log();
  ASSERT_EQ(log.size(), 4u);
  const char* want[] = {"K1AAA", "K2AAA", "K4AAA", "K3AAA"};
  for (int i = 0; i < 4; ++i) EXPECT_NE(log[i].find(want[i]), std::string::npos) << log[i];
}

}  // namespace
}  // namespace zv
