// The hint decoders of the contact with the partner, on candidates built
// from the tones of a sent message plus noise.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hint_spectra.h"
#include "jt65/hint_encode65.h"
#include "jt65/jt65_hint_decoders.h"

namespace zv::jt65 {
namespace {

using test::make_candidate;

struct hint_call {
  const char* name;
  // Runs the decoder with these calls on the candidate.
  std::function<void(const test::hint_candidate&, fstr<22>&, bool&)> run;
};

// The five decoders for my call K1ABC and the partner W9XYZ in EN37
// (five-character calls bring a doubled blank into every joined text).
std::vector<hint_call> partner_decoders(const char* hiscall, const char* hisgrid, const char* dir) {
  const fstr<6> my = "K1ABC", his = hiscall;
  const fstr<4> grid = hisgrid;
  const fstr<2> direction = dir;
  return {
      {"hintdx73", [=](const test::hint_candidate& c, fstr<22>& d, bool& l) { hintdx73(c.mrsym, c.mr2sym, my, his, d, l); }},
      {"hintdxcq", [=](const test::hint_candidate& c, fstr<22>& d, bool& l) { hintdxcq(c.mrsym, c.mr2sym, his, grid, d, direction, l); }},
      {"hintdxgrid", [=](const test::hint_candidate& c, fstr<22>& d, bool& l) { hintdxgrid(c.mrsym, c.mr2sym, my, his, grid, d, l); }},
      {"hintdxr", [=](const test::hint_candidate& c, fstr<22>& d, bool& l) { hintdxr(c.mrsym, c.mr2sym, my, his, d, l); }},
      {"hintdxrr", [=](const test::hint_candidate& c, fstr<22>& d, bool& l) { hintdxrr(c.mrsym, c.mr2sym, my, his, d, l); }},
  };
}

// Lists join six-character calls and four-character grids untrimmed;
// the normalisation closes at most five doubled blanks and upper-cases,
// and the tones are those a transmitter sends for the normalised text.
TEST(HintTexts, JoinedTextsNormaliseAsSent) {
  struct {
    fstr<22> joined;
    const char* want;
  } cases[] = {
      {join_hint_text({fstr<6>("K1ABC"), " ", fstr<6>("W9XYZ"), " RR73"}), "K1ABC W9XYZ RR73"},
      {join_hint_text({"CQ ", fstr<6>("W9XYZ"), " ", fstr<4>("EN37")}), "CQ W9XYZ EN37"},
      {join_hint_text({"CQ ", fstr<2>("DX"), " ", fstr<6>("W9XYZ"), " ", fstr<4>("EN37")}), "CQ DX W9XYZ EN37"},
      {join_hint_text({fstr<6>("K1A"), " ", fstr<6>("W9X"), " ", fstr<4>("EN37")}), "K1A W9X  EN37"},
      {join_hint_text({"CQ DX ", fstr<6>("K1/W9X"), " ", fstr<4>("FN42")}), "CQ DX K1/W9X FN42"},
      {join_hint_text({fstr<6>("k1abc"), " ", fstr<6>("w9xyz"), " ", fstr<4>("en37")}), "K1ABC W9XYZ EN37"},
      {join_hint_text({"UF0XYZ W9XYZ EN3", "7"}), "UF0XYZ W9XYZ EN37"},
      {join_hint_text({"AA1AAA ZZ1ZZZ ", "R-01"}), "AA1AAA ZZ1ZZZ R-01"},
  };
  for (auto& t : cases) {
    int tones[63], want_tones[63];
    ASSERT_TRUE(encode_hint65(t.joined, tones)) << t.want;
    EXPECT_EQ(t.joined, t.want);
    test::sent_tones(t.want, want_tones);
    for (int j = 0; j < 63; ++j) ASSERT_EQ(tones[j], want_tones[j]) << t.want;
  }
  // A text that cannot be packed (control character in a compound call's
  // affix) is refused, its tones untouched.
  fstr<22> bad = "CQ K1ABC/\x01 FN42";
  int tones[63] = {-7};
  EXPECT_FALSE(encode_hint65(bad, tones));
  EXPECT_EQ(tones[0], -7);
}

TEST(QsoHints, EachFindsItsMessageWithSingleBlanksAndItsTones) {
  const auto decoders = partner_decoders("W9XYZ", "EN37", "DX");
  const char* sent[] = {"K1ABC W9XYZ RR73", "CQ DX W9XYZ EN37", "K1ABC W9XYZ EN37",
                        "K1ABC W9XYZ -17", "K1ABC W9XYZ R-23"};
  for (std::size_t m = 0; m < decoders.size(); ++m) {
    const unsigned seed = 100 + static_cast<unsigned>(m);
    int tones[63];
    test::sent_tones(sent[m], tones);
    const test::hint_candidate c = make_candidate(tones, 2.0f, seed);
    fstr<22> decoded = "junk";
    bool lhinted = false;
    jt65_mod2.correct_hint.fill(-1);
    decoders[m].run(c, decoded, lhinted);
    EXPECT_TRUE(lhinted) << decoders[m].name << " seed " << seed;
    EXPECT_EQ(decoded, sent[m]) << decoders[m].name << " seed " << seed;
    for (int j = 1; j <= 63; ++j) ASSERT_EQ(jt65_mod2.correct_hint(j), tones[j - 1]) << decoders[m].name;
  }
}

TEST(QsoHints, NoiseAloneRarelyPasses) {
  // On noise the best of a list stands out by chance now and then (the
  // report lists most, having no dummy competitors); the margins and
  // thresholds keep that to a few percent of the calls, and the engine
  // asks these decoders only for candidates at the partner's frequency.
  const auto decoders = partner_decoders("W9XYZ", "EN37", "00");
  const unsigned nseeds = 400;
  for (const auto& d : decoders) {
    int hits = 0;
    for (unsigned seed = 1; seed <= nseeds; ++seed) {
      fstr<22> decoded = "junk";
      bool lhinted = false;
      d.run(make_candidate(static_cast<const int*>(nullptr), 0.0f, seed), decoded, lhinted);
      hits += lhinted ? 1 : 0;
      EXPECT_EQ(decoded.is_blank(), !lhinted) << d.name << " seed " << seed;
    }
    std::printf("%-10s noise seeds 1..%u: %d accepted\n", d.name, nseeds, hits);
    EXPECT_LE(hits, static_cast<int>(nseeds) / 12) << d.name;
  }
}

TEST(QsoHints, AWinningDummyYieldsNothing) {
  // The sign-off and grid lists hold competitors with dummy calls; a
  // strong one of them wins the ranking and must not be reported.
  const unsigned seed = 7;
  const test::hint_candidate c = make_candidate("UF0XYZ W9XYZ EN35", 4.0f, seed);
  fstr<22> decoded = "junk";
  bool lhinted = true;
  hintdx73(c.mrsym, c.mr2sym, "K1ABC", "W9XYZ", decoded, lhinted);
  EXPECT_FALSE(lhinted) << "seed " << seed;
  EXPECT_TRUE(decoded.is_blank());
  lhinted = true;
  hintdxgrid(c.mrsym, c.mr2sym, "K1ABC", "W9XYZ", "EN37", decoded, lhinted);
  EXPECT_FALSE(lhinted);
  const test::hint_candidate cq = make_candidate("CQ UF0XYZ KO84", 4.0f, seed);
  lhinted = true;
  hintdxcq(cq.mrsym, cq.mr2sym, "W9XYZ", "EN37", decoded, "01", lhinted);
  EXPECT_FALSE(lhinted);
}

TEST(QsoHints, GuardsLeaveTheTextAlone) {
  const test::hint_candidate c = make_candidate("K1ABC W9XYZ RRR", 3.0f, 11);
  struct {
    const char* name;
    const char* hiscall;
  } cases[] = {{"hintdx73", "      "}, {"hintdx73", "W9/XYZ"}, {"hintdxcq", "K1/ABC"},
               {"hintdxgrid", "W9XY/P"}, {"hintdxr", "/W9XYZ"}, {"hintdxrr", "W9XYZ/"}};
  for (const auto& t : cases) {
    for (const auto& d : partner_decoders(t.hiscall, "EN37", "01")) {
      if (std::string(d.name) != t.name) continue;
      fstr<22> decoded = "untouched";
      bool lhinted = true;
      d.run(c, decoded, lhinted);
      EXPECT_FALSE(lhinted) << t.name << " '" << t.hiscall << "'";
      EXPECT_EQ(decoded, "untouched") << t.name << " '" << t.hiscall << "'";
    }
  }
}

TEST(QsoHints, ListsFollowThePartnerCallOnly) {
  // The grid list is keyed on the partner call: a new grid with the same
  // partner still tests the old grid; a new partner rebuilds it.
  const unsigned seed = 21;
  const test::hint_candidate old_grid = make_candidate("K1ABC N0QQ EM48", 2.5f, seed);
  const test::hint_candidate new_grid = make_candidate("K1ABC N0QQ FN42", 2.5f, seed);
  fstr<22> decoded;
  bool lhinted = false;
  hintdxgrid(old_grid.mrsym, old_grid.mr2sym, "K1ABC", "N0QQ", "EM48", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  hintdxgrid(new_grid.mrsym, new_grid.mr2sym, "K1ABC", "N0QQ", "FN42", decoded, lhinted);
  EXPECT_FALSE(decoded == "K1ABC N0QQ FN42") << "seed " << seed;
  hintdxgrid(old_grid.mrsym, old_grid.mr2sym, "K1ABC", "N0QQ", "FN42", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "K1ABC N0QQ EM48");
  hintdxgrid(new_grid.mrsym, new_grid.mr2sym, "K1ABC", "N1QQ", "FN42", decoded, lhinted);
  hintdxgrid(new_grid.mrsym, new_grid.mr2sym, "K1ABC", "N0QQ", "FN42", decoded, lhinted);
  EXPECT_TRUE(lhinted) << "seed " << seed;
  EXPECT_EQ(decoded, "K1ABC N0QQ FN42");

  // The CQ's direction word is fixed when the list is built; the stricter
  // rule for "no direction" follows the value of each call.
  const test::hint_candidate cq = make_candidate("CQ NA KA1ZZ FN31", 2.5f, seed);
  hintdxcq(cq.mrsym, cq.mr2sym, "KA1ZZ", "FN31", decoded, "NA", lhinted);
  EXPECT_TRUE(lhinted);
  EXPECT_EQ(decoded, "CQ NA KA1ZZ FN31");
  hintdxcq(cq.mrsym, cq.mr2sym, "KA1ZZ", "FN31", decoded, "01", lhinted);
  EXPECT_TRUE(lhinted) << "list still holds the direction word";
}

}  // namespace
}  // namespace zv::jt65
