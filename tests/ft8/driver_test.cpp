// The FT8 period driver: the lag window, the partner-message search, the
// passes with their half-sample shifts at 1 and several sections, the
// hand-over of decodes to the reporting, and pure noise through the whole
// chain.
#include <gtest/gtest.h>

#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ft8/ft8.h"
#include "ft8/ft8_decode.h"
#include "ft8/ft8_driver.h"
#include "state/ft8_mod1.h"
#include "ft8/ft8_synth.h"
#include "ft8/ft8b.h"
#include "host/ft8_schedule.h"
#include "state/prog_args.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

TEST(DtWindow, AroundTheAverageOffset) {
  struct {
    float avexdt;
    bool lswl;
    int jzb, jzt;
  } const cases[] = {
      {0.5f, false, -49, 74},  {0.0f, false, -62, 62},     {0.5f, true, -73, 98},
      {-0.3f, false, -69, 54}, {100.0f, false, 297, 297},  {-20.0f, false, -299, -299},
      {NAN, false, -62, 62},   {INFINITY, true, -86, 86},
  };
  for (const auto& c : cases) {
    int jzb = 0, jzt = 0;
    ft8::dt_window(c.lswl, c.avexdt, jzb, jzt);
    EXPECT_EQ(jzb, c.jzb) << c.avexdt << " swl " << c.lswl;
    EXPECT_EQ(jzt, c.jzt) << c.avexdt << " swl " << c.lswl;
  }
}

TEST(PassSettings, ThresholdAndSubtractionPerPass) {
  // (lswl, llowsync) -> syncmin on passes 1..9 of 9, lsubtract on the last.
  struct {
    bool lswl, llowsync;
    float first, other;  // syncmin on passes 1, 4, 7 and on the rest
    int last;
  } const cases[] = {{false, false, 1.5f, 1.5f, 0},
                     {false, true, 1.225f, 1.1f, 0},
                     {true, false, 1.225f, 1.1f, 1},
                     {true, true, 1.225f, 1.1f, 1}};
  for (const auto& c : cases) {
    for (int ipass = 1; ipass <= 9; ++ipass) {
      float syncmin = 0.0f;
      int lsubtract = -1;
      ft8::pass_settings(ipass, 9, c.lswl, c.llowsync, syncmin, lsubtract);
      SCOPED_TRACE(testing::Message() << "swl " << c.lswl << " lowsync " << c.llowsync
                                      << " pass " << ipass);
      EXPECT_EQ(syncmin, ipass % 3 == 1 ? c.first : c.other);
      EXPECT_EQ(lsubtract, ipass == 9 ? c.last : 1);
    }
  }
}

// Shared-state fixture for the partner message.
void set_partner(const char* mycall, const char* hiscall, int flag, const char* lastmsg,
                 const char* lasthcall) {
  auto& m = ft8_mod1;
  m.mycall = mycall;
  m.hiscall = hiscall;
  m.lastrxmsg.flag = flag;
  m.lastrxmsg.dt = 0.0f;
  m.lastrxmsg.msg = lastmsg;
  m.lasthcall = lasthcall;
  for (auto& r : m.incall) r = {0.0f, fstr<37>()};
  for (auto& r : m.evencopy) r = {0.0f, 0.0f, 0, fstr<37>()};
  for (auto& r : m.oddcopy) r = {0.0f, 0.0f, 0, fstr<37>()};
}

TEST(PartnerMessage, ValidityAndSearch) {
  auto& m = ft8_mod1;
  // Blank partner: cleared, no search.
  set_partner("K1ABC", "", 1, "K1ABC W9XYZ -12", "W9XYZ");
  m.incall(1) = {0.3f, "K1ABC G4ABC -10"};
  ft8::check_partner_message(true, true, false);
  EXPECT_EQ(m.lastrxmsg.flag, 0);

  // Same partner by lasthcall, or named in the message: kept.
  set_partner("K1ABC", "W9XYZ", 1, "K1ABC W9XYZ/P -12", "W9XYZ");
  ft8::check_partner_message(true, true, false);
  EXPECT_EQ(m.lastrxmsg.flag, 1);
  set_partner("K1ABC", "W9XYZ", 1, "K1ABC W9XYZ R-09", "OTHER");
  ft8::check_partner_message(false, true, false);
  EXPECT_EQ(m.lastrxmsg.flag, 1);

  // Held for a previous partner: cleared, and the search finds the new
  // partner's message in incall (the first record that begins with the
  // pair, stopping at the first empty record).
  set_partner("K1ABC", "W9XYZ", 1, "K1ABC G4ABC -12", "G4ABC");
  m.incall(1) = {0.1f, "K1ABC VE3KQ -05"};
  m.incall(2) = {0.25f, "K1ABC W9XYZ RR73"};
  m.incall(3) = {0.4f, "K1ABC W9XYZ -01"};
  ft8::check_partner_message(true, true, false);
  EXPECT_EQ(m.lastrxmsg.flag, 1);
  EXPECT_EQ(m.lastrxmsg.msg, "K1ABC W9XYZ RR73");
  EXPECT_FLOAT_EQ(m.lastrxmsg.dt, 0.25f);

  // Not the QSO section: cleared, not searched.
  set_partner("K1ABC", "W9XYZ", 1, "K1ABC G4ABC -12", "G4ABC");
  m.incall(1) = {0.25f, "K1ABC W9XYZ RR73"};
  ft8::check_partner_message(false, true, false);
  EXPECT_EQ(m.lastrxmsg.flag, 0);

  // An empty first record ends the incall scan; then the period copy of
  // the parity: flag-0 records are skipped, the call must stand between
  // blanks after the first character.
  struct {
    bool leven, lodd;
    bool found;
  } const parities[] = {{true, false, true}, {false, true, false}, {false, false, false}};
  for (const auto& p : parities) {
    set_partner("K1ABC", "W9XYZ", 0, "", "");
    m.incall(2) = {0.25f, "K1ABC W9XYZ RR73"};
    m.evencopy(1) = {1000.0f, 0.5f, 0, "G4ABC W9XYZ -12"};
    m.evencopy(2) = {1100.0f, 0.6f, 1, "W9XYZ G4ABC -12"};
    m.evencopy(3) = {1200.0f, 0.7f, 1, "CQ W9XYZ EN37"};
    ft8::check_partner_message(true, p.leven, p.lodd);
    EXPECT_EQ(m.lastrxmsg.flag, p.found ? 1 : 0) << p.leven << p.lodd;
    if (p.found) {
      EXPECT_EQ(m.lastrxmsg.msg, "CQ W9XYZ EN37");
      EXPECT_FLOAT_EQ(m.lastrxmsg.dt, 0.7f);
    }
  }
}

// ---- The whole driver ------------------------------------------------------

// One-time tables, with the call list in a private directory.
void prepare_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    const fs::path dir =
        fs::temp_directory_path() / ("zv_driver_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    prog_args.share_dir = dir.string();
    cwfilter();
    fs::remove_all(dir);
  });
}

// The period: noise of the given seed, the host's clears and band set-up.
void prepare_period(std::uint64_t seed, int npass, int nfa, int nfb) {
  prepare_tables();
  std::vector<float> audio;
  std::string error;
  ASSERT_TRUE(ft8::synth_period({}, seed, true, audio, error)) << error;
  auto& m = ft8_mod1;
  for (int i = 1; i <= ft8::kNdd8; ++i) m.dd8(i) = audio[static_cast<std::size_t>(i - 1)];
  m.nft8passes = npass;
  m.nft8swlpasses = npass;
  m.avexdt = 0.0f;
  m.ndecodes = 0;
  m.nmsg = 0;
  for (auto& s : m.edgemsg) s.blank();
  m.ncandallthr.fill(0);
  m.nfawide = nfa;
  m.nfbwide = nfb;
  m.mycall = "K1ABC";
  m.hiscall = "";
  get_spectrum_baseline(nfa, nfb, m.sbase);
}

struct counting_decoder : ft8_decoder {
  std::mutex mu;
  std::vector<std::string> lines;
};

void count_line(ft8_decoder& self, int snr, float dt, float freq, const fstr<26>& decoded,
                char servis8) {
  auto& d = static_cast<counting_decoder&>(self);
  std::lock_guard<std::mutex> lock(d.mu);
  d.lines.push_back(std::to_string(snr) + " " + std::to_string(dt) + " " +
                    std::to_string(std::lround(freq)) + " " + std::string(decoded.trimmed()) +
                    " [" + servis8 + "]");
}

// Runs the n sections of one period, each on its own thread, as the host
// does (threads of an OpenMP team, or plain threads).  Under the race
// checker plain threads are always used: it cannot see the OpenMP
// runtime's own hand-over between the team and the calling thread.
void run_sections(counting_decoder& obj, int nfa, int nfb, int nfqso, int n, bool lswl,
                  bool llowsync, bool plain_threads, int nsec = 0) {
#ifdef __SANITIZE_THREAD__
  plain_threads = true;
#endif
  const auto bands = ft8_subbands(nfa, nfb, n);
  auto section = [&](int k) {
    obj.decode(&count_line, 0, nfqso, 3, nfqso, bands[static_cast<std::size_t>(k - 1)].lo,
               bands[static_cast<std::size_t>(k - 1)].hi, 100, 0, nsec, 10, lswl, false,
               false, k, n, false, llowsync, false, false, false);
  };
  if (n == 1) {
    section(1);
  } else if (plain_threads) {
    std::vector<std::thread> t;
    for (int k = 1; k <= n; ++k) t.emplace_back(section, k);
    for (auto& th : t) th.join();
  } else {
    omp_set_dynamic(0);
#pragma omp parallel num_threads(n)
    section(omp_get_thread_num() + 1);
  }
}

// What the stand-in candidate decoder saw, per section and pass.
struct pass_view {
  int calls = 0;
  int lsubtract = -1, newdat = -1, npass = -1;
  float s1000 = 0, s1001 = 0;
};
std::vector<std::vector<pass_view>> g_seen;  // [section][pass], written by that section only
bool g_decode_marker = false;

void fake_ft8b(int& newdat, int&, int&, int&, int&, int& lsubtract, int&, farray<float, 1, 200>&,
               ft8_cqdecs&, ft8_mycdecs&, bool&, int& iaptype, float& f1, float& xdt,
               int& nbadcrc, bool&, fstr<37>& msg37, fstr<37>&, float& xsnr, bool&, bool&,
               int& nthr, int&, int& ipass, bool&, int&, bool&, int&, int&, int& npass, int&,
               bool&, bool&, bool&, bool&, bool&, int&, int&, int&, int&,
               farray<fstr<37>, 1, 180>&, bool&, bool&, bool&, bool&, bool&, bool&,
               farray<ft8::stored_signal, 1, 20>&, farray<ft8::stored_signal, 1, 5>&,
               ft8::stored_signal&, bool&, bool&, bool&, farray<int, 1, 12>&,
               farray<int, 1, 12>&, farray<int, 1, 12>&, bool&, float&) {
  pass_view& v = g_seen[static_cast<std::size_t>(nthr)][static_cast<std::size_t>(ipass)];
  if (v.calls++ == 0) {
    v.lsubtract = lsubtract;
    v.newdat = newdat;
    v.npass = npass;
    v.s1000 = ft8_mod1.dd8(1000);
    v.s1001 = ft8_mod1.dd8(1001);
  }
  newdat = 0;
  nbadcrc = 1;
  // The +5-s marker of pass 1 "decodes" as a message from the partner.
  if (g_decode_marker && ipass == 1 && xdt > 4.9f) {
    nbadcrc = 0;
    msg37 = "K1ABC W9XYZ R-09";
    xdt = 0.62f;
    f1 = f1 + 0.4f;
    xsnr = -12.5f;
    iaptype = 2;
  }
}

// What the candidate decoder receives for the +5-s marker candidate of
// pass 1: every argument that the driver sets, as the driver set it.
struct wiring_view {
  bool seen = false;
  int newdat, nqsoprogress, nfqso, nftx, nqsotol, lsubtract, nfreqsub;
  float cq1, myc1;
  bool lqsoonly;
  int iaptype;
  float f1, xdt;
  bool lqsodone;
  bool msg_blank;
  bool lswl, lhintoff;
  int nthr, nfreetext, ipass;
  bool lft8sens;
  int nsecond;
  bool lcandq;
  int ncqsig, nmycsig, npass, nspecial;
  bool lhidehash, lft8s, leven, lodd, lsd;
  int i3, n3, ndepth, nmsgsrcvd;
  bool lhisbusy, lbraces, lqsoband, llowsync, llowcand, ldd8changed;
  float cqsig1, mycsig1, qsosig;
  bool hisshort, myshort, nogrid;
  int nfsp1, n10sp1;
  bool lcarrier;
  float xbase;
};
wiring_view g_wiring;

void wiring_ft8b(int& newdat, int& nqsoprogress, int& nfqso, int& nftx, int& nqsotol,
                 int& lsubtract, int& nfreqsub, farray<float, 1, 200>&, ft8_cqdecs& cqdecs,
                 ft8_mycdecs& mycdecs, bool& lqsoonly, int& iaptype, float& f1, float& xdt,
                 int& nbadcrc, bool& lqsodone, fstr<37>& msg37, fstr<37>&, float&, bool& lswl,
                 bool& lhintoff, int& nthr, int& nfreetext, int& ipass, bool& lft8sens,
                 int& nsecond, bool& lcandq, int& ncqsig, int& nmycsig, int& npass,
                 int& nspecial, bool& lhidehash, bool& lft8s, bool& leven, bool& lodd, bool& lsd,
                 int& i3, int& n3, int& ndepth, int& nmsgsrcvd, farray<fstr<37>, 1, 180>&,
                 bool& lhisbusy, bool& lbraces, bool& lqsoband, bool& llowsync, bool& llowcand,
                 bool& ldd8changed, farray<ft8::stored_signal, 1, 20>& tmpcqsig,
                 farray<ft8::stored_signal, 1, 5>& tmpmycsig, ft8::stored_signal& tmpqsosig,
                 bool& hisshort, bool& myshort, bool& nogrid, farray<int, 1, 12>& nfsp,
                 farray<int, 1, 12>&, farray<int, 1, 12>& n10sp, bool& lcarrier, float& xbase) {
  nbadcrc = 1;
  if (g_wiring.seen || ipass != 1 || xdt < 4.9f) return;
  wiring_view& w = g_wiring;
  w = {true, newdat, nqsoprogress, nfqso, nftx, nqsotol, lsubtract, nfreqsub, cqdecs(1, 1),
       mycdecs(1, 1), lqsoonly, iaptype, f1, xdt, lqsodone, msg37.is_blank(), lswl, lhintoff,
       nthr, nfreetext, ipass, lft8sens, nsecond, lcandq, ncqsig, nmycsig, npass, nspecial,
       lhidehash, lft8s, leven, lodd, lsd, i3, n3, ndepth, nmsgsrcvd, lhisbusy, lbraces,
       lqsoband, llowsync, llowcand, ldd8changed, tmpcqsig(1).freq, tmpmycsig(1).freq,
       tmpqsosig.freq, hisshort, myshort, nogrid, nfsp(1), n10sp(1), lcarrier, xbase};
}

class Driver : public ::testing::Test {
 protected:
  void TearDown() override {
    ft8::ft8b_override = nullptr;
    g_decode_marker = false;
  }
};

TEST_F(Driver, PassesAndHalfSampleShifts) {
  for (int n : {1, 4}) {
    for (int npass : {0, 3, 6, 8, 9}) {
      SCOPED_TRACE(testing::Message() << n << " sections, " << npass << " passes");
      const std::uint64_t seed = 1000u + static_cast<unsigned>(npass);
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      prepare_period(seed, npass, 200, 3000);
      farray<float, 1, 3> x;  // samples 999..1001 before the period
      for (int i = 1; i <= 3; ++i) x(i) = ft8_mod1.dd8(998 + i);
      g_seen.assign(25, std::vector<pass_view>(10));
      ft8::ft8b_override = &fake_ft8b;
      counting_decoder obj;
      ft8_mod1.ncandallthr.fill(0);
      run_sections(obj, 200, 3000, 1500, n, false, false, false);

      // The section holding nfqso gets at least its two marker candidates
      // on every pass.
      const int q = n == 1 ? 1 : 2;
      const float later = 0.5f * (x(2) + x(3));  // sample 1000 after the pass-4 shift
      const float earlier = 0.5f * (x(1) + x(2));  // after the pass-7 rebuild
      for (int ipass = 1; ipass <= 9; ++ipass) {
        const pass_view& v = g_seen[static_cast<std::size_t>(q)][static_cast<std::size_t>(ipass)];
        if (ipass > npass) {
          EXPECT_EQ(v.calls, 0) << ipass;
          continue;
        }
        ASSERT_GE(v.calls, 2) << ipass;
        EXPECT_EQ(v.newdat, 1);
        EXPECT_EQ(v.npass, npass);
        EXPECT_EQ(v.lsubtract, ipass == npass ? 0 : 1) << ipass;
        const float want = ipass < 4 ? x(2) : (ipass < 7 || npass != 9) ? later : earlier;
        EXPECT_EQ(v.s1000, want) << "pass " << ipass;
      }
      const float final1000 = npass < 4 ? x(2) : npass == 9 ? earlier : later;
      EXPECT_EQ(ft8_mod1.dd8(1000), final1000);
      if (npass <= 0) {
        for (int k = 1; k <= n; ++k) EXPECT_EQ(ft8_mod1.ncandallthr(k), 0);
      } else {
        EXPECT_GE(ft8_mod1.ncandallthr(q), 2);
      }
      EXPECT_TRUE(obj.lines.empty());
    }
  }
}

TEST_F(Driver, SubtractionOnTheLastPassOnlyInSwlMode) {
  struct {
    bool lswl, llowsync;
    int last;
  } const cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 1}};
  for (const auto& c : cases) {
    prepare_period(77, 2, 200, 3000);
    g_seen.assign(25, std::vector<pass_view>(10));
    ft8::ft8b_override = &fake_ft8b;
    counting_decoder obj;
    run_sections(obj, 200, 3000, 1500, 1, c.lswl, c.llowsync, false);
    EXPECT_EQ(g_seen[1][1].lsubtract, 1);
    EXPECT_EQ(g_seen[1][2].lsubtract, c.last) << c.lswl << c.llowsync;
  }
}

TEST_F(Driver, CandidateDecoderGetsTheCallsArguments) {
  prepare_period(11, 2, 200, 3000);
  auto& m = ft8_mod1;
  m.mycall = "K1";
  m.hiscall = "W9XYZ";
  m.hisgrid4 = "";
  g_wiring = {};
  ft8::ft8b_override = &wiring_ft8b;
  counting_decoder obj;
  obj.decode(&count_line, 3, 1500, 2, 1234, 200, 3000, 100, 0, 15, 17, false, false, true, 1, 1,
             true, true, true, false, true);
  m.mycall = "K1ABC";
  m.hiscall = "";
  const wiring_view& w = g_wiring;
  ASSERT_TRUE(w.seen);
  // Per pass.
  EXPECT_EQ(w.newdat, 1);
  EXPECT_EQ(w.lsubtract, 1);
  EXPECT_EQ(w.nfreqsub, 0);
  EXPECT_EQ(w.ipass, 1);
  EXPECT_EQ(w.npass, 2);
  // Request values handed on unchanged.
  EXPECT_EQ(w.nqsoprogress, 3);
  EXPECT_EQ(w.nfqso, 1500);
  EXPECT_EQ(w.nftx, 1234);
  EXPECT_EQ(w.nqsotol, 17);
  EXPECT_EQ(w.ndepth, 2);
  EXPECT_EQ(w.nthr, 1);
  EXPECT_TRUE(w.lqsoonly);
  EXPECT_FALSE(w.lswl);
  EXPECT_TRUE(w.lhintoff);
  EXPECT_TRUE(w.lft8sens);
  EXPECT_TRUE(w.lhidehash);
  EXPECT_TRUE(w.llowsync);
  // Per call: parity of second 15, the QSO band, short calls, no grid,
  // empty lists and stores, one carrier removal allowed.
  EXPECT_FALSE(w.leven);
  EXPECT_TRUE(w.lodd);
  EXPECT_TRUE(w.lqsoband);
  EXPECT_FALSE(w.hisshort);
  EXPECT_TRUE(w.myshort);
  EXPECT_TRUE(w.nogrid);
  EXPECT_FALSE(w.lqsodone);
  EXPECT_FALSE(w.lhisbusy);
  EXPECT_FALSE(w.ldd8changed);
  EXPECT_TRUE(w.lcarrier);
  EXPECT_EQ(w.nmsgsrcvd, 0);
  EXPECT_EQ(w.ncqsig, 0);
  EXPECT_EQ(w.nmycsig, 0);
  EXPECT_EQ(w.cq1, 6000.0f);
  EXPECT_EQ(w.myc1, 6000.0f);
  EXPECT_EQ(w.cqsig1, 6000.0f);
  EXPECT_EQ(w.mycsig1, 6000.0f);
  EXPECT_EQ(w.qsosig, 6000.0f);
  EXPECT_EQ(w.nfsp1, -4);
  EXPECT_EQ(w.n10sp1, -4);
  // Per candidate: the marker at nfqso, +5 s, sync 0 (weak), no CQ mark,
  // the baseline power at its bin, and the cleared results.
  EXPECT_EQ(w.f1, 1500.0f);
  EXPECT_EQ(w.xdt, 5.0f);
  EXPECT_TRUE(w.llowcand);
  EXPECT_FALSE(w.lcandq);
  EXPECT_EQ(w.xbase, std::pow(10.0f, 0.1f * (m.sbase(480) - 40.0f)));
  EXPECT_TRUE(w.msg_blank);
  EXPECT_EQ(w.i3, 16);
  EXPECT_EQ(w.n3, 16);
  EXPECT_EQ(w.iaptype, 0);
  EXPECT_EQ(w.nfreetext, 0);
  EXPECT_EQ(w.nsecond, 0);
  EXPECT_EQ(w.nspecial, 0);
  EXPECT_FALSE(w.lft8s);
  EXPECT_FALSE(w.lsd);
  EXPECT_FALSE(w.lbraces);
}

TEST_F(Driver, DecodeIsReportedWithItsOffsetAndFlag) {
  for (int n : {1, 3}) {
    prepare_period(5, 1, 200, 3000);
    g_seen.assign(25, std::vector<pass_view>(10));
    ft8::ft8b_override = &fake_ft8b;
    g_decode_marker = true;
    counting_decoder obj;
    run_sections(obj, 200, 3000, 1500, n, false, false, false);
    ASSERT_EQ(obj.lines.size(), 1u) << n << " sections";
    // xdt 0.62 -> 0.12 s; SNR -12.5 rounds away from zero; a-priori flag.
    EXPECT_EQ(obj.lines[0], "-13 0.120000 1500 K1ABC W9XYZ R-09 [*]");
    EXPECT_EQ(ft8_mod1.ndecodes, 1);
    EXPECT_EQ(ft8_mod1.calldteven(1).call, "W9XYZ");
  }
}

// Pure noise through search, selection and the (empty) candidate decoder:
// nothing is reported, with one section or several, whatever the pool.
TEST_F(Driver, PureNoiseReportsNothing) {
  struct {
    int n;
    bool plain;
  } const runs[] = {{1, false}, {3, false}, {8, true}};
  for (const auto& r : runs) {
    const std::uint64_t seed = 4242u + static_cast<unsigned>(r.n);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << r.n << " sections");
    prepare_period(seed, 4, 200, 3000);
    counting_decoder obj;
    run_sections(obj, 200, 3000, 1500, r.n, false, false, r.plain);
    EXPECT_TRUE(obj.lines.empty());
    EXPECT_EQ(ft8_mod1.ndecodes, 0);
    EXPECT_EQ(std::atomic_ref<ft8_callback>(obj.callback).load(), &count_line);
  }
}

// Band edges the record may carry: inverted, empty or outside the audio
// range.  Nothing may read outside the tables, and nothing is reported.
TEST_F(Driver, OddBandEdges) {
  struct {
    int nfa, nfb, nfqso;
  } const bands[] = {{3000, 200, 1500}, {1000, 1000, 1000}, {-500, 9000, 8000}, {0, 5000, 0}};
  for (const auto& b : bands) {
    SCOPED_TRACE(testing::Message() << b.nfa << ".." << b.nfb << " qso " << b.nfqso);
    prepare_period(9, 2, 200, 3000);
    // The host measures the baseline over the record's band first.
    int nfa = b.nfa, nfb = b.nfb;
    get_spectrum_baseline(nfa, nfb, ft8_mod1.sbase);
    for (float v : ft8_mod1.sbase) ASSERT_TRUE(std::isfinite(v));
    ft8_mod1.nfawide = std::clamp(b.nfa, 100, 4910);
    ft8_mod1.nfbwide = std::clamp(b.nfb, 100, 4910);
    g_seen.assign(25, std::vector<pass_view>(10));
    ft8::ft8b_override = &fake_ft8b;
    counting_decoder obj;
    obj.decode(&count_line, 0, b.nfqso, 3, b.nfqso, b.nfa, b.nfb, 100, 0, 0, 10, false, false,
               false, 1, 1, false, false, false, false, false);
    EXPECT_TRUE(obj.lines.empty());
  }
}

// Time of one period through the driver with the empty candidate decoder.
TEST_F(Driver, TimingOfOnePeriod) {
  for (int npass : {3, 9}) {
    for (int n : {1, 16}) {
      prepare_period(31, npass, 200, 4000);
      counting_decoder obj;
      const auto t0 = std::chrono::steady_clock::now();
      run_sections(obj, 200, 4000, 1500, n, false, false, false);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("one period, %d passes, %2d sections: %.3f s\n", npass, n, s);
      EXPECT_TRUE(obj.lines.empty());
    }
  }
}

}  // namespace
}  // namespace zv
