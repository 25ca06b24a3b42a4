// Call-list look-ups, long-call masks and the rejection log: verdicts,
// exact log lines, and whole lines under concurrent writers.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "validate/validate.h"
#include "validate_fixture.h"

namespace zv {
namespace {

using test::kStamp;

class CallLookup : public test::log_fixture {};

TEST_F(CallLookup, Searchcalls) {
  struct search_case {
    const char* call1;
    const char* call2;
    bool found;
    const char* call2_after;
  };
  const search_case cases[] = {
      {"K1ABC", "", true, ""},
      {"K1ABD", "", false, ""},
      {"K1ABD", "W9XYZ", true, "W9XYZ"},
      {"W9XYZ", "K1ABD", true, "K1ABD"},
      {"K1ABD", "W9XYY", false, "W9XYY"},
      {"AB1CDEFG", "", true, ""},              // too long for the list: counted as listed
      {"AB1CDEFG", "CD1EFGHI", false, ""},     // both long: second one blanked, first not listed
      {"TU;", "", false, ""},
      {"TU;", "W9XYZ", true, "W9XYZ"},
      {"w9xyz", "", false, ""},                // lower case has no index code
      {"<W9XYZ>", "", false, ""},
      {"", "", false, ""},
      {"K1AB", "", false, ""},                 // shares the prefix group, not listed
  };
  for (const search_case& c : cases) {
    SCOPED_TRACE(std::string(c.call1) + "|" + c.call2);
    fstr<12> call2 = c.call2;
    bool lfound = false;
    searchcalls(c.call1, call2, lfound);
    EXPECT_EQ(lfound, c.found);
    EXPECT_EQ(call2, c.call2_after);
    // lfound is only ever set, never cleared.
    lfound = true;
    call2 = c.call2;
    searchcalls(c.call1, call2, lfound);
    EXPECT_TRUE(lfound);
  }
  EXPECT_TRUE(log_lines().empty());
}

// Calls that share their first three characters form one group of the
// index; the scan must reach every member, the first and the last, and
// nothing of the neighbouring groups.
TEST_F(CallLookup, EveryCallOfAPrefixGroupIsFound) {
  const std::vector<std::string> listed = {
      "K1AAA", "K1AB",  "K1ABA",  "K1ABC", "K1ABZ", "K1ABZZ", "K1ACA",   // one group of 7
      "K1B",   "K1BAA",                                                  // a group of 2
      "K1C",                                                             // alone
      "ZZ9ZZ", "ZZ9ZZA", "ZZ9ZZZ"};                                      // the list's last group
  test::set_call_list(listed);
  for (const std::string& text : listed) {
    SCOPED_TRACE(text);
    const fstr<12> call(text);
    fstr<12> none;
    bool lfound = false;
    searchcalls(call, none, lfound);
    EXPECT_TRUE(lfound);
    // As the second call, behind an unlisted first one.
    fstr<12> second = call;
    lfound = false;
    searchcalls("K1ZZZ", second, lfound);
    EXPECT_TRUE(lfound);
  }
  for (const char* call : {"K1AAB", "K1ACB", "K1BAB", "K1CA", "K1D", "ZZ9ZZB", "ZZ9Z"}) {
    SCOPED_TRACE(call);
    fstr<12> none;
    bool lfound = false;
    searchcalls(call, none, lfound);
    EXPECT_FALSE(lfound);
  }
}

TEST_F(CallLookup, EmptyListFindsNothing) {
  test::set_call_list({});
  fstr<12> none;
  bool lfound = false;
  searchcalls("K1ABC", none, lfound);
  EXPECT_FALSE(lfound);
}

TEST_F(CallLookup, ChkflscallVerdictsAndRecords) {
  struct fls_case {
    const char* call_a;
    const char* call_b;
    bool falsedec;
    const char* record;  // after the stamp; "" for none
  };
  const fls_case cases[] = {
      {"<...>", "K1ABD", false, ""},
      {"CQ", "W9XYZ", false, ""},
      {"CQ", "K1ABD", true, " call is not found: K1ABD       "},
      {"MYCALL", "K1ABD", true, " call is not found: K1ABD       "},
      {"K1ABD", "<W9XYZ>", true, " call is not found: K1ABD       "},
      {"K1ABC", "<...>", false, ""},
      {"K1ABD", "W9XYY", true, " both calls are not found: K1ABD       W9XYY       "},
      {"K1ABD", "W9XYZ", false, ""},
      {"K1ABD", "AB1CDEFG", true, " both calls are not found: K1ABD                   "},
  };
  for (const fls_case& c : cases) {
    SCOPED_TRACE(std::string(c.call_a) + "|" + c.call_b);
    clear_log();
    fstr<12> call_b = c.call_b;
    bool falsedec = false;
    chkflscall(c.call_a, call_b, falsedec);
    EXPECT_EQ(falsedec, c.falsedec);
    const auto lines = log_lines();
    if (*c.record == '\0') {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string(kStamp) + c.record);
    }
  }
}

class Chklong8 : public test::log_fixture {
 protected:
  // The verdict on the call, and its record exactly when it is judged false.
  void check(const std::string& text, bool expect_false) {
    SCOPED_TRACE(text);
    const fstr<12> call(text);
    clear_log();
    bool falsedec = false;
    chklong8(call, falsedec);
    EXPECT_EQ(falsedec, expect_false);
    const auto lines = log_lines();
    if (expect_false) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string(kStamp) + " chklong8 there is no mask for this long call: " +
                              call.str());
      EXPECT_EQ(lines[0].size(), 74u);
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
};

TEST_F(Chklong8, Verdicts) {
  struct long_case {
    const char* call;
    bool falsedec;
  };
  const long_case cases[] = {
      {"AB12CDEFGH", false},   // digits at 3-4
      {"AB1C2DEFGH", true},    // digits at 3 and 5
      {"1B123CDEFG", false},   // digits at 1, 3-5
      {"A12BCDEFGH", false},   // digits at 2-3
      {"AB123CDEFGH", false},  // 11 characters, digits at 3-5
      {"AB12CDEFGHI", true},   // 11 characters, digits at 3-4
      {"8J1ABCDEFG", false},   // special-event prefixes are not judged
      {"8N1ABCDEFGH", false},
      {"AB/1C2DEFG", false},   // compound calls are not judged
      {"AB1C2DEFG", false},    // 9 characters
      {"AB1C2DEFGHIJ", false}, // 12 characters
  };
  for (const long_case& c : cases) check(c.call, c.falsedec);
}

// Every digit pattern of the long calls that exist passes, and moving one
// digit of it by one place gives a pattern that exists for no call.
TEST_F(Chklong8, EveryMaskAndItsNeighbour) {
  const struct {
    int length;
    std::vector<int> digits;  // positions, counted from 1
  } masks[] = {
      {10, {3, 4}},       {10, {3, 4, 5}},    {10, {3, 4, 5, 6}},    {10, {1, 3, 4}},
      {10, {1, 3, 4, 5}}, {10, {1, 3, 4, 5, 6}}, {10, {3}},           {10, {1, 3}},
      {10, {2, 3}},       {11, {3, 4, 5}},    {11, {3, 4, 5, 6}},    {11, {1, 3, 4, 5}},
      {11, {1, 3, 4, 5, 6}}, {11, {3}},       {11, {2, 3}},          {11, {1, 3}},
  };
  const auto call_of = [](int length, const std::vector<int>& digits) {
    std::string c(static_cast<std::size_t>(length), 'K');
    for (int p : digits) c[static_cast<std::size_t>(p - 1)] = '7';
    return c;
  };
  for (const auto& m : masks) {
    check(call_of(m.length, m.digits), false);
    // The last digit one place further on.
    std::vector<int> moved = m.digits;
    ++moved.back();
    check(call_of(m.length, moved), true);
  }
}


// A log that cannot be written keeps every verdict and is tried once per
// request: once both opens failed, the request's later records are
// dropped without another attempt, and the next request tries again.
TEST_F(CallLookup, UnwritableLogIsTriedOncePerRequest) {
  const auto missing = dir_ / "missing";
  prog_args.data_dir = missing.string();
  auto reject = [](const char* call) {
    fstr<12> call_b = call;
    bool falsedec = false;
    chkflscall("CQ", call_b, falsedec);
    EXPECT_TRUE(falsedec) << call;
  };
  reject("K1ABD");
  std::filesystem::create_directories(missing);
  reject("K1ABE");  // same request: not tried again, so not written
  EXPECT_FALSE(std::filesystem::exists(missing / "false.txt"));
  false_log_new_request();
  reject("K1ABF");
  std::ifstream in(missing / "false.txt");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, std::string(kStamp) + " call is not found: K1ABF       ");
}

// Received text is data: format directives in a call reach the log as they stand.
TEST_F(CallLookup, RecordTextIsWrittenVerbatim) {
  fstr<12> call_b = "%s%n%d";
  bool falsedec = false;
  chkflscall("CQ", call_b, falsedec);
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::string(kStamp) + " call is not found: %s%n%d      ");
}

// Several threads log at once, through every kind of record: each line of
// the file must be one whole record, and none may be lost.
TEST_F(CallLookup, ConcurrentWritersNeverInterleave) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  std::set<std::string> expected;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    const std::string a = "A" + std::to_string(t) + "AAA";
    const std::string b = "B" + std::to_string(t) + "BBB";
    const std::string longcall = "AB1C2DEFG" + std::to_string(t);
    expected.insert(std::string(kStamp) + " call is not found: " + fstr<12>(a).str());
    expected.insert(std::string(kStamp) + " both calls are not found: " + fstr<12>(a).str() + fstr<12>(b).str());
    expected.insert(std::string(kStamp) + " chklong8 there is no mask for this long call: " +
                    fstr<12>(longcall).str());
    expected.insert(std::string(kStamp) + " chkgrid " + fstr<12>(a).str() + "JO22  lgvalid F lchkcall F lwrongcall F");
    threads.emplace_back([ca = fstr<12>(a), cb0 = fstr<12>(b), cl = fstr<12>(longcall)] {
      for (int i = 0; i < kPerThread; ++i) {
        fstr<12> cb = ca;
        bool f = false;
        chkflscall("CQ", cb, f);
        cb = cb0;
        chkflscall(ca, cb, f);
        chklong8(cl, f);
        bool x, y, z;
        chkgrid(ca, "JO22", x, y, z, 1);
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto lines = log_lines();
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kPerThread * 4));
  int bad = 0;
  for (const std::string& l : lines)
    if (expected.count(l) == 0 && bad++ < 3) ADD_FAILURE() << "not a whole record: '" << l << "'";
  EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace zv
