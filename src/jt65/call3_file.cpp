#include "jt65/call3_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state/prog_args.h"

namespace zv {
namespace {

constexpr std::size_t kSeen = 80;  // columns of a line that count

void write_notice() {
  // One call, so the line is whole even with the JT9 section writing.
  std::fputs(" copy CALL3.TXT file to log directory\n", stdout);
  std::fflush(stdout);
}

void report_failure(const std::string& path, const char* what, int err) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  const std::string line = "CALL3.TXT: cannot " + std::string(what) + " " + path + ": " +
                           std::strerror(err) + "; decoding goes on without the call list\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// Opens the list for reading, creating an empty one when it is missing.
// Null when there is nothing to read (created empty, or a failure that
// has been reported).
std::FILE* open_call3(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) return f;
  const int err = errno;
  if (err != ENOENT) {
    report_failure(path, "read", err);
    return nullptr;
  }
  std::FILE* created = std::fopen(path.c_str(), "ab");
  if (created == nullptr) {
    report_failure(path, "create", errno);
    return nullptr;
  }
  std::fclose(created);
  return nullptr;
}

// Reads lines of f keeping the first 80 characters of each.  Stops after max_lines lines, at
// the end of the file or at the end marker.  False on a read error.
bool read_lines(std::FILE* f, std::vector<call3_entry>& out) {
  std::string line;
  line.reserve(kSeen + 1);
  int nlines = 0;
  bool pending = false;  // characters of an unfinished line are held
  char buf[65536];
  const auto finish_line = [&]() {
    ++nlines;
    call3_entry e;
    const call3_line_kind kind = parse_call3_line(line, e);
    line.clear();
    pending = false;
    if (kind == call3_line_kind::end_marker) return false;
    if (kind == call3_line_kind::entry) out.push_back(e);
    return nlines < call3_max_lines;
  };
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (c == '\n') {
        if (!finish_line()) return true;
        continue;
      }
      pending = true;
      if (line.size() < kSeen) line.push_back(c);
    }
    if (n < sizeof buf) break;
  }
  if (std::ferror(f)) return false;
  if (pending) finish_line();  // a last line without a newline
  return true;
}

}  // namespace

call3_line_kind parse_call3_line(std::string_view line, call3_entry& entry) {
  // The line as an 80-column record: shorter lines are blank-padded.
  const fstr<80> rec(line.substr(0, kSeen));
  if (rec.sub(1, 4) == "ZZZZ") return call3_line_kind::end_marker;
  if (rec.sub(1, 2) == "//") return call3_line_kind::skipped;
  const int i = rec.index(",");
  if (i < 4) return call3_line_kind::skipped;  // none, or a call under 3 characters
  const int k = i + text_index(rec.from(i + 1), ",");
  if (k == i || k - i < 5) return call3_line_kind::skipped;  // no grid of 4 characters
  entry.call = rec.sub(1, i - 1);
  entry.grid = rec.sub(i + 1, i + 4);
  return call3_line_kind::entry;
}

std::string call3_path() { return std::string(trim(prog_args.data_dir)) + "/CALL3.TXT"; }

std::vector<call3_entry> read_call3() {
  std::vector<call3_entry> entries;
  const std::string path = call3_path();
  if (std::FILE* f = open_call3(path)) {
    const bool ok = read_lines(f, entries);
    const int err = errno;
    std::fclose(f);
    if (!ok) {
      report_failure(path, "read", err);
      entries.clear();
    }
  }
  if (entries.empty()) write_notice();
  return entries;
}

}  // namespace zv
