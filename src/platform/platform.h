// Process services in place of the operating system calls the engine was
// written against: millisecond sleeps, file-existence tests and the time
// of day.
//
// Thread rules: every routine may be called from any thread.
#pragma once

#include <string>

namespace zv {

// Sleeps n milliseconds (n <= 0: returns at once).  Goes through usleep
// with n * 1000 microseconds, so the granularity is that of usleep.
void sleep_msec(int n);

// Sleeps us / 1000 whole milliseconds; the remainder below one
// millisecond is dropped.
void usleep(unsigned int us);

// True when a file (or directory) of that name exists.  The contents are
// never read.
bool file_exists(const std::string& path);

// Seconds since local midnight.
float sec_midn();

}  // namespace zv
