// Process-wide settings from the command line.
//
// `prog_args` holds the directories and the shared-memory key; `patience`
// the FFT planning effort and thread count.  Both are set once by the
// start-up code on the main thread before any decode and only read after.
#pragma once

#include <string>

namespace zv {

// Directories are kept without trailing blanks and have no length limit;
// the key holds at most 80 characters.
struct prog_args_t {
  std::string shm_key;
  std::string exe_dir = ".";
  std::string data_dir = ".";
  std::string temp_dir = ".";
  std::string share_dir = ".";
};

struct patience_t {
  int npatience = 1;  // FFTW planning effort 0..4 (-w); any other value plans as 0
  int nthreads = 1;   // threads of the large FFTs (-m; the FFT thread count nfftthreads)
};

// The FFT wisdom file in the data directory: read at start, written at
// exit.  The front-end stand-in keeps it between runs under this name.
inline constexpr char kWisdomFileName[] = "jt9_wisdom.dat";

extern prog_args_t prog_args;
extern patience_t patience;

}  // namespace zv
