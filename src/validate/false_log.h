// The rejection log "false.txt" in the data directory (internal to the
// validation library).
//
// Thread rules: any thread; every append runs inside the named critical
// section `write_false_to_file`, so each record is a whole line.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// Appends one record as one line to <data_dir>/false.txt: opened for
// appending (created when missing), retried once after 10 ms when the
// open fails, written, flushed and closed.  The record is data: it is
// written byte for byte, never interpreted.  A record that cannot be
// written is dropped.
void append_false_record(std::string_view record);

// The first 15 characters of ft8_mod1.datetime, which begin every record.
std::string false_record_stamp();

// "T" or "F" for a logical field of a record.
inline char false_record_flag(bool v) { return v ? 'T' : 'F'; }

}  // namespace zv
