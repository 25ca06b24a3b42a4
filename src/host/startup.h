// The engine's main program: command line, FFTW set-up, the host loop and
// the exit sequence.
#pragma once

#include <string>

namespace zv {

// Runs the engine with the command line argv[0..argc-1] and returns the
// process exit status: 0 after -h, after a run that ended on ".quit", and
// when nothing was asked of it; 1 after an option error or when the
// shared-memory block is missing or too small.  A malformed option value
// stops the process at once with status 1.
int engine_main(int argc, char** argv);

// The FFTW wisdom file in the data directory (any length of directory).
std::string wisdom_path(const std::string& data_dir);

}  // namespace zv
