#include "engine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/shmem.h"

extern char** environ;

namespace zv::fe {

volatile int fe_interrupted = 0;

namespace {

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The engine tests ".lock" every millisecond for a second after a decode
// and every 100 ms after that: a lock file that is removed again sooner
// than this could go unseen, and the engine would wait for ever.
constexpr int kMinLockMs = 400;
// An engine that was starved of processor time for longer than that can
// still miss ".lock" and then waits for it to come back.  When it stays
// silent this long after a hand-over, the lock file is shown again.  The
// first line of a request comes within milliseconds of its start.
constexpr int kHandOverRetryS = 10;

}  // namespace

engine_session::engine_session() {
  std::random_device rd;
  key_ = "zelvo-decode-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  char tmpl[] = "/tmp/zelvo-decode.XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) {
    error_ = std::string("cannot make a temporary directory: ") + std::strerror(errno);
    return;
  }
  temp_dir_ = tmpl;
  if (!touch(".lock")) {
    error_ = "cannot create " + temp_dir_ + "/.lock";
    return;
  }
  lock_since_ms_ = now_ms();
  setkey_zelvodec(key_, static_cast<int>(key_.size()));
  if (!create_zelvodec(shm::kBlockBytes)) {
    error_ = "cannot create the shared-memory block " + key_;
    return;
  }
  block_ = static_cast<unsigned char*>(address_zelvodec());
  std::memset(block_, 0, shm::kBlockBytes);
  ok_ = true;
}

engine_session::~engine_session() {
  if (pid_ > 0) kill_engine();
  if (out_fd_ >= 0) ::close(out_fd_);
  if (block_ != nullptr) detach_zelvodec();
  if (!temp_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir_, ec);
  }
}

bool engine_session::touch(const std::string& name) {
  const std::string path = temp_dir_ + "/" + name;
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

void engine_session::remove_file(const std::string& name) {
  ::unlink((temp_dir_ + "/" + name).c_str());
}

void engine_session::hold_lock_briefly() {
  const long long left = lock_since_ms_ + kMinLockMs - now_ms();
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

bool engine_session::start(const std::string& engine, const std::string& data_dir,
                           const std::string& share_dir) {
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = "cannot make a pipe";
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addclose(&fa, fds[1]);
  const std::string data = data_dir.empty() ? temp_dir_ : data_dir;
  const std::string share = share_dir.empty() ? temp_dir_ : share_dir;
  std::vector<std::string> args = {engine, "-s", key_, "-t", temp_dir_, "-a", data, "-r", share};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int rc = posix_spawn(&pid, engine.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    error_ = "cannot start the engine " + engine + ": " + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  out_fd_ = fds[0];
  return true;
}

bool engine_session::read_line(std::string& line, int timeout_s) {
  const long long deadline = now_ms() + 1000LL * timeout_s;
  for (;;) {
    const auto nl = pending_.find('\n');
    if (nl != std::string::npos) {
      line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      return true;
    }
    if (fe_interrupted) {
      error_ = "interrupted";
      return false;
    }
    const long long left = deadline - now_ms();
    if (left <= 0) {
      error_ = "no line from the engine within " + std::to_string(timeout_s) + " s";
      return false;
    }
    pollfd pfd{out_fd_, POLLIN, 0};
    const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 200)));
    if (r <= 0) continue;
    char buf[4096];
    const ssize_t n = ::read(out_fd_, buf, sizeof buf);
    if (n > 0) {
      pending_.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      error_ = "the engine ended before the period was decoded";
      return false;
    }
  }
}

bool engine_session::decode_period(const std::vector<float>& samples, const params_t& record,
                                   int timeout_s) {
  auto* iaudio = reinterpret_cast<std::int32_t*>(block_ + shm::kIaudioOffset);
  auto* raudio = reinterpret_cast<float*>(block_ + shm::kRaudioOffset);
  const std::size_t n = std::min(samples.size(), shm::kNaudio);
  for (std::size_t i = 0; i < shm::kNaudio; ++i) {
    const float v = i < n ? samples[i] : 0.0f;
    raudio[i] = v;
    iaudio[i] = static_cast<std::int32_t>(std::lrint(std::clamp(v, -2147483648.0f, 2147483520.0f)));
  }
  std::memcpy(block_ + shm::kParamsOffset, &record, sizeof record);

  // The engine starts waiting for ".lock" to go, so the first hand-over
  // cannot be missed and needs no hold.
  if (periods_ > 0) hold_lock_briefly();
  remove_file(".lock");
  std::string line;
  // A missed hand-over can only follow an earlier period: at the first the
  // engine starts with ".lock" already in place.
  for (int waited = 0; periods_ > 0; waited += kHandOverRetryS) {
    if (read_line(line, kHandOverRetryS)) {
      pending_.insert(0, line + "\n");
      break;
    }
    if (error_.rfind("no line", 0) != 0) return false;  // died or interrupted
    if (waited + kHandOverRetryS >= timeout_s) {
      error_ = "no line from the engine within " + std::to_string(timeout_s) + " s";
      return false;
    }
    touch(".lock");
    lock_since_ms_ = now_ms();
    hold_lock_briefly();
    remove_file(".lock");
  }
  ++periods_;
  for (;;) {
    if (!read_line(line, timeout_s)) return false;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (line.rfind("<DecodeFinished>", 0) == 0) break;
  }
  touch(".lock");
  lock_since_ms_ = now_ms();
  return true;
}

void engine_session::kill_engine() {
  ::kill(pid_, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  int status;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

int engine_session::quit(int timeout_s) {
  if (pid_ <= 0) return -1;
  touch(".quit");
  hold_lock_briefly();
  remove_file(".lock");
  const long long deadline = now_ms() + 1000LL * timeout_s;
  long long reshow_at = now_ms() + 3000;
  for (;;) {
    // An engine that missed the last ".lock" waits for it to come back;
    // showing it again is harmless to one that did not.
    if (now_ms() > reshow_at) {
      touch(".lock");
      lock_since_ms_ = now_ms();
      hold_lock_briefly();
      remove_file(".lock");
      reshow_at = now_ms() + 3000;
    }
    // Relay anything the engine still writes (its missing-block lines).
    pollfd pfd{out_fd_, POLLIN, 0};
    if (::poll(&pfd, 1, 50) > 0) {
      char buf[4096];
      const ssize_t n = ::read(out_fd_, buf, sizeof buf);
      if (n > 0) {
        std::fwrite(buf, 1, static_cast<std::size_t>(n), stdout);
        std::fflush(stdout);
      }
    }
    int status;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      error_ = "the engine was ended by signal " + std::to_string(WTERMSIG(status));
      return -1;
    }
    if (fe_interrupted || now_ms() > deadline) {
      error_ = fe_interrupted ? "interrupted" : "the engine did not quit within " + std::to_string(timeout_s) + " s";
      kill_engine();
      return -1;
    }
  }
}

}  // namespace zv::fe
