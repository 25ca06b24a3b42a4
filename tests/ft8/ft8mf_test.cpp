// Matched-filter decoders: the acceptance rule at its edges, the follow-ups
// allowed after each kind of heard message, and a heard CQ that must beat
// the reference CQ messages.
#include <gtest/gtest.h>

#include <string>

#include "ft8/ft8_known.h"
#include "ft8/known_messages_detail.h"
#include "known_test_util.h"

namespace zv {
namespace {

using ft8test::crafted_spectra;
using ft8test::tones_of;

TEST(MatchedFilter, AcceptanceRule) {
  const struct { float rb, rs; bool accept; } cases[] = {
      {0.8f, 0.76f, false},  // (10 + 4)(0.2) = 2.8
      {0.9f, 0.85f, true},   // (10 + 5)(0.3) = 4.5
      {0.77f, 0.0f, false},  // never at 0.77 or below
      {0.78f, 0.0f, true},
      {0.95f, 0.925f, false},  // d = 2.5
      {0.95f, 0.92f, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ft8::mf_clear_winner(c.rb, c.rs), c.accept) << c.rb << " " << c.rs;
}

struct outcome {
  bool lsd = false;
  fstr<37> msg37 = "untouched";
  ft8_tones itone;
};

outcome run_mf1(const std::string& heard, const std::string& sent) {
  tonesd(fstr<37>(heard), false);
  outcome o;
  o.itone.fill(9);
  ft8mf1(crafted_spectra(tones_of(sent), {}, false), o.itone, fstr<37>(heard), o.msg37, o.lsd);
  return o;
}

TEST(MatchedFilter, FollowUpsAllowedAfterTheHeardMessage) {
  ft8test::init_tables();
  const struct { const char* heard; const char* sent; bool found; } cases[] = {
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ R-07", false},  // message 53 after a report
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ RR73", true},
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ -03", true},
      {"AA1AAA W9XYZ -12", "AA1AAA W9XYZ AA00", false},  // no grid form after a report
      {"AA1AAA W9XYZ R-12", "AA1AAA W9XYZ AA00", false},
      {"AA1AAA W9XYZ RRR", "AA1AAA W9XYZ -03", false},
      {"AA1AAA W9XYZ R-12", "AA1AAA W9XYZ -03", false},
      {"AA1AAA W9XYZ R-12", "AA1AAA W9XYZ 73", true},
      {"AA1AAA W9XYZ RRR", "AA1AAA W9XYZ RR73", true},
      {"AA1AAA W9XYZ RRR", "AA1AAA W9XYZ R-03", false},
      {"AA1AAA W9XYZ RR73", "AA1AAA W9XYZ 73", true},
      {"AA1AAA W9XYZ RR73", "AA1AAA W9XYZ RRR", false},
      {"AA1AAA W9XYZ FN42", "AA1AAA W9XYZ FN42", true},  // message 76, the heard grid
      {"AA1AAA W9XYZ FN42", "AA1AAA W9XYZ R-09", true},
      {"AA1AAA W9XYZ FN42", "AA1AAA W9XYZ -09", false},
      {"AA1AAA W9XYZ AA00", "AA1AAA W9XYZ AA00", false},  // the placeholder grid is never reported
      {"AA1AAA W9XYZ -105", "AA1AAA W9XYZ R-05", false},  // a grid-shaped report allows nothing
      {"AA1AAA W9XYZ", "AA1AAA W9XYZ -09", true},      // no word 3: anything
      {"AA1AAA W9XYZ", "AA1AAA W9XYZ AA00", true},     // the grid form included
      {"AA W9XYZ -12", "AA W9XYZ RR73", false},        // a call under 3 characters
  };
  for (const auto& c : cases) {
    const outcome o = run_mf1(c.heard, c.sent);
    EXPECT_EQ(o.lsd, c.found) << c.heard << " / " << c.sent;
    if (c.found) {
      EXPECT_EQ(o.msg37, c.sent) << c.heard;
      const ft8_tones t = tones_of(c.sent);
      for (int k = 1; k <= 79; ++k) EXPECT_EQ(o.itone(k), t(k));
    } else {
      EXPECT_EQ(o.msg37, "untouched") << c.heard << " / " << c.sent;
      EXPECT_EQ(o.itone(1), 9) << c.heard << " / " << c.sent;
    }
  }
}

TEST(MatchedFilter, HeardCqMustBeatTheReferenceMessages) {
  ft8test::init_tables();
  auto& m = ft8_mod1;
  const auto run = [](const std::string& heard, const std::string& sent, float amp, unsigned seed) {
    outcome o;
    const ft8_spectra s8 = amp > 0.0f ? ft8test::noisy_spectra(tones_of(sent), amp, seed)
                                 : crafted_spectra(tones_of(sent), {}, false);
    ft8mfcq(s8, o.itone, fstr<37>(heard), o.msg37, o.lsd);
    return o;
  };
  outcome o = run("CQ W9XYZ", "CQ W9XYZ", 0.0f, 0);
  EXPECT_TRUE(o.lsd);
  EXPECT_EQ(o.msg37, "CQ W9XYZ");
  const ft8_tones t = tones_of("CQ W9XYZ");
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone25row1(j, 1), t(ft8::data_symbol(j)));

  // Too short to test: row 1 untouched.
  EXPECT_FALSE(run("CQ AB", "CQ AB", 0.0f, 0).lsd);
  for (int j = 1; j <= 58; ++j) EXPECT_EQ(m.idtone25row1(j, 1), t(ft8::data_symbol(j)));

  // A reference message on the air scores higher than a heard CQ that
  // differs from it in the grid only, however well that one scores.
  EXPECT_FALSE(run("CQ K1ABC FN43", "CQ K1ABC FN42", 0.0f, 0).lsd);
  EXPECT_FALSE(run("CQ OTHER", "CQ K1ABC FN42", 0.0f, 0).lsd);

  // Every reference message on the air beats a heard CQ of the same
  // station with the next grid (or with a grid, where it has none).
  const struct { const char* ref; const char* heard; } refs[] = {
      {"CQ K1ABC FN42", "CQ K1ABC FN43"},       {"CQ G4ABC IO91", "CQ G4ABC IO92"},
      {"CQ DX W9XYZ EN37", "CQ DX W9XYZ EN38"}, {"CQ DL1XX JO62", "CQ DL1XX JO63"},
      {"CQ NA VE3KQ FN03", "CQ NA VE3KQ FN04"}, {"CQ F5XYZ JN18", "CQ F5XYZ JN19"},
      {"CQ JA1ZZZ PM95", "CQ JA1ZZZ PM96"},     {"CQ I2ABC JN45", "CQ I2ABC JN46"},
      {"CQ DX VK2AB QF56", "CQ DX VK2AB QF57"}, {"CQ EA3XY JN11", "CQ EA3XY JN12"},
      {"CQ SA PY2AB GG66", "CQ SA PY2AB GG67"}, {"CQ OH2AB KP20", "CQ OH2AB KP21"},
      {"CQ SP9XY KO00", "CQ SP9XY KO01"},       {"CQ ON4AB JO20", "CQ ON4AB JO21"},
      {"CQ DX ZL1AB RF73", "CQ DX ZL1AB RF74"}, {"CQ S52AB JN76", "CQ S52AB JN77"},
      {"CQ N2XYZ", "CQ N2XYZ FN42"},            {"CQ K5TR EM10", "CQ K5TR EM11"},
      {"CQ W6ABC CM97", "CQ W6ABC CM98"},       {"CQ LU1AA GF05", "CQ LU1AA GF06"},
      {"CQ CE3AB FF46", "CQ CE3AB FF47"},       {"CQ 9A2AB JN85", "CQ 9A2AB JN86"},
      {"CQ UA3ABC KO85", "CQ UA3ABC KO86"},     {"CQ JA JH1ABC PM95", "CQ JA JH1ABC PM96"},
  };
  for (const auto& r : refs) EXPECT_FALSE(run(r.heard, r.ref, 0.0f, 0).lsd) << r.heard << " with " << r.ref << " on the air";

  // A steady carrier on tone 0: a heard text too short to be a CQ of a
  // call encodes to zero tones and would match it; it is not tested.
  {
    ft8_spectra carrier;
    carrier.fill(1.0f);
    for (int k = 1; k <= 79; ++k) carrier(0, k) = 10.0f;
    outcome c;
    ft8mfcq(carrier, c.itone, fstr<37>("CQ AB"), c.msg37, c.lsd);
    EXPECT_FALSE(c.lsd);
    EXPECT_EQ(c.msg37, "untouched");
  }

  // Noisy spectra: found often, never wrongly; noise alone never.
  int found = 0, on_noise = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    found += run("CQ W9XYZ EN37", "CQ W9XYZ EN37", 1.0f, seed).lsd;
    on_noise += run("CQ W9XYZ EN37", "CQ W9XYZ EN37", 1e-6f, 500 + seed).lsd;
  }
  std::printf("seeds 1..100: %d found; seeds 501..600: %d on noise\n", found, on_noise);
  EXPECT_GT(found, 50);
  EXPECT_EQ(on_noise, 0);
}

}  // namespace
}  // namespace zv
