// One run of the engine behind a fresh shared-memory block and a fresh
// temporary directory, driven through the lock files as a front end does.
#pragma once

#include <string>
#include <vector>

#include "host/params.h"

namespace zv::fe {

class engine_session {
 public:
  // Creates the block under a fresh key and the temporary directory with
  // ".lock" in it.  ok() tells whether that worked; error() why not.
  engine_session();
  ~engine_session();  // stops a running engine and removes block and directory
  engine_session(const engine_session&) = delete;
  engine_session& operator=(const engine_session&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& temp_dir() const { return temp_dir_; }

  // Starts the engine (argument vector, no shell) with -s, -t, -a, -r.
  // An empty data_dir or share_dir means the temporary directory.
  bool start(const std::string& engine, const std::string& data_dir, const std::string& share_dir);

  // Hands one period to the engine: audio into both sample arrays, the
  // record, then removes ".lock" and relays the engine's lines to standard
  // output until "<DecodeFinished>", after which ".lock" is back.  False
  // when the engine died or no line came within timeout_s seconds.
  bool decode_period(const std::vector<float>& samples, const params_t& record, int timeout_s);

  // Asks the engine to quit through ".quit" and returns its exit status
  // (a negative value when it had to be killed or could not be waited for).
  int quit(int timeout_s);

 private:
  bool read_line(std::string& line, int timeout_s);
  void kill_engine();
  bool touch(const std::string& name);
  void remove_file(const std::string& name);
  void hold_lock_briefly();

  bool ok_ = false;
  std::string error_;
  std::string key_;
  std::string temp_dir_;
  unsigned char* block_ = nullptr;
  int pid_ = -1;
  int out_fd_ = -1;
  std::string pending_;   // bytes read after the last full line
  long long lock_since_ms_ = 0;
  int periods_ = 0;       // periods handed over so far
};

// Set by the interrupt handler: stop waiting and clean up.
extern volatile int fe_interrupted;

}  // namespace zv::fe
