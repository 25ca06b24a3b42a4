/*
 * Scans the command line one option per call and holds the table of long options with their help
 * text. Each getopt call examines the word at pos_ and returns through finish, which records
 * status and position and then advances pos_. Words with "--" are matched against the table, other
 * "-" words against the short-option string; both report the same letter, so a caller can act on
 * optchar alone.
 */
#include "host/options.h"

#include <cstring>
#include <string_view>

namespace zv {

// has_arg must agree with the ":" marks in kShortOptions, because the long form consults this
// table and the short form that string. The defaults named here are help text only; the scanner
// applies none.
const option long_options[kNlongOptions] = {
    {"help", false, 'h', "Display this help message", ""},
    {"shmem", true, 's', "Use shared memory for sample data", "KEY"},
    {"tr-period", true, 'p', "Tx/Rx period, default MINUTES=1", "MINUTES"},
    {"executable-path", true, 'e',
     "Location of subordinate executables, default PATH=\".\"", "PATH"},
    {"data-path", true, 'a', "Location of writeable data files, default PATH=\".\"", "PATH"},
    {"temp-path", true, 't', "Temporary files path, default PATH=\".\"", "PATH"},
    {"share-path", true, 'r', "Share files path, default PATH=\".\"", "PATH"},
    {"lowest", true, 'L', "Lowest frequency decoded (JT65), default HERTZ=200", "HERTZ"},
    {"highest", true, 'H', "Highest frequency decoded, default HERTZ=4007", "HERTZ"},
    {"split", true, 'S', "Lowest JT9 frequency decoded, default HERTZ=2700", "HERTZ"},
    {"rx-frequency", true, 'f', "Receive frequency offset, default HERTZ=1500", "HERTZ"},
    {"patience", true, 'w', "FFTW3 planing patience (0-4), default PATIENCE=1", "PATIENCE"},
    {"fft-threads", true, 'm', "Number of threads to process large FFTs, default THREADS=1",
     "THREADS"},
    {"jt65", false, '6', "JT65 mode", ""},
    {"jt9", false, '9', "JT9 mode", ""},
    {"sub-mode", true, 'b', "Sub mode, default SUBMODE=A", "A"},
    {"depth", true, 'd', "JT9 decoding depth (1-3), default DEPTH=1", "DEPTH"},
    {"tx-jt9", false, 'T', "Tx mode is JT9", ""},
    {"my-call", true, 'c', "my callsign", "CALL"},
    {"my-grid", true, 'G', "my grid locator", "GRID"},
    {"his-call", true, 'x', "his callsign", "CALL"},
    {"his-grid", true, 'g', "his grid locator", "GRID"},
};

void option::print_opt(std::ostream& out) const {
  if (has_arg) {
    out << " -" << letter << ' ' << arg_name.trimmed() << '\n';
    out << " --" << long_name.trimmed() << ' ' << arg_name.trimmed() << '\n';
  } else {
    out << " -" << letter << '\n';
    out << " --" << long_name.trimmed() << '\n';
  }
  std::string_view d = description.trimmed();
  while (!d.empty()) {
    if (d.size() <= 76) {
      out << "    " << d << '\n';
      break;
    }
    // Break before the last blank within 77 characters and skip it.
    std::size_t cut = d.substr(0, 77).rfind(' ');
    // Without a usable blank the text is cut hard at 76 characters, so the loop still advances. A
    // blank at index 76 allows a full 76-character line.
    if (cut == std::string_view::npos || cut == 0) cut = 76;
    out << "    " << d.substr(0, cut) << '\n';
    d.remove_prefix(cut);
    if (!d.empty() && d.front() == ' ') d.remove_prefix(1);
  }
}

// nwords_ reads words_ after the move, so words_ must stay declared first in the class. Leaving
// out the program name makes nwords_ the index of the last word too.
getopt_state::getopt_state(std::vector<std::string> words)
    : words_(std::move(words)), nwords_(static_cast<int>(words_.size()) - 1) {}

getopt_state::result getopt_state::getopt(const char* options, const option* longopts,
                                          int nlongopts, bool err, std::ostream& errout) {
  result r;
  auto finish = [&](int status) {
    r.status = status;
    // The offset is taken before the step: for "-d 3" as words 1 and 2, fetch_arg moves pos_ to 2,
    // offset becomes 2, and the next call starts at 3.
    r.offset = pos_;
    r.remaining = nwords_ - pos_;
    ++pos_;
    return r;
  };
  auto set_arg = [&](const std::string& w) {
    r.optarg = w;
    r.arglen = static_cast<int>(w.size());
  };
  // Steps to the next word as the argument; false (position unchanged)
  // when there is none or it is an option.
  auto fetch_arg = [&]() {
    if (pos_ >= nwords_) return false;
    ++pos_;
    const std::string& w = words_[static_cast<std::size_t>(pos_)];
    // An argument cannot begin with "-": "-f -5" yields status -2, and "-5" is scanned as an
    // option by the next call.
    if (!w.empty() && w[0] == '-') {
      --pos_;
      return false;
    }
    set_arg(w);
    return true;
  };

  if (pos_ > nwords_) {
    // Stepping back cancels the increment in finish, so further calls give the same end result.
    --pos_;
    return finish(1);
  }
  const std::string word = words_[static_cast<std::size_t>(pos_)];
  if (word.empty() || word[0] != '-') {
    // The offset names the word before this one, so remaining still counts this word.
    --pos_;
    return finish(1);
  }
  set_arg(word);
  auto unrecognised = [&]() {
    if (err) errout << " error: unrecognised option: " << trim(word) << '\n';
    return finish(-1);
  };

  if (word.size() >= 2 && word[1] == '-') {
    if (word.size() == 2 || word[2] == ' ') return finish(1);  // "--" ends the options
    const std::string_view name = std::string_view(word).substr(2);
    int match = -1;
    for (int i = 0; i < nlongopts; ++i) {
      // Only the full name matches; "--depth=3" and abbreviations are unrecognised.
      if (name.size() <= 100 && longopts[i].long_name == name) {
        match = i;
        break;
      }
    }
    if (match < 0) return unrecognised();
    last_long_ = match;
    const option& o = longopts[match];
    r.optchar = o.letter;
    if (!o.has_arg) return finish(0);
    if (!fetch_arg()) {
      if (err) errout << " error: option --" << o.long_name.trimmed() << " requires an argument\n";
      return finish(-2);
    }
    return finish(0);
  }

  // Neither joined arguments such as "-d3" nor grouped letters such as "-69" are accepted.
  if (word.size() > 2) return unrecognised();
  const char letter = word.size() == 2 ? word[1] : ' ';
  // strchr would find the terminator for a zero letter, and at[1] would then lie beyond the
  // string.
  const char* at = letter != '\0' ? std::strchr(options, letter) : nullptr;
  if (at == nullptr) return unrecognised();
  r.optchar = letter;
  if (at[1] == ':' && letter != ':') {
    if (!fetch_arg()) {
      if (err) errout << " error: option -" << letter << " requires an argument\n";
      return finish(-2);
    }
  }
  return finish(0);
}

}  // namespace zv
