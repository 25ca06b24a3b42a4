// End to end: the real engine behind the front-end stand-in, on silent
// periods made here.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"
#include "float_wav.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV file of `seconds` of silence.  With `held` below
// `seconds` the file is cut after `held` seconds of samples, its header
// still announcing all of them.
void write_wav(const fs::path& path, double seconds, int rate = 12000, int channels = 1,
               double held = -1.0) {
  const std::uint32_t frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t data = frames * 2u * static_cast<std::uint32_t>(channels);
  const std::uint32_t written =
      held < 0.0 ? data : static_cast<std::uint32_t>(held * rate) * 2u * static_cast<std::uint32_t>(channels);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + data);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * channels * 2));
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  f.write("data", 4);
  u32(data);
  const std::vector<char> zeros(written, 0);
  f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// The 16-bit samples of a PCM WAV file such as zelvo-synth writes.
std::vector<std::int16_t> read_pcm16(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  char head[12];
  f.read(head, 12);
  for (;;) {
    char id[4];
    std::uint32_t size = 0;
    if (!f.read(id, 4) || !f.read(reinterpret_cast<char*>(&size), 4)) return {};
    if (std::string(id, 4) == "data") {
      std::vector<std::int16_t> s(size / 2);
      f.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
      return s;
    }
    f.seekg(size + (size & 1), std::ios::cur);
  }
}

using test::write_float_wav;

// A mono 12000-Hz WAV file of 24-bit PCM samples.
void write_pcm24_wav(const fs::path& path, const std::vector<std::int32_t>& x) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto data = static_cast<std::uint32_t>(3 * x.size());
  f.write("RIFF", 4);
  u32(36 + data + (data & 1));
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(12000);
  u32(36000);
  u16(3);
  u16(24);
  f.write("data", 4);
  u32(data);
  for (std::int32_t v : x) {
    const auto u = static_cast<std::uint32_t>(v);
    const char b[3] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                       static_cast<char>((u >> 16) & 0xff)};
    f.write(b, 3);
  }
  if (data & 1) f.put(0);
}

std::vector<std::string> lines_starting(const std::string& text, const std::string& head) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

class ZelvoDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv-e2e-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  testing::process_result decode(std::vector<std::string> args) {
    args.insert(args.begin(), ZV_TEST_BINARY_DIR "/bin/zelvo-decode");
    args.insert(args.end() - static_cast<long>(nfiles_), {"--data", dir_.string()});
    return testing::run_process(args, 240);
  }
  fs::path wav(const std::string& name, double seconds, int rate = 12000, int channels = 1) {
    const fs::path p = dir_ / name;
    write_wav(p, seconds, rate, channels);
    return p;
  }
  fs::path dir_;
  std::size_t nfiles_ = 1;  // trailing file arguments of the next decode()
};

TEST_F(ZelvoDecode, SilentPeriodInEachModeStartsAndFinishes) {
  struct c {
    const char* mode;
    double seconds;
  };
  for (const auto& k : std::vector<c>{{"ft8", 15.0}, {"ft4", 7.5}, {"jt65", 60.0}}) {
    SCOPED_TRACE(k.mode);
    const auto file = wav(std::string(k.mode) + ".wav", k.seconds);
    const auto r = decode({"--mode", k.mode, "--utc", "120000", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto start = lines_starting(r.out, "<StartingDecoder><snoise>");
    const auto done = lines_starting(r.out, "<DecodeFinished><avexdt>");
    ASSERT_EQ(start.size(), 1u) << r.out;
    ASSERT_EQ(done.size(), 1u) << r.out;
    EXPECT_EQ(start[0].size(), 41u);
    EXPECT_EQ(done[0].size(), 42u);
    // Silence decodes to nothing: only status lines (and JT's low-level note).
    for (const auto& l : lines_starting(r.out, "12"))
      EXPECT_NE(l.find("input signal low rms"), std::string::npos) << l;
  }
}

TEST_F(ZelvoDecode, ConsecutivePeriodsAndAQuitWithStatusZero) {
  const auto a = wav("a.wav", 15.0), b = wav("b.wav", 15.0), c = wav("c.wav", 15.0);
  nfiles_ = 3;
  const auto r = decode({"--mode", "ft8", "--threads", "2", a.string(), b.string(), c.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_starting(r.out, "<StartingDecoder>").size(), 3u) << r.out;
  EXPECT_EQ(lines_starting(r.out, "<DecodeFinished>").size(), 3u) << r.out;
}

TEST_F(ZelvoDecode, PeriodTimeAdvancesByOnePeriodPerFile) {
  // A QSO frequency outside the filtered band makes the engine print the
  // period time of each request in its out-of-band line.
  struct c {
    const char* mode;
    double seconds;
    std::vector<std::string> times;
  };
  for (const auto& k : std::vector<c>{{"ft8", 15.0, {"235930", "235945", "000000"}},
                                      {"ft4", 7.5, {"235930", "235937", "235945"}}}) {
    SCOPED_TRACE(k.mode);
    const auto a = wav("a.wav", k.seconds);
    nfiles_ = 3;
    const auto r = decode({"--mode", k.mode, "--utc", "235930", "--freq", "100", "--set",
                           "lfilter=1", a.string(), a.string(), a.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> times;
    for (const auto& l : lines_starting(r.out, ""))
      if (l.find("nfqso is out of bandwidth") != std::string::npos) times.push_back(l.substr(0, 6));
    EXPECT_EQ(times, k.times) << r.out;
  }
}

TEST_F(ZelvoDecode, OutOfRangeFieldIsClampedAndUnknownModeDecodesNothing) {
  const auto file = wav("p.wav", 15.0);
  auto r = decode({"--mode", "ft8", "--set", "nfa=-5", "--set", "nqsoprogress=9", file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("request field nfa = -5"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("request field nqsoprogress = 9"), std::string::npos) << r.err;
  EXPECT_EQ(lines_starting(r.out, "<DecodeFinished>").size(), 1u) << r.out;

  // The QSO frequency is not clamped and a band may reach 6000 Hz: a
  // filtered FT4 request 50 Hz above a 5000-Hz band top is out of band.
  const auto ft4 = wav("ft4.wav", 7.5);
  r = decode({"--mode", "ft4", "--utc", "120000", "--freq", "5050", "--set", "nfb=5000", "--set",
              "lfilter=1", ft4.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_starting(r.out, "120000  nfqso is out of bandwidth").size(), 1u) << r.out;
  r = decode({"--mode", "ft8", "--freq", "7000", "--set", "nfb=6000", file.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  // A mode the engine does not know runs through the request like a
  // one-minute mode with nothing to decode: both status lines, no
  // candidates, one line a request on standard error naming the mode, and
  // the next period follows.
  const auto ok1 = wav("ok1.wav", 15.0), ok2 = wav("ok2.wav", 15.0);
  nfiles_ = 3;
  r = decode({"--mode", "ft8", "--set", "nmode=7", ok1.string(), file.string(), ok2.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string named = " request field nmode = 7 is not a mode this engine decodes; nothing is decoded\n";
  EXPECT_EQ(r.err, named + named + named);
  EXPECT_EQ(lines_starting(r.out, "<StartingDecoder>").size(), 3u) << r.out;
  const auto done = lines_starting(r.out, "<DecodeFinished>");
  ASSERT_EQ(done.size(), 3u) << r.out;
  for (const auto& l : done) EXPECT_EQ(l.substr(l.size() - 12), "<ncand>    0") << l;
}

// Memory stays flat whatever the number of files: six ten-minute files
// peak no higher than one (reading all samples up front would hold about
// 170 MB more).  The engine's share of the peak is the same in both runs.
TEST_F(ZelvoDecode, MemoryDoesNotGrowWithTheNumberOfFiles) {
  const auto file = wav("long.wav", 600.0);
  auto peak_kb = [] {
    struct rusage ru{};
    ::getrusage(RUSAGE_CHILDREN, &ru);
    return static_cast<long>(ru.ru_maxrss);
  };
  auto r = decode({"--mode", "jt65", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const long one = peak_kb();
  nfiles_ = 6;
  r = decode({"--mode", "jt65", file.string(), file.string(), file.string(), file.string(),
              file.string(), file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_starting(r.out, "<DecodeFinished>").size(), 6u);
  EXPECT_LT(peak_kb() - one, 30 * 1024) << "peak with one file " << one << " kB";
}

TEST_F(ZelvoDecode, RefusesWhatItCannotHandOver) {
  struct c {
    std::vector<std::string> args;
    std::string err_has;
    std::string err_lacks = "\x01";
  };
  const auto rate = wav("r8000.wav", 1.0, 8000);
  const auto stereo = wav("stereo.wav", 1.0, 12000, 2);
  const auto both = wav("both.wav", 1.0, 8000, 2);
  const auto ok = wav("ok.wav", 1.0);
  const fs::path empty = dir_ / "empty.wav";
  std::ofstream(empty).close();
  // Each message names the fault and its own remedy: a stereo file needs
  // no resampling, and an empty file is no unknown format.
  const std::string mono = "; the engine decodes 12000 Hz mono audio only (";
  const std::vector<c> cases = {
      {{rate.string()}, rate.string() + ": 8000 Hz audio" + mono + "resample it to 12000 Hz first)\n"},
      {{stereo.string()}, stereo.string() + ": 2 channels" + mono + "mix it down to mono first)\n", "resample"},
      {{both.string()},
       both.string() + ": 8000 Hz audio in 2 channels" + mono +
           "resample it to 12000 Hz and mix it down to mono first)\n"},
      {{empty.string()}, empty.string() + ": the file is empty (0 bytes)", "ormat"},
      {{(dir_ / "missing.wav").string()}, "cannot read"},
      {{dir_.string()}, dir_.string() + ": is a directory, not a WAV file"},
      {{"--mode", "psk31", ok.string()}, "unknown mode"},
      {{"--set", "nosuch=1", ok.string()}, "no record field"},
      {{"--set", "nfa=low", ok.string()}, "not an integer"},
      {{"--utc", "250000", ok.string()}, "not a time of day"},
      // The engine looks for SuperFox only at second 0 or 30.
      {{"--mode", "superfox", "--utc", "000015", ok.string()}, "--utc 000015: SuperFox periods start at second 00 or 30"},
      {{"--utc", "120045", "--mode", "superfox", ok.string()}, "--utc 120045: SuperFox"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.err_has);
    const auto r = decode(k.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(k.err_has), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(k.err_lacks), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A file cut short is said to be so and decoded as far as it goes: the
// period is handed over and finishes.
TEST_F(ZelvoDecode, TruncatedFileIsNamedAndDecoded) {
  struct c {
    double announced, held;
    std::string err;
  };
  const std::vector<c> cases = {
      {15.0, 1.0, "truncated: the header announces 180000 samples, the file holds 12000; decoding those"},
      {15.0, 0.0, "truncated: the header announces 180000 samples, the file holds 0; decoding those"},
      {0.0, 0.0, "holds no samples; decoded as a silent period"},
  };
  // One run over every case and a whole file, which says nothing.
  std::vector<std::string> args = {"--mode", "ft8"};
  std::string want;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const fs::path p = dir_ / ("cut" + std::to_string(i) + ".wav");
    write_wav(p, cases[i].announced, 12000, 1, cases[i].held);
    args.push_back(p.string());
    want += "zelvo-decode: " + p.string() + ": " + cases[i].err + "\n";
  }
  args.push_back(wav("whole.wav", 15.0).string());
  nfiles_ = cases.size() + 1;
  const auto r = decode(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, want);
  EXPECT_EQ(lines_starting(r.out, "<DecodeFinished>").size(), nfiles_) << r.out;
}

// Float audio may hold what no sound card gives: a sample that is not a
// finite number, or one far beyond full scale.  Either used to empty the
// period (a NaN turned the engine's probe sum into a NaN, so it decoded
// the integer copy, where +Inf had become 2^31; one sample of 100.0 drowns
// an FT8 period).  Now each is made silent or clipped as a 16-bit
// converter would, one note counts them, and the signal decodes.  Full
// scale itself (float 1.0, the top and bottom codes of a 24-bit file) is
// inside the format's range: it is brought to 16 bits and not reported.
TEST_F(ZelvoDecode, FloatSamplesNotFiniteOrBeyondFullScaleKeepTheSignal) {
  const fs::path pcm = dir_ / "s3.wav";
  std::printf("seed 3\n");
  const auto syn = testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--seed", "3", "-o",
                                         pcm.string(), "1500 0.2 -10 CQ K1ABC FN42"});
  ASSERT_EQ(syn.status, 0) << syn.err;
  std::vector<float> clean;
  for (std::int16_t v : read_pcm16(pcm)) clean.push_back(static_cast<float>(v) / 32768.0f);
  ASSERT_EQ(clean.size(), 180000u);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct bad {
    std::size_t at;  // 0-based sample
    float v;
  };
  struct c {
    std::vector<bad> samples;
    std::string note;    // empty: nothing to say
    bool pcm24 = false;  // a 24-bit file; v = +-1.0 is its top or bottom code
  };
  const std::string nonfinite = " sample(s) not a finite number, made silent";
  const std::string beyond = " sample(s) beyond full scale, clipped";
  const std::vector<c> cases = {
      {{{0, nan}}, "1" + nonfinite},
      {{{90000, nan}}, "1" + nonfinite},
      {{{179999, nan}}, "1" + nonfinite},
      {{{0, inf}}, "1" + nonfinite},
      {{{90000, -inf}}, "1" + nonfinite},
      {{{179999, inf}}, "1" + nonfinite},
      {{{0, 100.0f}}, "1" + beyond},
      {{{90000, 100.0f}}, "1" + beyond},
      {{{179999, -100.0f}}, "1" + beyond},
      // Together, the first in a window of the engine's level probe.
      {{{0, nan}, {50000, inf}, {90000, 100.0f}, {179999, -inf}}, "1" + beyond + "; 3" + nonfinite},
      // At full scale or just inside it: within one step of the 16-bit ends.
      {{{0, 1.0f}, {90000, -1.0f}}, ""},
      {{{179999, 0.99999f}}, ""},
      {{{50000, std::nextafter(1.0f, 2.0f)}, {60000, std::nextafter(-1.0f, -2.0f)}}, "2" + beyond},
      {{{0, 1.0f}, {90000, -1.0f}, {179999, 1.0f}}, "", true},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    std::string trace;
    for (const auto& b : cases[k].samples) trace += std::to_string(b.v) + "@" + std::to_string(b.at) + " ";
    SCOPED_TRACE(trace);
    std::vector<float> x = clean;
    for (const auto& b : cases[k].samples) x[b.at] = b.v;
    const fs::path file = dir_ / ("float" + std::to_string(k) + ".wav");
    if (cases[k].pcm24) {
      std::vector<std::int32_t> codes;
      for (float v : x)
        codes.push_back(static_cast<std::int32_t>(std::clamp(std::lround(v * 8388608.0), -8388608L, 8388607L)));
      write_pcm24_wav(file, codes);
    } else {
      write_float_wav(file, x);
    }
    const auto r = decode({"--mode", "ft8", file.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, cases[k].note.empty() ? "" : "zelvo-decode: " + file.string() + ": " + cases[k].note + "\n");
    EXPECT_NE(r.out.find("1500 ~ CQ K1ABC FN42"), std::string::npos) << r.out;
  }
}

TEST_F(ZelvoDecode, EngineThatDiesIsAFailure) {
  const auto file = wav("d.wav", 1.0);
  const auto r = decode({"--engine", "/bin/false", file.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("ended before the period was decoded"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zv
