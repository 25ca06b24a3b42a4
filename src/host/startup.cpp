/*
 * Turns the command line into settings in prog_args and patience, runs the host loop when a
 * shared-memory key was given, and shuts FFTW down again. engine_main reads all options first and
 * touches FFTW only afterwards, so a malformed value can end the process through stop() with
 * nothing to undo. Help, errors reported by the scanner and normal runs all fall through to one
 * exit sequence, where a non-empty wisdom path doubles as the flag that FFTW was set up.
 */
#include "host/startup.h"

#include <fftw3.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "dsp/dsp.h"
#include "host/host_loop.h"
#include "host/options.h"
#include "state/prog_args.h"
#include "jt65/filbig.h"
#include "support/freeread.h"

namespace zv {

namespace {

constexpr int kMaxArgLen = 500;
constexpr int kMaxKeyLen = 80;

// std::exit skips engine_main's exit sequence, so this is for use only while options are being
// read, before FFTW is set up.
[[noreturn]] void stop(const std::string& msg) {
  std::fflush(stdout);
  std::cerr << " error: " << msg << std::endl;
  std::exit(1);
}

int read_int_arg(const getopt_state::result& r) {
  std::optional<int> v = read_int(r.optarg.view());
  if (!v) stop("option -" + std::string(1, r.optchar) + " needs an integer, got \"" +
               std::string(r.optarg.trimmed()) + "\"");
  return *v;
}

// A text item read in free form: leading blanks skipped, ending at the
// first blank or comma.
std::string read_text_arg(const getopt_state::result& r) {
  std::string_view s = r.optarg.view();
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos)
    stop("option -" + std::string(1, r.optchar) + " needs a text argument");
  s.remove_prefix(b);
  // Without a blank or comma find_first_of gives npos and the rest is taken. " AB,CD" yields "AB";
  // an argument starting with a comma yields an empty string.
  return std::string(s.substr(0, s.find_first_of(" ,")));
}

// A directory or key: the whole argument without trailing blanks; an empty
// one would silently name the root directory or no block at all.
std::string path_arg(const getopt_state::result& r) {
  std::string v(trim(r.optarg.view()));
  if (v.empty()) stop("option -" + std::string(1, r.optchar) + " needs a non-empty argument");
  return v;
}

}  // namespace

std::string wisdom_path(const std::string& data_dir) {
  return std::string(trim(data_dir)) + "/" + kWisdomFileName;
}

int engine_main(int argc, char** argv) {
  std::vector<std::string> words(argv, argv + argc);
  getopt_state scanner(std::move(words));

  bool help = false;
  bool have_key = false;
  getopt_state::result r;
  // Values of the options that are read and then not used.
  int ntrperiod = 1, nlow = 200, nhigh = 4007, nsplit = 2700, nrxfreq = 1500, ndepth = 1;
  std::string mycall, mygrid, hiscall, hisgrid;

  for (;;) {
    r = scanner.getopt(kShortOptions, long_options, kNlongOptions, true, std::cerr);
    // Zero means one more option was read, negative an error. r outlives the loop because its last
    // status and remaining count decide what runs below.
    if (r.status != 0) break;
    if (r.optchar != 'b' && r.arglen > kMaxArgLen)
      stop("argument of option -" + std::string(1, r.optchar) + " is longer than 500 characters");
    switch (r.optchar) {
      case 'h': help = true; break;
      case 's':
        // A key longer than 80 characters is cut without a message.
        prog_args.shm_key = path_arg(r).substr(0, kMaxKeyLen);
        have_key = true;
        break;
      case 'e': prog_args.exe_dir = path_arg(r); break;
      case 'a': prog_args.data_dir = path_arg(r); break;
      case 't': prog_args.temp_dir = path_arg(r); break;
      case 'r': prog_args.share_dir = path_arg(r); break;
      case 'p': ntrperiod = read_int_arg(r); break;
      case 'L': nlow = read_int_arg(r); break;
      case 'H': nhigh = read_int_arg(r); break;
      case 'S': nsplit = read_int_arg(r); break;
      case 'f': nrxfreq = read_int_arg(r); break;
      case 'd': ndepth = read_int_arg(r); break;
      case 'w': patience.npatience = read_int_arg(r); break;
      case 'm': patience.nthreads = read_int_arg(r); break;
      case 'c': mycall = read_text_arg(r); break;
      case 'G': mygrid = read_text_arg(r); break;
      case 'x': hiscall = read_text_arg(r); break;
      case 'g': hisgrid = read_text_arg(r); break;
      default: break;  // -b, -6, -9, -4, -T, -: have no effect
    }
  }
  (void)ntrperiod, (void)nlow, (void)nhigh, (void)nsplit, (void)nrxfreq, (void)ndepth;

  int status = 0;
  std::string wisdom;
  // Thread support must be initialised before other FFTW calls, and the one-thread setting applies
  // to plans made after it. A failed import is ignored: planning then starts without saved wisdom.
  auto set_up_fftw = [&]() {
    fftwf_init_threads();
    fftwf_plan_with_nthreads(1);
    wisdom = wisdom_path(prog_args.data_dir);
    fftwf_import_wisdom_from_filename(wisdom.c_str());
  };

  if (r.status < 0) {
    status = 1;  // the option error's message has been written
  } else if (!help) {
    if (have_key) {
      if (r.remaining == 0) {
        set_up_fftw();
        status = jt9a();
      }
    } else if (r.remaining > 0) {
      set_up_fftw();
    }
  }

  // Exit sequence.
  if (!wisdom.empty()) fftwf_export_wisdom_to_filename(wisdom.c_str());
  four2a(static_cast<float*>(nullptr), -1, 1, -1, 0);
  {
    int nc4a = 0, ncslow = 0;
    float sqref = 0.0f;
    filbig(-1.0f, false, nullptr, nc4a, sqref, nullptr, ncslow);
  }
  // Cleanup discards the planner's wisdom and leaves existing plans undefined, so the export comes
  // first and no plan may be used from here on.
  fftwf_cleanup_threads();
  fftwf_cleanup();
  std::fflush(stdout);
  return status;
}

}  // namespace zv
