// The front-end stand-in keeps the engine's FFT wisdom between runs in the
// user's cache directory.  Every test points XDG_CACHE_HOME (or HOME) at a
// folder of its own, so the real cache is never read or written here.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"
#include "state/prog_args.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSeed = 2812;
constexpr const char* kMessage = "CQ K1ABC FN42";

std::string read_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

// The decoded lines, the "<DecodeFinished>" line without its timing
// fields: what an operator would compare between two runs.
std::vector<std::string> decode_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '<') lines.push_back(l);
  return lines;
}

// Wisdom entries come out in hash-table order: compare them as a set.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  return lines;
}

int count_lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The engine's wisdom names the library's threaded solvers, which it knows
// only when its thread support was set up before anything else was planned.
void set_up_fft_threads() {
  static const bool threads_ready = fftwf_init_threads() != 0;
  ASSERT_TRUE(threads_ready);
}

// As the stand-in checks it.
bool usable_wisdom(const std::string& text) {
  const bool ok = !text.empty() && fftwf_import_wisdom_from_string(text.c_str()) != 0;
  fftwf_forget_wisdom();
  return ok;
}

// The wisdom text with one more transform in it, of a length no decoder
// uses.  Only an engine that loaded this text can write that entry back.
// An empty text gives wisdom of that transform alone.
std::string with_marker_transform(const std::string& wisdom) {
  if (!wisdom.empty()) {
    EXPECT_TRUE(usable_wisdom(wisdom));
    EXPECT_NE(fftwf_import_wisdom_from_string(wisdom.c_str()), 0);
  }
  constexpr int kOddLength = 1001;
  fftwf_complex* buf = fftwf_alloc_complex(kOddLength);
  fftwf_plan p = fftwf_plan_dft_1d(kOddLength, buf, buf, FFTW_FORWARD, FFTW_MEASURE);
  fftwf_destroy_plan(p);
  fftwf_free(buf);
  char* text = fftwf_export_wisdom_to_string();
  std::string out(text);
  fftwf_free(text);
  fftwf_forget_wisdom();
  return out;
}

class WisdomCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a '/': one folder level, not two,
    // so that TearDown removes all it made.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir_ = fs::temp_directory_path() / ("zv-wisdom-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    set_up_fft_threads();
    ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    std::printf("seed %u\n", kSeed);
    period_ = dir_ / "period.wav";
    const auto r = testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--seed",
                                         std::to_string(kSeed), "-o", period_.string(),
                                         std::string("1200 0.5 -12 ") + kMessage},
                                        60);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path cached() const { return dir_ / "cache" / "zelvodec" / kWisdomFileName; }

  testing::process_result decode(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(period_.string());
    auto r = testing::run_process(args, 240);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  static void expect_decoded(const testing::process_result& r) {
    const auto lines = decode_lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_NE(lines[0].find(kMessage), std::string::npos) << lines[0];
  }

  fs::path dir_;
  fs::path period_;
};

TEST_F(WisdomCache, SecondRunPlansNothingAndPrintsTheSameLines) {
  const auto first = decode();
  EXPECT_EQ(first.err, "");
  expect_decoded(first);
  ASSERT_TRUE(fs::exists(cached()));
  const std::string planned = read_text(cached());
  ASSERT_TRUE(usable_wisdom(planned));
  // The cache is replaced by a rename: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(cached().parent_path()), fs::directory_iterator()),
            1);

  // An engine that loads the cache writes back every entry in it, the
  // marker too; one that planned anything the cache lacked adds entries.
  // So the same entries afterwards mean the cache was loaded and nothing
  // was planned beyond it.
  const std::string marked = with_marker_transform(planned);
  ASSERT_NE(marked, planned);
  write_text(cached(), marked);
  const auto second = decode();
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(decode_lines(second.out), decode_lines(first.out));
  EXPECT_EQ(sorted_lines(read_text(cached())), sorted_lines(marked));
}

TEST_F(WisdomCache, OwnDataDirectoryKeepsItsWisdomAndLeavesTheCacheAlone) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  expect_decoded(decode({"--data", data.string()}));
  EXPECT_TRUE(usable_wisdom(read_text(data / kWisdomFileName)));
  EXPECT_FALSE(fs::exists(dir_ / "cache"));
}

// Where the cache lives when XDG_CACHE_HOME names no folder: a relative
// value counts as none, and HOME's .cache is used.
class CacheHome : public WisdomCache, public ::testing::WithParamInterface<const char*> {};

TEST_P(CacheHome, FallsBackToHomeCache) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  const std::string xdg = GetParam();
  if (xdg == "unset")
    ::unsetenv("XDG_CACHE_HOME");
  else
    ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1);
  const auto r = decode();
  expect_decoded(r);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(usable_wisdom(read_text(home / ".cache" / "zelvodec" / kWisdomFileName)));
}

INSTANTIATE_TEST_SUITE_P(Cases, CacheHome, ::testing::Values("unset", "", "relative/cache"),
                         [](const auto& info) {
                           const std::string v = info.param;
                           return v == "unset" ? std::string("Unset")
                                  : v.empty()  ? std::string("Empty")
                                               : std::string("Relative");
                         });

// A cache that cannot be used costs one line on standard error; the
// period decodes as without a cache.
struct broken_cache {
  const char* name;
  const char* says;                          // part of the one line
  void (*make)(const fs::path& cache_home);  // spoils the cache
  bool replaced;                             // usable wisdom there afterwards
  friend void PrintTo(const broken_cache& c, std::ostream* os) { *os << c.name; }
};

class BrokenWisdomCache : public WisdomCache, public ::testing::WithParamInterface<broken_cache> {};

TEST_P(BrokenWisdomCache, CostsOneLineAndDecodes) {
  const broken_cache& c = GetParam();
  c.make(dir_ / "cache");
  const auto r = decode();
  expect_decoded(r);
  EXPECT_EQ(count_lines(r.err), 1) << r.err;
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  if (c.replaced) {
    EXPECT_TRUE(usable_wisdom(read_text(cached())));
  }
}

void make_dir(const fs::path& p) { fs::create_directories(p); }

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenWisdomCache,
    ::testing::Values(
        broken_cache{"Corrupt", "not usable wisdom",
                     [](const fs::path& home) {
                       make_dir(home / "zelvodec");
                       write_text(home / "zelvodec" / kWisdomFileName, "(not wisdom at all\n");
                     },
                     true},
        // Cut short, as by a full disk in the middle of a write.
        broken_cache{"Truncated", "not usable wisdom",
                     [](const fs::path& home) {
                       make_dir(home / "zelvodec");
                       const std::string whole = with_marker_transform("");
                       write_text(home / "zelvodec" / kWisdomFileName,
                                  whole.substr(0, whole.size() / 2));
                     },
                     true},
        broken_cache{"Empty", "not usable wisdom",
                     [](const fs::path& home) {
                       make_dir(home / "zelvodec");
                       write_text(home / "zelvodec" / kWisdomFileName, "");
                     },
                     true},
        // A folder where the file should be can be neither read nor replaced.
        broken_cache{"Unreadable", "cannot read",
                     [](const fs::path& home) {
                       make_dir(home / "zelvodec" / kWisdomFileName);
                     },
                     false},
        // The cache home is a plain file: nothing can be made under it.
        broken_cache{"Unwritable", "cannot save",
                     [](const fs::path& home) { write_text(home, "a file, not a folder\n"); },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv
