/*
 * Routes each rejection record either to the file or to a list held for the calling thread.
 * append_false_record fills the list while false_log_hold has one set, and false_log_release later
 * writes it out in order. One lock guards both the file and the unwritable flag, which
 * false_log_new_request clears to allow new attempts.
 */
#include "validate/false_log.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "state/ft8_mod1.h"
#include "state/prog_args.h"
#include "platform/platform.h"
#include "support/fstr.h"
#include "validate/validate.h"

namespace zv {

namespace {

// The log's lock and whether it was found unwritable in this request.
struct false_log_state_t {
  std::mutex write_false_to_file;
  bool unwritable = false;  // guarded by write_false_to_file
};
false_log_state_t false_log_state;

// The calling thread's held records (an FT8 section of several), or null.
thread_local std::vector<std::string>* held_records = nullptr;

void append_now(std::string_view record) {
  std::lock_guard lock(false_log_state.write_false_to_file);
  if (false_log_state.unwritable) return;
  const std::string path = std::string(trim(prog_args.data_dir)) + "/false.txt";
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (f == nullptr) {
    sleep_msec(10);
    f = std::fopen(path.c_str(), "a");
  }
  if (f == nullptr) {
    false_log_state.unwritable = true;
    return;
  }
  std::fwrite(record.data(), 1, record.size(), f);
  std::fputc('\n', f);
  std::fflush(f);
  std::fclose(f);
}

}  // namespace

std::string false_record_stamp() { return std::string(ft8_mod1.datetime.sub(1, 15)); }

void false_log_new_request() {
  std::lock_guard lock(false_log_state.write_false_to_file);
  false_log_state.unwritable = false;
}

void append_false_record(std::string_view record) {
  if (held_records != nullptr) {
    held_records->emplace_back(record);
    return;
  }
  append_now(record);
}

// The list stays the caller's and must outlive the hold; null returns the thread to direct writes.
void false_log_hold(std::vector<std::string>* held) { held_records = held; }

void false_log_release(std::vector<std::string>& held) {
  // Goes straight to append_now, so a hold still in force cannot put records back into the list
  // being walked.
  for (const std::string& r : held) append_now(r);
  held.clear();
}

}  // namespace zv
