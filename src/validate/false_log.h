// The rejection log "false.txt" in the data directory (internal to the
// validation library).
//
// Thread rules: any thread may append; every append to the file runs
// under the lock `write_false_to_file`, so each record is a whole line.
// A thread that holds its records (false_log_hold, validate.h) keeps them
// until they are released.
// false_log_new_request: main thread, outside the decoders' sections.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// Appends one record as one line to <data_dir>/false.txt: opened for
// appending (created when missing), retried once after 10 ms when the
// open fails, written, flushed and closed.  The record is data: it is
// written byte for byte, never interpreted.  A record that cannot be
// written is dropped.  Once both opens have failed, the log counts as
// unwritable for the rest of the request: later records are dropped at
// once, so a missing or read-only data directory costs one failed attempt
// per request instead of a 10-ms wait per rejection under the lock.
void append_false_record(std::string_view record);

// The first 15 characters of ft8_mod1.datetime, which begin every record.
std::string false_record_stamp();

// "T" or "F" for a logical field of a record.
inline char false_record_flag(bool v) { return v ? 'T' : 'F'; }

}  // namespace zv
