// zelvo-synth: test signals for the decoding engine.
//
//   zelvo-synth [--mode MODE] [--seed N] [--no-noise] [--list FILE] -o OUT.wav SIGNAL...
//   zelvo-synth [--mode MODE] --payload MESSAGE...
//   zelvo-synth [--mode MODE] --tones MESSAGE...
//
// A SIGNAL is "FREQ_HZ DT_S SNR_DB MESSAGE", for example
// "1500 0.2 -15 CQ K1ABC FN42".  The output is one receive period of
// 16-bit mono audio at 12000 samples/s.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "synth_modes.h"

namespace {

using namespace zv::synth;

// Joins the names in table order as "ft8|jt65|...". The usage text and the unknown-mode error both
// call this, so a new table entry shows up in each.
std::string mode_names() {
  std::string names;
  for (const mode& m : synth_modes()) names += (names.empty() ? "" : "|") + std::string(m.name);
  return names;
}

void usage(std::ostream& os) {
  os << "usage: zelvo-synth [--mode " << mode_names()
     << "] [--seed N] [--no-noise] [--list FILE] -o OUT.wav SIGNAL...\n"
        "       zelvo-synth [--mode MODE] --payload MESSAGE...\n"
        "       zelvo-synth [--mode MODE] --tones MESSAGE...\n"
        "SIGNAL is \"FREQ_HZ DT_S SNR_DB MESSAGE\": tone-0 frequency, start relative to the\n"
        "mode's nominal start (FT8: 0.5 s into the period), SNR in a 2500-Hz bandwidth.\n";
}

}  // namespace

// Collects the options, finds the mode, then hands over to one of its three functions, whose
// return value becomes the exit code. When --payload and --tones are both given, the later one
// wins.
int main(int argc, char** argv) {
  std::string mode_name = "ft8";
  options o;
  enum { synth, payload, tones } action = synth;
  std::vector<std::string> lists;

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it again. It is taken whatever it looks like: "-o --tones" names the output file "--tones".
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      usage(std::cout);
      return 0;
    } else if (a == "--mode") {
      // The comma operator prints the usage first and then returns kUsage.
      if (!value(mode_name)) return usage(std::cerr), kUsage;
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return usage(std::cerr), kUsage;
      char* end = nullptr;
      o.seed = std::strtoull(s.c_str(), &end, 10);
      // strtoull would accept "-1" and wrap it to a huge seed, hence the test for a leading minus.
      // "12x" fails because end stops on the "x".
      if (s.empty() || *end != '\0' || s[0] == '-') return fail("bad seed \"" + s + "\""), kUsage;
    } else if (a == "--no-noise") {
      o.noise = false;
    } else if (a == "-o") {
      if (!value(o.out)) return usage(std::cerr), kUsage;
    } else if (a == "--list") {
      std::string file;
      if (!value(file)) return usage(std::cerr), kUsage;
      lists.push_back(file);
    } else if (a == "--payload") {
      action = payload;
    } else if (a == "--tones") {
      action = tones;
    } else if (a.size() > 1 && a[0] == '-' && a.find(' ') == std::string::npos &&
               !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      // Words such as "-15" or "-.5", a lone "-" and any argument with a space in it do not get
      // here: they are kept as a SIGNAL or MESSAGE.
      std::cerr << "zelvo-synth: unknown option " << a << "\n";
      usage(std::cerr);
      return kUsage;
    } else {
      o.args.push_back(a);
    }
  }

  const mode* m = nullptr;
  // The match is exact, so "FT8" is not found. The pointer stays good after the loop because
  // synth_modes returns a reference to a static table.
  for (const mode& k : synth_modes())
    if (mode_name == k.name) m = &k;
  if (m == nullptr)
    return fail("mode \"" + mode_name + "\" is not supported (" + mode_names() + ")"), kUsage;
  // Both text actions leave before the list files and the output path are looked at, so neither
  // matters to them.
  if (action == payload) return m->payload(o);
  if (action == tones) return m->tones(o);

  for (const std::string& file : lists) {
    std::ifstream in(file);
    if (!in) return fail("cannot read " + file);
    std::string line;
    while (std::getline(in, line)) {
      // Counting "\r" as blank also skips the empty lines of a file with CRLF line ends. Other
      // lines are appended after the SIGNALs of the command line.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      o.args.push_back(line);
    }
  }
  if (o.out.empty()) return fail("no output file (-o OUT.wav)"), kUsage;
  return m->period(o);
}
