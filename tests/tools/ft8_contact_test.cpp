// End to end, known messages: three consecutive FT8 periods through the
// front-end stand-in and the engine.  Period 1 holds a message heard
// clearly; period 2 (the other parity) only noise; period 3 the same
// station's next message, too weak for plain decoding, at the same
// frequency and time offset.  It must be found as a contact reply, a
// follow-up or a confirmed CQ, and must not be found by a station that
// has no reason to expect it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "../host/run_process.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Messages (26 columns, blanks squeezed) of the decoded lines of one period.
std::vector<std::string> decodes_at(const std::string& out, const std::string& hhmmss) {
  std::vector<std::string> msgs;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(hhmmss, 0) != 0 || l.size() < 24 || l.find(" ~ ") == std::string::npos) continue;
    std::istringstream words(l.substr(l.find(" ~ ") + 3, 26));
    std::string w, text;
    while (words >> w) text += (text.empty() ? "" : " ") + w;
    msgs.push_back(text);
  }
  return msgs;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "[" + x + "] ";
  return s;
}

class Ft8Contact : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv-contact-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One period of noise (seeded) with the given signals "FREQ DT SNR MSG".
  std::string period(const std::string& name, unsigned seed, const std::vector<std::string>& signals) {
    const std::string path = (dir_ / name).string();
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-synth", "--mode", "ft8", "--seed",
                                     std::to_string(seed), "-o", path};
    args.insert(args.end(), signals.begin(), signals.end());
    const auto r = testing::run_process(args, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
  }

  // Decodes the periods (12:00:00, :15, :30) as own call `my` with
  // partner `his`, QSO stage and last transmitted message.  Each session
  // has a data directory of its own, as sessions run at once.
  testing::process_result decode(const std::vector<std::string>& files, const std::string& my,
                                 const std::string& his, int nqsoprogress, int nlasttx) {
    const fs::path data = dir_ / ("data" + std::to_string(nsessions_++));
    fs::create_directories(data);
    std::vector<std::string> args = {ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8", "--utc",
                                     "120000", "--freq", "1200", "--threads", "2", "--data", data.string(),
                                     "--set", "nqsoprogress=" + std::to_string(nqsoprogress), "--set",
                                     "nlasttx=" + std::to_string(nlasttx)};
    if (!my.empty()) args.insert(args.end(), {"--mycall", my});
    if (!his.empty()) args.insert(args.end(), {"--hiscall", his});
    args.insert(args.end(), files.begin(), files.end());
    auto r = testing::run_process(args, 240);
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }

  fs::path dir_;
  std::atomic<int> nsessions_{0};
};

struct contact_case {
  const char* what;
  const char* heard;  // period 1, clear
  const char* reply;  // period 3, weak
  const char* my;     // own call of the expecting station
  const char* his;    // its partner
  int nqsoprogress, nlasttx;
};

TEST_F(Ft8Contact, WeakNextMessageFoundOnlyWhereExpected) {
  const int kWeak = -24;  // below plain decoding of a lone period
  const contact_case cases[] = {
      // We called UF0XYZ after his CQ; his report comes back.
      {"partner's reply", "CQ UF0XYZ KO85", "W9XYZ UF0XYZ -12", "W9XYZ", "UF0XYZ", 1, 1},
      // Two other stations; the sender signs off.
      {"follow-up of a heard exchange", "K1ABC G4XYZ -07", "K1ABC G4XYZ RR73", "W9XYZ", "", 0, 6},
      {"heard CQ again", "CQ G4XYZ IO91", "CQ G4XYZ IO91", "W9XYZ", "", 0, 6},
  };
  unsigned seed = 41;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << ", seeds " << seed << ".." << seed + 3);
    const std::string at = "1200 0.3 ";
    const std::string p1 = period("p1.wav", seed, {at + "-8 " + c.heard});
    const std::string p2 = period("p2.wav", seed + 1, {});
    const std::string p3 = period("p3.wav", seed + 2, {at + std::to_string(kWeak) + " " + c.reply});
    const std::string p3x = period("p3x.wav", seed + 3, {at + std::to_string(kWeak) + " N2ABC KB7XY R-11"});

    // The four engine sessions of a case are independent: run at once.
    const bool follow_up = std::string(c.his).empty();
    auto f_alone = std::async(std::launch::async, [&] { return decode({p3}, "", "", 0, 6); });
    auto f_r = std::async(std::launch::async,
                          [&] { return decode({p1, p2, p3}, c.my, c.his, c.nqsoprogress, c.nlasttx); });
    auto f_x = std::async(std::launch::async,
                          [&] { return decode({p1, p2, p3x}, c.my, c.his, c.nqsoprogress, c.nlasttx); });
    auto f_other = std::async(std::launch::async, [&] {
      return follow_up ? decode({p2, p2, p3}, c.my, c.his, c.nqsoprogress, c.nlasttx)
                       : decode({p1, p2, p3}, "K1ABC", "G4ABC", c.nqsoprogress, c.nlasttx);
    });

    // Plain decoding alone does not reach the reply.
    const auto alone = f_alone.get();
    EXPECT_FALSE(has(decodes_at(alone.out, "120000"), c.reply)) << alone.out;

    const auto r = f_r.get();
    EXPECT_TRUE(has(decodes_at(r.out, "120000"), c.heard)) << r.out;
    const auto third = decodes_at(r.out, "120030");
    EXPECT_TRUE(has(third, c.reply)) << joined(third);
    EXPECT_LE(third.size(), 1u) << joined(third);

    // A weak message that is none of the expected ones: nothing is found.
    const auto x = f_x.get();
    EXPECT_TRUE(decodes_at(x.out, "120030").empty()) << joined(decodes_at(x.out, "120030"));

    // Without the heard message, or in a contact with someone else, the
    // reply is not expected and not found.
    const auto other = f_other.get();
    EXPECT_FALSE(has(decodes_at(other.out, "120030"), c.reply)) << other.out;
    seed += 10;
  }
}

// The ends of the partner's report lists, too weak for the decoding
// passes: his "-26" and "-01" after we called him, his "R-26" and "R-01"
// after we sent him a report, each in a period of its own at the QSO
// frequency at -25 dB in the same noise.  Each must come out as a
// known-message decode of exactly that text.
TEST_F(Ft8Contact, PartnersEdgeReportsFoundAsKnownMessages) {
  const struct { const char* sent; int nlasttx; } cases[] = {
      {"W9XYZ UF0XYZ -26", 1}, {"W9XYZ UF0XYZ -01", 1}, {"W9XYZ UF0XYZ R-26", 2}, {"W9XYZ UF0XYZ R-01", 2}};
  const unsigned seed = 61;
  std::printf("seed %u\n", seed);
  std::vector<std::future<testing::process_result>> runs;
  for (const auto& c : cases) {
    const std::string wav =
        period("edge" + std::to_string(runs.size()) + ".wav", seed, {"1200 0.3 -25 " + std::string(c.sent)});
    const fs::path data = dir_ / ("data" + std::to_string(nsessions_++));
    fs::create_directories(data);
    runs.push_back(std::async(std::launch::async, [=] {
      return testing::run_process({ZV_TEST_BINARY_DIR "/bin/zelvo-decode", "--mode", "ft8", "--utc", "120000",
                                   "--freq", "1200", "--threads", "1", "--data", data.string(), "--mycall",
                                   "W9XYZ", "--hiscall", "UF0XYZ", "--set",
                                   "nqsoprogress=" + std::to_string(c.nlasttx), "--set",
                                   "nlasttx=" + std::to_string(c.nlasttx), wav},
                                  120);
    }));
  }
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const auto r = runs[k].get();
    SCOPED_TRACE(cases[k].sent);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
      if (l.size() > 49 && l[21] == '~') lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    std::string msg = lines[0].substr(23, 26);
    msg.erase(msg.find_last_not_of(' ') + 1);
    EXPECT_EQ(msg, cases[k].sent);
    EXPECT_EQ(lines[0][49], '^') << lines[0];  // a known-message decode
    EXPECT_LE(std::abs(std::stoi(lines[0].substr(15, 5)) - 1200), 1) << lines[0];
  }
}

// A contact in progress with nothing on the air after the partner's last
// message: the known-message decoders must not turn noise into his reply.
TEST_F(Ft8Contact, NoiseDuringAContactDecodesNothing) {
  const struct { int nqsoprogress, nlasttx; const char* heard; } stages[] = {
      {2, 2, "W9XYZ UF0XYZ KO85"},
      {3, 3, "W9XYZ UF0XYZ -07"},
      {4, 4, "W9XYZ UF0XYZ R-07"},
  };
  constexpr unsigned kFirstSeed = 300, kTrials = 4;
  std::printf("noise-only periods 2 and 3, seeds %u..%u\n", kFirstSeed, kFirstSeed + 3 * kTrials * 3 - 1);
  struct trial { std::string heard; std::future<testing::process_result> run; };
  std::vector<trial> trials;
  unsigned seed = kFirstSeed;
  for (const auto& st : stages)
    for (unsigned k = 0; k < kTrials; ++k, seed += 3) {
      const std::string tag = std::to_string(seed);
      const std::string p1 = period("n1-" + tag + ".wav", seed, {"1200 0.3 -10 " + std::string(st.heard)});
      const std::string p2 = period("n2-" + tag + ".wav", seed + 1, {});
      const std::string p3 = period("n3-" + tag + ".wav", seed + 2, {});
      trials.push_back({st.heard, std::async(std::launch::async, [=, this] {
                          return decode({p1, p2, p3}, "W9XYZ", "UF0XYZ", st.nqsoprogress, st.nlasttx);
                        })});
    }
  for (auto& t : trials) {
    const auto r = t.run.get();
    EXPECT_TRUE(has(decodes_at(r.out, "120000"), t.heard)) << r.out;
    EXPECT_TRUE(decodes_at(r.out, "120015").empty()) << t.heard << ": " << r.out;
    EXPECT_TRUE(decodes_at(r.out, "120030").empty()) << t.heard << ": " << r.out;
  }
}

}  // namespace
}  // namespace zv
