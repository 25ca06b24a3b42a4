// zelvo-synth from the command line: payloads, tones, WAV periods, lists,
// seeds, and the errors of bad messages and bad arguments.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the built command-line tool as a child process and judges it by exit status, output text
// and the WAV file it leaves. The fixture makes a scratch directory, run() quotes the arguments,
// launches the tool through the shell and collects both output streams, and the tests compare the
// text or reread the file as raw bytes. Header fields and samples are decoded here by hand, so the
// expected format does not depend on the tool's own code.
const std::string kTool = std::string(ZV_TEST_BINARY_DIR) + "/bin/zelvo-synth";

// A status of -1 means that the shell could not be started or did not exit normally.
struct result {
  int status = -1;
  std::string out, err;
};

// The shell expands nothing inside single quotes, so messages with blanks or symbols arrive as one
// argument. A quote inside the text closes the string, adds an escaped quote and reopens it: it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class ZelvoSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kTool)) << kTool << " is not built";
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("zv_synth_tool_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  result run(const std::vector<std::string>& args) {
    std::string cmd = quote(kTool);
    for (const auto& a : args) cmd += " " + quote(a);
    const std::string errfile = (dir_ / "stderr.txt").string();
    // popen pipes stdout alone, so stderr goes to a file, which the next run overwrites.
    cmd += " 2>" + quote(errfile);
    result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the child, so the stderr file is complete before it is read below.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errfile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  // A file that cannot be opened gives an empty vector, not an error.
  static std::vector<char> bytes(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }

  fs::path dir_;
};

std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  // A final newline adds no empty element, so the size equals the number of printed lines.
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

TEST_F(ZelvoSynth, PayloadShowsBitsAndTheUnpackedText) {
  const result r = run({"--payload", "CQ K1ABC FN42", "k1abc  w9xyz r-09"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto v = lines(r.out);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].substr(78), "CQ K1ABC FN42");
  EXPECT_EQ(v[1].substr(78), "K1ABC W9XYZ R-09");
  for (const auto& l : v) {
    ASSERT_GE(l.size(), 79u);
    // The 77 bits fill columns 0 to 76, the separator is at 77 and the text starts at 78.
    EXPECT_EQ(l.find_first_not_of("01"), 77u) << l;
    EXPECT_EQ(l.substr(74, 3), "001") << "type 1 message";
  }
}

TEST_F(ZelvoSynth, TonesAreOneDigitStringPerMessage) {
  const result r = run({"--tones", "CQ K1ABC FN42", "K1ABC W9XYZ RR73"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto v = lines(r.out);
  ASSERT_EQ(v.size(), 2u);
  for (const auto& t : v) {
    ASSERT_EQ(t.size(), 79u) << t;
    EXPECT_EQ(t.find_first_not_of("01234567"), std::string::npos);
    // The same seven tones stand at the start, middle and end; the other 79 - 21 = 58 can differ
    // between messages.
    EXPECT_EQ(t.substr(0, 7), "3140652");
    EXPECT_EQ(t.substr(36, 7), "3140652");
    EXPECT_EQ(t.substr(72, 7), "3140652");
  }
  EXPECT_NE(v[0], v[1]);
}

TEST_F(ZelvoSynth, BadMessagesAndArgumentsFail) {
  // OUT is a placeholder for a path in the scratch directory, which is known only at run time; the
  // second field must occur in stderr.
  struct {
    std::vector<std::string> args;
    const char* says;
  } const cases[] = {
      {{"--payload", "CQ K1ABC FN42", "@@@@@"}, "@@@@@"},
      {{"--tones", "@@@@@"}, "@@@@@"},
      {{"--payload"}, "no message"},
      {{"-o", "OUT", "1500 0 -10 @@@@@"}, "@@@@@"},
      {{"-o", "OUT", "1500 0 -10"}, "message"},
      {{"-o", "OUT", "abc 0 -10 CQ K1ABC FN42"}, "FREQ_HZ"},
      {{"-o", "OUT", "9000 0 -10 CQ K1ABC FN42"}, "frequency"},
      {{"-o", "OUT", "1500 0 55 CQ K1ABC FN42"}, "16-bit"},
      {{"1500 0 -10 CQ K1ABC FN42"}, "-o"},
      {{"--mode", "nosuch", "-o", "OUT", "1500 0 -10 CQ K1ABC FN42"}, "nosuch"},
      {{"--list", "/no/such/list.txt", "-o", "OUT"}, "/no/such/list.txt"},
      {{"--seed", "x1", "-o", "OUT"}, "seed"},
      {{"--bogus"}, "--bogus"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    for (auto& a : args)
      if (a == "OUT") a = path("bad.wav");
    const result r = run(args);
    EXPECT_NE(r.status, 0) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // A failed run must not leave an output file behind.
    EXPECT_FALSE(fs::exists(path("bad.wav"))) << c.says;
  }
  // A message the packer shortens is sent, with a warning.
  const result r = run({"--payload", "THIS MESSAGE IS FAR TOO LONG"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("is sent as"), std::string::npos) << r.err;
}

// memcpy allows any offset, aligned or not. The bytes are taken in host order, which matches the
// little-endian WAV fields on a little-endian machine. The caller ensures that four bytes follow
// the offset.
std::uint32_t u32(const std::vector<char>& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::uint16_t u16(const std::vector<char>& b, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

TEST_F(ZelvoSynth, WritesOnePeriodOfAudio) {
  const std::string wav = path("a.wav");
  result r = run({"--seed", "7", "-o", wav, "1500 0.2 -15 CQ K1ABC FN42", "800 -0.1 -5 K1ABC W9XYZ -12"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto b = bytes(wav);
  // 15 s at 12000 samples/s and 2 bytes each make 360000 bytes, after at least 44 bytes of header.
  // Stopping here protects the fixed-offset reads below.
  ASSERT_GE(b.size(), 44u + 360000u);
  EXPECT_EQ(std::string(b.data(), 4), "RIFF");
  EXPECT_EQ(std::string(b.data() + 8, 4), "WAVE");
  EXPECT_EQ(std::string(b.data() + 12, 4), "fmt ");
  EXPECT_EQ(u16(b, 20), 1);       // PCM
  EXPECT_EQ(u16(b, 22), 1);       // mono
  EXPECT_EQ(u32(b, 24), 12000u);  // samples/s
  EXPECT_EQ(u16(b, 34), 16);      // bits
  // The data chunk holds 180000 samples.
  const std::string s(b.begin(), b.end());
  const auto d = s.find("data");
  ASSERT_NE(d, std::string::npos);
  EXPECT_EQ(u32(b, d + 4), 360000u);

  // The same seed gives the same period, another seed another one; a
  // list file gives the same as the arguments.
  const std::string again = path("b.wav"), other = path("c.wav"), listed = path("d.wav");
  ASSERT_EQ(run({"--seed", "7", "-o", again, "1500 0.2 -15 CQ K1ABC FN42",
                 "800 -0.1 -5 K1ABC W9XYZ -12"}).status, 0);
  ASSERT_EQ(run({"--seed", "8", "-o", other, "1500 0.2 -15 CQ K1ABC FN42",
                 "800 -0.1 -5 K1ABC W9XYZ -12"}).status, 0);
  // The temporary stream is closed at the end of this statement, so the list is on disk before the
  // tool reads it. Its empty line must not change the result.
  std::ofstream(path("list.txt")) << "1500 0.2 -15 CQ K1ABC FN42\n\n800 -0.1 -5 K1ABC W9XYZ -12\n";
  ASSERT_EQ(run({"--seed", "7", "--list", path("list.txt"), "-o", listed}).status, 0);
  EXPECT_EQ(bytes(again), b);
  EXPECT_NE(bytes(other), b);
  EXPECT_EQ(bytes(listed), b);
}

TEST_F(ZelvoSynth, WithoutNoiseOnlyTheSignalIsThere) {
  const std::string wav = path("quiet.wav");
  ASSERT_EQ(run({"--no-noise", "-o", wav, "1000 1.0 0 CQ K1ABC FN42"}).status, 0);
  const auto b = bytes(wav);
  const std::string s(b.begin(), b.end());
  // Skips the chunk's four-byte name and four-byte size.
  const std::size_t data = s.find("data") + 8;
  auto sample = [&](int i) {
    std::int16_t v;
    std::memcpy(&v, b.data() + data + 2 * static_cast<std::size_t>(i), 2);
    return v;
  };
  // The signal starts 1.5 s into the period and lasts 12.64 s.
  for (int i = 0; i <= 18000; ++i) ASSERT_EQ(sample(i), 0) << i;
  int peak = 0;
  // This window, 2.0 s to 12.5 s, lies well inside the signal, clear of its start and end.
  for (int i = 24000; i < 150000; ++i) peak = std::max(peak, std::abs(static_cast<int>(sample(i))));
  // 0 dB in 2500 Hz over noise of rms 100: amplitude about 91.
  EXPECT_NEAR(peak, 91, 2);
  // 12.64 s are 151680 samples, so the signal that starts at 18000 is over by 169680.
  for (int i = 18000 + 151681; i < 180000; ++i) ASSERT_EQ(sample(i), 0) << i;
}

}  // namespace
