// zelvo-decode: decodes WAV files through the engine, playing the front
// end's part of the hand-over: it creates the shared-memory block and the
// lock files, starts zelvodec, and hands it one receive period per file.
//
//   zelvo-decode [--mode ft8|ft4|jt65|jt9|jt10|jt65+jt9|superfox] [--mycall C]
//                [--hiscall C] [--hisgrid G] [--freq HZ] [--low HZ]
//                [--high HZ] [--depth N] [--threads N] [--utc HHMMSS]
//                [--set FIELD=VALUE]... [--engine PATH] [--data DIR]
//                [--share DIR] FILE.wav...
//
// --data and --share name the engine's data and share directories; by
// default both are the run's own temporary directory, removed at the end.
// Without --data the engine's FFT wisdom is kept between runs in
// $XDG_CACHE_HOME/zelvodec (else ~/.cache/zelvodec); see wisdom_cache.h.
// The engine's lines are relayed to standard output as they come.  The
// exit status is the engine's, or non-zero when it died or stalled.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_session.h"
#include "request_fill.h"
#include "wav_input.h"
#include "wisdom_cache.h"

namespace {

using namespace zv::fe;

constexpr int kPeriodTimeoutS = 120;  // longest wait for the next engine line
constexpr int kQuitTimeoutS = 30;

void usage(std::FILE* to) {
  std::fputs(
      "usage: zelvo-decode [--mode ft8|ft4|jt65|jt9|jt10|jt65+jt9|superfox] [--mycall C]\n"
      "                    [--hiscall C] [--hisgrid G] [--freq HZ] [--low HZ] [--high HZ]\n"
      "                    [--depth N] [--threads N] [--utc HHMMSS] [--set FIELD=VALUE]...\n"
      "                    [--engine PATH] [--data DIR] [--share DIR] FILE.wav...\n"
      "Each file (12000 Hz mono) is one receive period; files follow one another\n"
      "(SuperFox files 30 s apart, starting at second 00 or 30).\n"
      "Without --data the engine's FFT wisdom is kept in $XDG_CACHE_HOME/zelvodec\n"
      "(else ~/.cache/zelvodec) from one run to the next.\n",
      to);
}

bool to_int(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string default_engine() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "zelvodec";
  return (self.parent_path() / "zelvodec").string();
}

void on_signal(int) { fe_interrupted = 1; }

int fail(const std::string& msg) {
  std::fprintf(stderr, "zelvo-decode: %s\n", msg.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  request_settings rs;
  std::string engine = default_engine();
  // Empty: the session's temporary directory, so that a run leaves no
  // files behind.
  std::string data_dir, share_dir;
  std::vector<std::string> files;

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      usage(stdout);
      return 0;
    }
    if (a.rfind("--", 0) != 0) {
      files.push_back(a);
      continue;
    }
    if (i + 1 >= argc) return fail(a + " needs a value");
    const std::string v = argv[++i];
    int n = 0;
    auto need_int = [&]() {
      if (!to_int(v, n)) {
        fail(a + ": \"" + v + "\" is not an integer");
        return false;
      }
      return true;
    };
    if (a == "--mode") {
      rs.nmode = mode_of(v);
      rs.superfox = is_superfox_mode(v);
      if (rs.nmode == 0)
        return fail("unknown mode \"" + v + "\" (ft8, ft4, jt65, jt9, jt10, jt65+jt9, superfox)");
    } else if (a == "--mycall") {
      rs.mycall = v;
    } else if (a == "--hiscall") {
      rs.hiscall = v;
    } else if (a == "--hisgrid") {
      rs.hisgrid = v;
    } else if (a == "--freq") {
      if (!need_int()) return 2;
      rs.freq = n;
    } else if (a == "--low") {
      if (!need_int()) return 2;
      rs.low = n;
    } else if (a == "--high") {
      if (!need_int()) return 2;
      rs.high = n;
    } else if (a == "--depth") {
      if (!need_int()) return 2;
      rs.depth = n;
    } else if (a == "--threads") {
      if (!need_int()) return 2;
      rs.threads = n;
    } else if (a == "--utc") {
      if (v.size() != 6 || !need_int()) return fail("--utc wants HHMMSS");
      const int hh = n / 10000, mm = (n / 100) % 100, ss = n % 100;
      if (hh > 23 || mm > 59 || ss > 59) return fail("--utc " + v + " is not a time of day");
      rs.utc_seconds = hh * 3600 + mm * 60 + ss;
    } else if (a == "--set") {
      const auto eq = v.find('=');
      if (eq == std::string::npos) return fail("--set wants FIELD=VALUE");
      rs.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (a == "--engine") {
      engine = v;
    } else if (a == "--data") {
      data_dir = v;
    } else if (a == "--share") {
      share_dir = v;
    } else {
      usage(stderr);
      return fail("unknown option " + a);
    }
  }
  if (files.empty()) {
    usage(stderr);
    return fail("no WAV file given");
  }

  // Every file's header and record is checked before the engine starts;
  // the samples are read when the file's turn comes.
  std::vector<zv::params_t> records(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::string err;
    long long frames = 0;
    if (!check_period(files[k], frames, err)) return fail(err);
    const int nsamples = static_cast<int>(std::min<long long>(frames, zv::shm::kNaudio));
    if (!fill_request(records[k], rs, static_cast<int>(k), nsamples, err)) return fail(err);
  }

  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  int status = 0;
  {
    engine_session session;
    if (!session.ok()) return fail(session.error());
    // A data directory of the caller's keeps its own wisdom file.
    wisdom_cache wisdom(data_dir.empty() ? default_wisdom_cache_dir() : std::string());
    wisdom.seed(session.temp_dir());
    if (!session.start(engine, data_dir, share_dir)) return fail(session.error());
    bool all_done = true;
    period_audio audio;  // one buffer for every period
    for (std::size_t k = 0; k < files.size() && all_done; ++k) {
      std::string err;
      std::vector<std::string> notes;
      if (!read_period(files[k], zv::shm::kNaudio, audio, err, notes)) {
        std::fprintf(stderr, "zelvo-decode: %s\n", err.c_str());
        all_done = false;
        continue;
      }
      for (const auto& note : notes) std::fprintf(stderr, "zelvo-decode: %s\n", note.c_str());
      if (!session.decode_period(audio.samples, records[k], kPeriodTimeoutS)) {
        std::fprintf(stderr, "zelvo-decode: %s: %s\n", files[k].c_str(), session.error().c_str());
        all_done = false;
      }
    }
    const int rc = session.quit(all_done ? kQuitTimeoutS : 2);
    if (rc >= 0) wisdom.keep(session.temp_dir());
    if (rc < 0) {
      std::fprintf(stderr, "zelvo-decode: %s\n", session.error().c_str());
      status = 1;
    } else {
      status = rc;
      if (rc != 0) std::fprintf(stderr, "zelvo-decode: the engine exited with status %d\n", rc);
    }
    if (!all_done && status == 0) status = 1;
  }
  return status;
}
