// Prefix-to-grid map: the compiled table's own invariants, the verdicts of
// chkgrid for calls and grids of known standing, and its log lines.
#include <string>

#include "validate/pfxmap_table.h"
#include "validate/validate.h"
#include "validate_fixture.h"

namespace zv {
namespace {

using test::kStamp;

TEST(PfxmapTable, RemoteSetAndAreasAreConsistent) {
  const pfxmap::compiled_map& m = pfxmap::map();
  EXPECT_EQ(m.remote.count(), 16357u);
  ASSERT_EQ(m.rows.size(), static_cast<std::size_t>(pfxmap::kNareaRows));
  // MH holds one square outside the remote set.
  int mh = 0;
  for (int d = 0; d < 100; ++d) {
    const std::string g = "MH" + std::to_string(d / 10) + std::to_string(d % 10);
    if (!m.remote[static_cast<std::size_t>(pfxmap::square_index(g))]) ++mh;
  }
  EXPECT_EQ(mh, 1);
  for (int r = 0; r < pfxmap::kNareaRows; ++r) {
    SCOPED_TRACE(pfxmap::kAreaRows[r].keys);
    const pfxmap::compiled_row& row = m.rows[static_cast<std::size_t>(r)];
    EXPECT_TRUE((row.home & m.remote).none()) << "home area holds a remote square";
    EXPECT_TRUE((row.neighbourhood & m.remote).none()) << "neighbourhood holds a remote square";
    EXPECT_EQ(m.neighbourhood_home_overlap[static_cast<std::size_t>(r)], 0)
        << "an explicit neighbourhood square is also in the home area";
    const bool two_sided = std::string(pfxmap::kAreaRows[r].home).find("(both:") != std::string::npos;
    EXPECT_EQ((row.home & row.neighbourhood).any(), two_sided);
  }
}

// Every call of up to four leading characters (letters, digits, slash,
// blank), short and long, matches at most one row, and never a row and a
// wrong-prefix key at once.
TEST(PfxmapTable, KeysAreDisjoint) {
  const pfxmap::compiled_map& m = pfxmap::map();
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/ ";
  int overlaps = 0;
  std::string first_overlap;
  for (char a : alphabet)
    for (char b : alphabet)
      for (char c : alphabet)
        for (char d : alphabet)
          for (const char* tail : {"", "XY1"}) {
            const fstr<12> call(std::string{a, b, c, d} + tail);
            int hits = 0;
            for (int r : m.rows_by_first[static_cast<unsigned char>(a)])
              for (const auto& k : m.rows[static_cast<std::size_t>(r)].keys)
                if (k.matches(call.view())) ++hits;
            for (const auto& k : m.wrong_prefix)
              if (k.matches(call.view())) ++hits;
            if (hits > 1 && overlaps++ == 0) first_overlap = call.str();
          }
  EXPECT_EQ(overlaps, 0) << "first: '" << first_overlap << "'";
}

struct grid_case {
  const char* call;
  const char* grid;
  bool lchkcall, lgvalid, lwrongcall;
  bool logged;
};

class Chkgrid : public test::log_fixture {};

TEST_F(Chkgrid, VerdictsAndRecords) {
  const grid_case cases[] = {
      {"W9XYZ", "FN42", false, true, false, false},
      {"W9XYZ", "EN90", false, true, false, false},
      {"W9XYZ", "JO22", false, false, false, true},
      {"W9XYZ", "AA00", true, false, false, true},     // remote square
      {"W9XYZ", "9A00", true, false, false, true},     // a leading digit counts as remote
      {"AA1AAA", "DM79", false, true, false, false},
      {"UF0XYZ", "KO85", false, true, false, false},
      {"UF0XYZ", "JO22", false, false, false, true},
      {"ZZ1ZZZ", "GG66", false, true, false, false},
      {"ZZ1ZZZ", "FN42", false, false, false, true},
      {"1A0KM", "JN61", false, true, false, false},    // home of the first row
      {"1A0KM", "JM48", true, false, false, true},     // its neighbourhood
      {"QU1RK", "FN42", false, false, false, true},    // no key
      {"QU1RK", "RR73", false, true, false, false},    // remote, accepted by RR73
      {"QSO", "AA73", false, true, false, false},
      {"QSO", "FN42", false, false, false, true},
      {"IOTA", "FN73", false, true, false, false},
      {"IOTA", "JN61", false, true, false, false},     // home of the key I
      {"POTA", "R+73", false, true, false, false},
      {"LOC", "JO22", false, true, false, false},
      {"4U1ITU", "JN88", false, true, false, false},
      {"4U1ITU", "FN42", false, true, false, false},
      {"4U1ITU", "AA00", true, false, false, true},
      {"4U5XX", "JN88", false, true, false, false},
      {"4U5XX", "FN42", false, false, false, true},
      {"1CABC", "FN42", false, false, true, true},     // wrong prefix
      {"E0ABC", "AA00", true, false, false, true},     // wrong prefix on a remote square
      {"BL9SAB", "OK61", true, true, false, true},     // home and neighbourhood at once
      {"3H1AB", "NM50", false, true, false, false},    // five characters: key B[0-9A-LR-TYZ]
      {"3H1ABC", "NM50", false, false, false, true},   // six: no key
      {"C7A", "JN05", false, true, false, false},      // "C7A followed by a blank": all of JN
      {"C7AB", "JN05", false, false, false, true},     // other C7 calls: a few JN squares
      {"K12AB", "FN42", false, false, false, true},    // K and two digits: no key
      {"W9XYZ", "R+10", false, false, false, true},    // roger reports are in no area
      {"1CABC", "R-07", false, false, true, true},
      {"4U1ITU", "R+10", false, true, false, false},
  };
  for (const grid_case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.grid);
    clear_log();
    bool lchkcall = true, lgvalid = true, lwrongcall = true;
    chkgrid(c.call, c.grid, lchkcall, lgvalid, lwrongcall, 1);
    EXPECT_EQ(lchkcall, c.lchkcall);
    EXPECT_EQ(lgvalid, c.lgvalid);
    EXPECT_EQ(lwrongcall, c.lwrongcall);
    EXPECT_EQ(log_lines().size(), c.logged ? 1u : 0u);

    // nlog other than 1: the same flags and never a record.
    clear_log();
    bool q1 = false, q2 = false, q3 = false;
    chkgrid(c.call, c.grid, q1, q2, q3, 0);
    EXPECT_EQ(q1, c.lchkcall);
    EXPECT_EQ(q2, c.lgvalid);
    EXPECT_EQ(q3, c.lwrongcall);
    EXPECT_TRUE(log_lines().empty());
  }
}

TEST_F(Chkgrid, RecordLayouts) {
  bool a = false, b = false, c = false;
  chkgrid("W9XYZ", "JO22", a, b, c, 1);
  chkgrid("W9XYZ", "AA00X", a, b, c, 1);
  chkgrid("1CABC", "FN42", a, b, c, 1);
  chkgrid("BL9SAB", "OK61", a, b, c, 1);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(kStamp) + " chkgrid W9XYZ       JO22  lgvalid F lchkcall F lwrongcall F");
  EXPECT_EQ(lines[1], std::string(kStamp) + " call to search: W9XYZ       AA00X lgvalid F lchkcall T lwrongcall F");
  EXPECT_EQ(lines[2], std::string(kStamp) + " chkgrid 1CABC       FN42  lgvalid F lchkcall F lwrongcall T");
  EXPECT_EQ(lines[3], std::string(kStamp) + " call to search: BL9SAB      OK61  lgvalid T lchkcall T lwrongcall F");
  EXPECT_EQ(lines[0].size(), 75u);
  EXPECT_EQ(lines[1].size(), 83u);
}

TEST_F(Chkgrid, MaritimeMobileBaseCallAndExemptStation) {
  bool lchkcall = false, lgvalid = false, lwrongcall = false;
  // A blank call passes while no maritime-mobile station has been heard.
  chkgrid("", "JO22", lchkcall, lgvalid, lwrongcall, 1);
  EXPECT_TRUE(lgvalid);

  ft8_mod1.mmbasecall = "W9XYZ";
  chkgrid("W9XYZ", "JO22", lchkcall, lgvalid, lwrongcall, 1);
  EXPECT_TRUE(lgvalid);
  EXPECT_FALSE(lchkcall);
  chkgrid("W9XYZ", "AA00", lchkcall, lgvalid, lwrongcall, 1);  // remote: stage C still accepts
  EXPECT_TRUE(lgvalid);
  EXPECT_FALSE(lchkcall);
  ft8_mod1.mmbasecall = "1CABC";
  chkgrid("1CABC", "FN42", lchkcall, lgvalid, lwrongcall, 1);  // a wrong prefix stays wrong
  EXPECT_TRUE(lwrongcall);
  EXPECT_FALSE(lgvalid);
  EXPECT_EQ(log_lines().size(), 1u);

  // The build setting reaches the map (blank unless configured).
  EXPECT_EQ(pfxmap_settings.exempt_station, fstr<5>(ZV_PFXMAP_EXEMPT_STATION));
  pfxmap_settings.exempt_station = "X1XYZ";
  chkgrid("X1XYZ", "JO22", lchkcall, lgvalid, lwrongcall, 1);
  EXPECT_TRUE(lgvalid);
  pfxmap_settings.exempt_station = "";
  chkgrid("X1XYZ", "JO22", lchkcall, lgvalid, lwrongcall, 1);
  EXPECT_TRUE(lwrongcall);  // X1 is a wrong prefix otherwise
}

}  // namespace
}  // namespace zv
