// The call-sign list loader and its prefix index: file format rules,
// group boundaries, the line limit, and a list that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ft8/callist.h"
#include "state/ft8_mod1.h"
#include "state/prog_args.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class CallList : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zv_callist_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    path_ = (dir_ / "ALLCALL7.TXT").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void load(const std::string& content) {
    std::ofstream(path_, std::ios::binary) << content;
    ASSERT_TRUE(ft8::load_allcall7(path_));
  }

  // The place of `call` found through the index, as the look-up does it
  // (0 when not found).
  static int find(const std::string& call) {
    const auto& m = ft8_mod1;
    const int k1 = ft8::allcall_code(call[0]), k2 = ft8::allcall_code(call[1]),
              k3 = ft8::allcall_code(call[2]);
    if (k1 == 0 || k2 == 0 || k3 == 0) return 0;
    const int k = m.pfxidx(k1, k2, k3), n = m.pfxlen(k1, k2, k3);
    for (int j = k; k > 0 && j <= k + n - 1; ++j)
      if (m.acall(j) == call) return j;
    return 0;
  }

  static std::vector<std::string> calls() {
    std::vector<std::string> v;
    for (int j = 1; j <= ft8_mod1.ncalls; ++j) v.push_back(ft8_mod1.acall(j).str());
    return v;
  }

  static bool index_empty() {
    const auto& m = ft8_mod1;
    for (long i = 0; i < m.pfxidx.size(); ++i)
      if (m.pfxidx.data()[i] != 0 || m.pfxlen.data()[i] != 0) return false;
    return true;
  }

  // The list's warning is given once per process, so a test that expects
  // it must not depend on what the tests before it did: it looks at the
  // standard error of a process of its own (the test binary started again
  // for this test alone), which runs `prepare` and then index_allcall7
  // `times` times with the share folder `share`.  The regex must match
  // that process's whole standard error.
  void expect_warning_of_a_fresh_process(const std::string& share, int times,
                                         const std::string& regex,
                                         const std::function<void()>& prepare = [] {}) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
          prepare();
          prog_args.share_dir = share;
          for (int i = 0; i < times; ++i) index_allcall7();
          fs::remove_all(dir_);  // that process ends here, without TearDown
          std::exit(0);
        },
        testing::ExitedWithCode(0), regex);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(CallList, ListsWithoutCallsAreEmpty) {
  const char* const contents[] = {"", "// a comment\n// another\n", "ZZZZ\nK1ABC,\n",
                                  "no comma here\n,K1A\n"};
  for (const char* c : contents) {
    SCOPED_TRACE(c);
    load(c);
    EXPECT_EQ(ft8_mod1.ncalls, 0);
    ASSERT_EQ(ft8_mod1.acall.size(), 1);
    EXPECT_TRUE(ft8_mod1.acall(1).is_blank());
    EXPECT_TRUE(index_empty());
    EXPECT_EQ(find("K1ABC"), 0);
  }
}

TEST_F(CallList, MissingFileIsCreatedEmpty) {
  ASSERT_FALSE(fs::exists(path_));
  ASSERT_TRUE(ft8::load_allcall7(path_));
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_EQ(ft8_mod1.ncalls, 0);
}

TEST_F(CallList, LineRulesAndOrder) {
  load("// header\n"
       "K1A,x\n"                // 3 characters: accepted
       "ABCDEFGH,x\n"           // 8 characters: skipped
       "W9XYZ\n"                // no comma: skipped
       " W9XYZ,x\n"             // leading blank kept
       "K1ABC,comment, more\r\n"
       "K1ABC,twice\n"
       "K1ABD,x\n"
       "// between\n"
       "VE3KQ,\n");
  EXPECT_EQ(calls(), (std::vector<std::string>{"K1A    ", " W9XYZ ", "K1ABC  ", "K1ABC  ",
                                               "K1ABD  ", "VE3KQ  "}));
  EXPECT_TRUE(ft8_mod1.acall(7).is_blank());
  EXPECT_EQ(find("K1A"), 1);
  EXPECT_EQ(find("K1ABC"), 3);  // the first of two equal calls
  EXPECT_EQ(find("K1ABD"), 5);
  EXPECT_EQ(find("VE3KQ"), 6);  // the last group gets its length at the end
  EXPECT_EQ(find("W9XYZ"), 0);
  // " W9" opens no group, so its entry counts into the group before it.
  const auto& m = ft8_mod1;
  const int a = ft8::allcall_code('K'), b = ft8::allcall_code('1'), c = ft8::allcall_code('A');
  EXPECT_EQ(m.pfxidx(a, b, c), 1);
  EXPECT_EQ(m.pfxlen(a, b, c), 5);
}

TEST_F(CallList, SingleCallAndUnsortedRuns) {
  load("G4ABC,\n");
  EXPECT_EQ(find("G4ABC"), 1);
  const int g = ft8::allcall_code('G'), four = ft8::allcall_code('4'), a = ft8::allcall_code('A');
  EXPECT_EQ(ft8_mod1.pfxidx(g, four, a), 1);
  EXPECT_EQ(ft8_mod1.pfxlen(g, four, a), 1);

  // A prefix in two separate runs: the second run replaces the first.
  load("DL1AA,\nDL1AB,\nF5XYZ,\nDL1ZZ,\n");
  EXPECT_EQ(find("DL1AA"), 0);
  EXPECT_EQ(find("DL1ZZ"), 4);
  EXPECT_EQ(find("F5XYZ"), 3);

  // Calls at the head that start with QQQ continue the initial prefix.
  load("QQQ1,\nQQQ2,\nK1ABC,\n");
  EXPECT_EQ(find("QQQ1"), 0);
  EXPECT_EQ(find("K1ABC"), 3);
}

TEST_F(CallList, LinesBeyondTheLimitAreNotRead) {
  std::string text;
  text.reserve(200000 * 3 + 20);
  for (int i = 0; i < 200000; ++i) text += "//\n";
  text += "K1ABC,\n";
  load(text);
  EXPECT_EQ(ft8_mod1.ncalls, 0);

  // A long line counts once and only its first 80 characters are read.
  load(std::string(100, 'x') + ",\nK1ABC,\n");
  EXPECT_EQ(calls(), std::vector<std::string>{"K1ABC  "});
}

TEST_F(CallList, UnopenableListLeavesItEmptyAndDecodingGoesOn) {
  const std::string share = (dir_ / "no" / "such" / "dir").string();
  // Said once only, though asked twice.
  expect_warning_of_a_fresh_process(share + "   ", 2,
                                    "^zelvodec: cannot open or create the call-sign list [^\n]*"
                                    "ALLCALL7\\.TXT; decoding goes on without it\n$");
  load("K1ABC,\n");
  ASSERT_EQ(ft8_mod1.ncalls, 1);
  const std::string saved = prog_args.share_dir;
  prog_args.share_dir = share + "   ";
  testing::internal::CaptureStderr();
  index_allcall7();
  testing::internal::GetCapturedStderr();
  prog_args.share_dir = saved;
  EXPECT_EQ(ft8_mod1.ncalls, 0);
  EXPECT_TRUE(index_empty());
}

// A directory in the list's place is as unreadable as a missing folder.
TEST_F(CallList, ListThatIsADirectoryIsNamedOnStandardError) {
  const auto share = dir_ / "share-with-folder";
  const std::string path = (share / "ALLCALL7.TXT").string();
  expect_warning_of_a_fresh_process(share.string(), 1,
                                    "^zelvodec: cannot open or create the call-sign list /[^\n]*"
                                    "/share-with-folder/ALLCALL7\\.TXT; decoding goes on without it\n$",
                                    [&] { fs::create_directories(share / "ALLCALL7.TXT"); });
  load("K1ABC,\n");
  ASSERT_EQ(ft8_mod1.ncalls, 1);
  fs::create_directories(share / "ALLCALL7.TXT");
  const std::string saved = prog_args.share_dir;
  prog_args.share_dir = share.string();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ft8::load_allcall7(path));
  index_allcall7();
  testing::internal::GetCapturedStderr();
  prog_args.share_dir = saved;
  EXPECT_EQ(ft8_mod1.ncalls, 0);
  EXPECT_TRUE(index_empty());
}

TEST_F(CallList, ShareDirectoryWithTrailingBlanks) {
  std::ofstream(path_) << "K1ABC,\n";
  const std::string saved = prog_args.share_dir;
  prog_args.share_dir = dir_.string() + "    ";
  index_allcall7();
  prog_args.share_dir = saved;
  EXPECT_EQ(find("K1ABC"), 1);
}

}  // namespace
}  // namespace zv
