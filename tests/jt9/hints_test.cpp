// The JT9 and JT10 hint decoders: acceptance rules on worked numbers,
// each member against ideal spectra of its own messages, the call list,
// and through the JT9-only driver a reply below the Fano threshold that
// is decoded only when the calls are set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "codec/packjt.h"
#include "jt9/jt9_frame.h"
#include "jt9/jt9_hints.h"
#include "jt9/jt9s_decode.h"
#include "jt9_test_util.h"
#include "state/prog_args.h"

namespace zv {
namespace {

using jt9::hint_input;
using jt9::s3_t;
using jt9::sym69_t;

TEST(HintRules, WorkedNumbers) {
  struct {
    bool (*rule)(float, float, float);
    float q, best, c;
    bool accepted;
  } const cases[] = {
      {jt9::accept_report9, 6.0f, 1.5f, 10.15f, false},  // 9 is not above 10.15
      {jt9::accept_report9, 6.0f, 1.5f, 3.5f, true},     // the JT10 twin takes it
      {jt9::accept_report9, 4.0f, 0.7f, 1.0f, false},    // neither margin nor ratio
      {jt9::accept_qso9, 0.0f, 5.0f, 5.1f, false},       // no margin, no acceptance
      {jt9::accept_qso9, 8.0f, 1.7f, 13.3f, true},
      {jt9::accept_rx9, -7.9f, 2.0f, 0.1f, true},        // margin just above -8
      {jt9::accept_rx9, -8.0f, 2.0f, 0.1f, false},
      {jt9::accept_rx9, 1.0f, NAN, 7.6f, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.rule(c.q, c.best, c.c), c.accepted) << c.q << " " << c.best << " " << c.c;
}

// Spectra in which `text` stands out: its tones at `level`, the rest 1.
void ideal_spectra(const char* text, float level, s3_t& s3, sym69_t& ibest, sym69_t& i2nd,
                   sym69_t& sym) {
  int dat[12], itype = 0;
  ASSERT_TRUE(packmsg(fstr<22>(text), dat, itype));
  jt9::gray_symbols(dat, sym.data());
  s3.fill(1.0f);
  for (int m = 1; m <= 69; ++m) {
    s3(sym(m) + 1, m) = level;
    ibest(m) = sym(m);
    i2nd(m) = sym(m) == 0 ? 1 : 0;
  }
}

TEST(HintMembers, EachFindsItsOwnMessageAndRefusesASlashedPartner) {
  const fstr<6> me("K1ABC"), him("W9XYZ");
  const fstr<4> grid("EN37");
  struct {
    const char* text;
    bool jt10;
    int which;  // 0 sign-off, 1 grid, 2 report, 3 roger-report
  } const cases[] = {{"K1ABC W9XYZ RR73", false, 0}, {"K1ABC W9XYZ 73", true, 0},
                     {"K1ABC W9XYZ EN37", false, 1}, {"K1ABC W9XYZ EN37", true, 1},
                     {"K1ABC W9XYZ -33", false, 2},  {"K1ABC W9XYZ -01", true, 2},
                     {"K1ABC W9XYZ R-33", false, 3}, {"K1ABC W9XYZ R-17", true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    s3_t s3;
    sym69_t ibest, i2nd, sym;
    ideal_spectra(c.text, 4.0f, s3, ibest, i2nd, sym);
    const hint_input in{ibest, i2nd, s3};
    auto run = [&](const fstr<6>& call, fstr<22>& decoded, bool& lhinted, sym69_t& out) {
      switch (c.which) {
        case 0:
          (c.jt10 ? jt9::hintdx7310 : jt9::hintdx739)(in, me, call, decoded, lhinted, out);
          break;
        case 1:
          (c.jt10 ? jt9::hintdxgrid10 : jt9::hintdxgrid9)(in, me, call, grid, decoded, lhinted, out);
          break;
        case 2:
          (c.jt10 ? jt9::hintdxr10 : jt9::hintdxr9)(in, me, call, decoded, lhinted, out);
          break;
        default:
          (c.jt10 ? jt9::hintdxrr10 : jt9::hintdxrr9)(in, me, call, decoded, lhinted, out);
      }
    };
    fstr<22> decoded("untouched");
    bool lhinted = false;
    sym69_t out{};
    run(him, decoded, lhinted, out);
    EXPECT_TRUE(lhinted);
    EXPECT_EQ(decoded.trimmed(), c.text);
    for (int m = 1; m <= 69; ++m) EXPECT_EQ(out(m), sym(m));
    // A compound partner call cannot be hinted: refused, text untouched.
    decoded = "untouched";
    run(fstr<6>("W9/XYZ"), decoded, lhinted, out);
    EXPECT_FALSE(lhinted);
    EXPECT_EQ(decoded.trimmed(), "untouched");
  }
}

TEST(HintMembers, CallListAnswersToMyCq) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zv-jt9-call3-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "CALL3.TXT");
    f << "// test list\nW9XYZAB,EN37,,\nG4ABC,IO91,,\nZZZZ\nK7QQQ,DN31,,\n";
  }
  prog_args.data_dir = dir.string();
  // A call of more than six characters is cut to six in the message.
  s3_t s3;
  sym69_t ibest, i2nd, sym;
  ideal_spectra("K1ABC W9XYZA EN37", 4.0f, s3, ibest, i2nd, sym);
  const hint_input in{ibest, i2nd, s3};
  for (bool jt10 : {false, true}) {
    fstr<22> decoded;
    bool lhinted = false;
    sym69_t out{};
    (jt10 ? jt9::hintrxgrid10 : jt9::hintrxgrid9)(in, fstr<6>("K1ABC"), decoded, lhinted, out);
    EXPECT_TRUE(lhinted) << jt10;
    EXPECT_EQ(decoded.trimmed(), "K1ABC W9XYZA EN37");
  }
  // An entry after the end marker is not in the list.
  ideal_spectra("K1ABC K7QQQ DN31", 4.0f, s3, ibest, i2nd, sym);
  fstr<22> decoded;
  bool lhinted = true;
  sym69_t out{};
  jt9::hintrxgrid9(in, fstr<6>("K1ABC"), decoded, lhinted, out);
  EXPECT_FALSE(lhinted);
  EXPECT_TRUE(decoded.is_blank());
  fs::remove_all(dir);
}

using jt9::test::collect;
using jt9::test::g_lines;

TEST(HintDriver, ReplyBelowTheFanoThresholdNeedsTheCallsAndTheHints) {
  const std::uint64_t seed = 5;
  SCOPED_TRACE("seed " + std::to_string(seed));
  struct {
    const char* hiscall;
    bool lhint, lhintoff;
    bool decoded;
  } const cases[] = {{"W9XYZ", true, false, true},
                     {"W1AW", true, false, false},
                     {"W9XYZ", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hiscall << " lhint " << c.lhint << " off " << c.lhintoff);
    jt9::test::load_interval({{1500.0f, 0.1f, -28.0f, "K1ABC W9XYZ -17"}}, false, seed);
    g_lines.clear();
    jt9s_decoder d;
    d.decode(collect<jt9s_decoder>, 1, 1500, 1, 78000, 200, 4000, 173, false, false, 0, false, 3, c.lhint,
             c.lhintoff, 1, fstr<12>("K1ABC"), fstr<12>(c.hiscall), fstr<6>("EN37"));
    if (c.decoded) {
      ASSERT_EQ(g_lines.size(), 1u);
      EXPECT_EQ(g_lines[0].text, "K1ABC W9XYZ -17");
      EXPECT_EQ(g_lines[0].mark, '*');
    } else {
      EXPECT_TRUE(g_lines.empty());
    }
  }
}

}  // namespace
}  // namespace zv
