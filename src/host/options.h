// The engine's command-line options: the option record, the table of the
// 22 long options and the option scanner `getopt`.
//
// Only the start-up code uses this, on the main thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/fstr.h"

namespace zv {

struct option {
  fstr<100> long_name;   // the word after "--"
  bool has_arg;          // consumes the next word as its argument
  char letter;           // short form; reported for the long form too
  fstr<500> description; // help text
  fstr<20> arg_name;     // placeholder of the argument in help

  // Two lines "-x ARG" and "--long ARG", then the description in lines of
  // at most 76 characters after four blanks, broken at blanks.
  void print_opt(std::ostream& out) const;
};

inline constexpr int kNlongOptions = 22;
extern const option long_options[kNlongOptions];

// The short options: a letter followed by ":" takes an argument.
inline constexpr const char* kShortOptions = "hs:e:a:b:r:m:p:d:f:w:t:964TL:S:H:c:G:x:g:";

// Scanner state, kept between calls for one command line.
class getopt_state {
 public:
  // words(0) is the program name; words 1.. are scanned.
  explicit getopt_state(std::vector<std::string> words);

  // Result of one call.
  struct result {
    char optchar = ' ';
    fstr<500> optarg;     // the argument (or the option word), cut or padded
    int arglen = 0;       // true length of that word
    int status = 1;       // 0 option, 1 no more options, -1 unrecognised, -2 missing argument
    int offset = 0;       // position of the last word consumed
    int remaining = 0;    // words after that position
  };

  // Examines the next word(s).  With err set, error messages go to `errout`
  // as single lines that begin with a blank.
  result getopt(const char* options, const option* longopts, int nlongopts, bool err,
                std::ostream& errout);

 private:
  std::vector<std::string> words_;
  int nwords_;
  int pos_ = 1;
  int last_long_ = 0;  // index of the long option that matched last
};

}  // namespace zv
