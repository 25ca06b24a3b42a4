// Reading CALL3.TXT: the line rules, the limits, missing, unwritable and
// odd files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "call3_test_dir.h"
#include "jt65/call3_file.h"

namespace zv {
namespace {

const char* const kNotice = " copy CALL3.TXT file to log directory\n";

TEST(Call3File, LineRules) {
  const std::string col80 = "W9XYZ,EN37" + std::string(69, ' ') + ",";     // second comma in column 80
  const std::string col81 = "W9XYZ,EN37" + std::string(70, ' ') + ",";     // ... in column 81
  struct {
    std::string line;
    call3_line_kind kind;
    const char* call;
    const char* grid;
  } cases[] = {
      {"W9XYZ,EN37,any text", call3_line_kind::entry, "W9XYZ", "EN37"},
      {"ZZZZ,EN37,end marker with commas", call3_line_kind::end_marker, "", ""},
      {"//W9XYZ,EN37,", call3_line_kind::skipped, "", ""},
      {"ABC,EN37,", call3_line_kind::entry, "ABC", "EN37"},   // first comma in column 4
      {"AB,EN37,", call3_line_kind::skipped, "", ""},          // ... in column 3
      {"W9XYZ,EN37", call3_line_kind::skipped, "", ""},        // no second comma
      {"W9XYZ,EN3,", call3_line_kind::skipped, "", ""},        // grid of three
      {"W9XYZ,EN37LK,", call3_line_kind::entry, "W9XYZ", "EN37"},
      {"K1/W9XYZ,FN42,", call3_line_kind::entry, "K1/W9X", "FN42"},
      {"DL1ABC/P,JO62,", call3_line_kind::entry, "DL1ABC", "JO62"},
      {"w9xyz,en37,", call3_line_kind::entry, "w9xyz", "en37"},  // case is kept here
      {"", call3_line_kind::skipped, "", ""},
      {"   ", call3_line_kind::skipped, "", ""},
      {col80, call3_line_kind::entry, "W9XYZ", "EN37"},
      {col81, call3_line_kind::skipped, "", ""},
      {std::string("W9\x01\x7fZ,E\tN3,"), call3_line_kind::entry, "W9\x01\x7fZ", "E\tN3"},
  };
  for (const auto& t : cases) {
    call3_entry e{"-", "-"};
    EXPECT_EQ(parse_call3_line(t.line, e), t.kind) << "'" << t.line << "'";
    if (t.kind == call3_line_kind::entry) {
      EXPECT_EQ(e.call, t.call) << t.line;
      EXPECT_EQ(e.grid, t.grid) << t.line;
    }
  }
}

TEST(Call3File, MissingFileIsCreatedEmptyWithTheNotice) {
  test::call3_dir dir;
  ::testing::internal::CaptureStdout();
  const auto entries = read_call3();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kNotice);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(std::filesystem::exists(dir.file()));
  EXPECT_EQ(std::filesystem::file_size(dir.file()), 0u);
}

TEST(Call3File, EmptyListsGiveTheNotice) {
  test::call3_dir dir;
  for (const char* content : {"", "// only a comment\n\n", "ZZZZ\nW9XYZ,EN37,\n", "W9,EN37,\nK1ABC,FN4,\n"}) {
    dir.write(content);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(read_call3().empty()) << content;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), kNotice) << content;
  }
}

TEST(Call3File, UnreadableOrUncreatableListSaysSoOnceAndReadsAsEmpty) {
  test::call3_dir dir;
  const std::string saved = prog_args.data_dir;
  // A data directory that does not exist, a read-only one (meaningless
  // for a privileged user, who may write anyway), and a list that is a
  // directory: each reads as empty; one line on standard error names the
  // first failure.
  std::filesystem::create_directories(dir.path() / "ro");
  ::chmod((dir.path() / "ro").c_str(), 0555);
  std::filesystem::create_directories(dir.path() / "isdir" / "CALL3.TXT");
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  for (const char* sub : {"missing", "ro", "isdir"}) {
    prog_args.data_dir = (dir.path() / sub).string();
    EXPECT_TRUE(read_call3().empty()) << sub;
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  prog_args.data_dir = saved;
  ::chmod((dir.path() / "ro").c_str(), 0755);
  EXPECT_EQ(out, std::string(kNotice) + kNotice + kNotice);
  EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
  if (!err.empty()) {
    EXPECT_NE(err.find("CALL3.TXT"), std::string::npos) << err;
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST(Call3File, AtMost35000LinesAreRead) {
  test::call3_dir dir;
  const auto entry_lines = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "K" + std::to_string(i % 10) + "ABC,FN42,\n";
    return s;
  };
  dir.write(entry_lines(40000));
  EXPECT_EQ(read_call3().size(), 35000u);
  std::string comments;
  for (int i = 0; i < 1000; ++i) comments += "// comment\n";
  dir.write(comments + entry_lines(35000));
  EXPECT_EQ(read_call3().size(), 34000u);
}

TEST(Call3File, OddContentIsReadSafely) {
  test::call3_dir dir;
  std::string content = "W9XYZ,EN37,\r\n";
  content += std::string(3'000'000, 'x') + ",EN37,\n";  // an overlong line: its first 80 columns
  static const char with_nul[] = "K1\0AB,FN42,\x01\x02\x1b";
  content += std::string(with_nul, sizeof with_nul - 1) + "\n";
  content += std::string(100, ',') + "\n";
  content += "G4XRT,IO91,no final newline";
  dir.write(content);
  const auto entries = read_call3();
  // The overlong line has no comma in its first 80 columns, the commas
  // line no call; the last line counts without its newline.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].call, "W9XYZ");
  EXPECT_EQ(entries[1].call.view(), std::string_view("K1\0AB ", 6));
  EXPECT_EQ(entries[2].call, "G4XRT");
}

TEST(Call3File, TwoSectionsReadAtOnce) {
  // The JT65 and JT9 sections may read the list at the same time; each
  // reading has its own handle and gets the whole list.
  test::call3_dir dir;
  std::string content;
  for (int i = 0; i < 3000; ++i) content += "K" + std::to_string(i % 10) + "ABC,FN42,\n";
  dir.write(content);
  std::size_t counts[2][20] = {};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t)
    readers.emplace_back([&counts, t] {
      for (int k = 0; k < 20; ++k) counts[t][k] = read_call3().size();
    });
  for (auto& r : readers) r.join();
  for (const auto& per_thread : counts)
    for (std::size_t n : per_thread) EXPECT_EQ(n, 3000u);
}

}  // namespace
}  // namespace zv
