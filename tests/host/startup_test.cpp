// Command line: the option scanner word by word, and the engine's
// behaviour and exit status for whole command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/options.h"
#include "host/startup.h"
#include "run_process.h"

namespace zv {
namespace {

// One row of the word table. The letter and argument are compared only when status is 0, so the
// optchar of the other rows is not checked.
struct scan_case {
  std::vector<std::string> words;  // after the program name
  int status;                      // of the first call
  char optchar;
  std::string optarg;              // trimmed
  // Words left unread after the call: for -h -s K only -h is taken, which leaves 2.
  int remaining;
  std::string err;                 // message on the error stream
};

// A word that begins with a dash is not taken as an argument. With -s -w 2 the call fails with -2
// and leaves 2 words, and -w -5 leaves 1, so a negative number cannot be passed this way. Letters
// cannot be bundled (-hs), nor can an argument be joined to its option (-sKEY, --shmem=KEY). An
// option without an argument gives back its own word, as -4 does. A plain word ends the scan with
// status 1 and stays counted in remaining, while -- is used up.
TEST(Getopt, FirstCallOnWordTable) {
  const std::vector<scan_case> cases = {
      {{"-s", "KEY"}, 0, 's', "KEY", 0, ""},
      {{"--shmem", "KEY"}, 0, 's', "KEY", 0, ""},
      {{"--shmem=KEY"}, -1, ' ', "", 0, " error: unrecognised option: --shmem=KEY\n"},
      {{"--shm", "KEY"}, -1, ' ', "", 1, " error: unrecognised option: --shm\n"},
      {{"-s"}, -2, 's', "", 0, " error: option -s requires an argument\n"},
      {{"-s", "-w", "2"}, -2, 's', "", 2, " error: option -s requires an argument\n"},
      {{"--shmem"}, -2, 's', "", 0, " error: option --shmem requires an argument\n"},
      {{"-hs"}, -1, ' ', "", 0, " error: unrecognised option: -hs\n"},
      {{"-sKEY"}, -1, ' ', "", 0, " error: unrecognised option: -sKEY\n"},
      {{"-w", "-5"}, -2, 'w', "", 1, " error: option -w requires an argument\n"},
      {{"-w", "9"}, 0, 'w', "9", 0, ""},
      {{"-:"}, 0, ':', "-:", 0, ""},
      {{"-4"}, 0, '4', "-4", 0, ""},
      {{"-z"}, -1, ' ', "", 0, " error: unrecognised option: -z\n"},
      {{"--"}, 1, ' ', "", 0, ""},
      {{"file.wav"}, 1, ' ', "", 1, ""},
      {{}, 1, ' ', "", 0, ""},
      {{"-h", "-s", "K"}, 0, 'h', "-h", 2, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"zelvodec"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    // A new scanner for each row, because the scan position is kept between calls.
    getopt_state g(words);
    std::ostringstream err;
    const auto r = g.getopt(kShortOptions, long_options, kNlongOptions, true, err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.remaining, c.remaining);
    EXPECT_EQ(err.str(), c.err);
    if (c.status == 0) {
      EXPECT_EQ(r.optchar, c.optchar);
      EXPECT_EQ(r.optarg.trimmed(), c.optarg);
    }
  }
}

// Two calls on one scanner: the first takes -s KEY, the second meets -- and ends the scan. The
// final offset of 3 matches the three words after the program name.
TEST(Getopt, DoubleDashIsConsumedAndLeavesNothing) {
  getopt_state g({"zelvodec", "-s", "KEY", "--"});
  std::ostringstream err;
  auto r = g.getopt(kShortOptions, long_options, kNlongOptions, true, err);
  EXPECT_EQ(r.status, 0);
  r = g.getopt(kShortOptions, long_options, kNlongOptions, true, err);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.remaining, 0);
  EXPECT_EQ(r.offset, 3);
}

// The stored text is cut to 500 characters while arglen still says 600, so a caller can tell that
// something was lost.
TEST(Getopt, LongArgumentKeepsItsTrueLength) {
  const std::string longword(600, 'x');
  getopt_state g({"zelvodec", "-a", longword});
  std::ostringstream err;
  const auto r = g.getopt(kShortOptions, long_options, kNlongOptions, true, err);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.arglen, 600);
  EXPECT_EQ(r.optarg.view(), longword.substr(0, 500));
}

TEST(Options, TableMatchesShortOptionString) {
  // Every long option's letter is in the short string, with ":" exactly
  // when it takes an argument; "4" is the one letter without a long form.
  const std::string shorts = kShortOptions;
  // The loop below starts from the long options and would miss a letter added to the short string
  // alone; the fixed length catches that.
  EXPECT_EQ(shorts.size(), 41u);
  for (const auto& o : long_options) {
    const auto at = shorts.find(o.letter);
    ASSERT_NE(at, std::string::npos) << o.letter;
    // The bounds test comes first because the last letter of the string has nothing after it.
    EXPECT_EQ(at + 1 < shorts.size() && shorts[at + 1] == ':', o.has_arg) << o.letter;
  }
}

// The text is 91 characters long. It breaks at its one blank, which is dropped, and each piece is
// indented by four spaces.
TEST(Options, PrintOptBreaksDescriptionAtBlanks) {
  const std::string text = std::string(70, 'a') + " " + std::string(20, 'b');
  option o{"data-path", true, 'a', fstr<500>(text), "PATH"};
  std::ostringstream out;
  o.print_opt(out);
  EXPECT_EQ(out.str(), " -a PATH\n --data-path PATH\n    " + std::string(70, 'a') + "\n    " +
                           std::string(20, 'b') + "\n");
}

// Trailing blanks are cut before the file name is joined on: 303 characters go in, and 300 of them
// plus the 15 of /jt9_wisdom.dat come out.
TEST(Startup, WisdomPathHasNoLengthLimit) {
  const std::string dir(300, 'd');
  EXPECT_EQ(wisdom_path(dir + "   "), dir + "/jt9_wisdom.dat");
}

// Whole command lines through the engine.
class EngineCommandLine : public ::testing::Test {
 protected:
  // The process id and test name keep the wisdom files of tests running side by side apart.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zv-startup-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The words reach the engine without a shell, so empty and all-blank arguments arrive as they
  // are. A run killed after 60 seconds gives status -1, which no row expects.
  testing::process_result run(std::vector<std::string> words) {
    words.insert(words.begin(), ZV_TEST_BINARY_DIR "/bin/zelvodec");
    return testing::run_process(words, 60);
  }
  bool wisdom_written() const { return std::filesystem::exists(dir_ / "jt9_wisdom.dat"); }
  std::filesystem::path dir_;
};

TEST_F(EngineCommandLine, OutcomesAndExitStatus) {
  struct line_case {
    std::vector<std::string> words;
    int status;
    std::string err_has;  // "" = nothing on standard error
    bool wisdom;          // the wisdom file is written back
  };
  const std::string a = dir_.string();
  // Option errors end with status 1 and leave no wisdom file. The two 501-character rows show that
  // the length limit depends on the option: -e is refused one character past 500, while -b is let
  // through and the run completes.
  const std::vector<line_case> cases = {
      {{}, 0, "", false},
      {{"-h", "-s", "KEY", "-a", a}, 0, "", false},
      {{"-a", a, "file.wav"}, 0, "", true},
      {{"-a", a, "-s", "KEY", "file.wav"}, 0, "", false},
      {{"-a", a, "-s"}, 1, "option -s requires an argument", false},
      {{"-a", a, "-q"}, 1, "unrecognised option: -q", false},
      {{"-a", a, "-w", "many", "x"}, 1, "-w", false},
      {{"-a", a, "-c", "   ", "x"}, 1, "-c", false},
      {{"-a", a, "-t", "", "x"}, 1, "-t needs a non-empty argument", false},
      {{"-a", a, "-e", std::string(501, 'e'), "x"}, 1, "longer than 500", false},
      {{"-a", a, "-b", std::string(501, 'b'), "x"}, 0, "", true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& w : c.words) line += w.substr(0, 20) + " ";
    SCOPED_TRACE(line);
    // The rows share one directory, so the file written by the third row would otherwise make the
    // fourth, which expects none, fail.
    std::filesystem::remove(dir_ / "jt9_wisdom.dat");
    const auto r = run(c.words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    // Searching for an empty string succeeds in any text, so silence needs an exact comparison.
    if (c.err_has.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    EXPECT_EQ(wisdom_written(), c.wisdom);
  }
}

// Unlike an option error, a missing block is reported on standard output, and the wisdom file is
// still written although the status is 1. The process id in the key makes it unlikely that such a
// block exists.
TEST_F(EngineCommandLine, MissingBlockIsReportedAndFails) {
  const std::string key = "zv-no-such-block-" + std::to_string(::getpid());
  // The long form ends in -- to show that the closing dashes do not change the outcome.
  for (const auto& form : {std::vector<std::string>{"-s", key}, {"--shmem", key, "--"}}) {
    std::vector<std::string> words = {"-t", dir_.string(), "-a", dir_.string()};
    words.insert(words.end(), form.begin(), form.end());
    const auto r = run(words);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              " jt9a: Shared memory mem_zelvodec does not exist.\n"
              " Must start 'zelvodec -s <thekey>' from within Pelmix.\n");
    EXPECT_TRUE(wisdom_written());
  }
}

}  // namespace
}  // namespace zv
