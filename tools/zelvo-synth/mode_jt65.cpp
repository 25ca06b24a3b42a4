// JT65: 126 symbols of 4096/11025 s in a 624,000-sample period, nominal
// start 1.0 s into it.
#include <iostream>
#include <string>
#include <vector>

#include "jt65/jt65_synth.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

// Prints one line per message and stops at the first that cannot be packed; the lines before it
// are already out by then.
int show_messages(const options& o, bool tones) {
  if (o.args.empty()) return fail("no message given");
  for (const std::string& m : o.args) {
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 126> itone;
    std::string error;
    if (!jt65::synth_message(m, dat, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(m, msgsent.trimmed());
    if (tones) {
      std::string line;
      // JT65 tone numbers go above 9, so tone_digits with its one digit per symbol cannot be used:
      // the numbers are written out with a blank between them. The farray index starts at 1.
      for (int i = 1; i <= 126; ++i) line += (i > 1 ? " " : "") + std::to_string(itone(i));
      std::cout << line << "\n";
    } else {
      std::string line;
      // Each of the 12 values brings its own trailing blank, so the message text can follow
      // directly.
      for (int i = 1; i <= 12; ++i) line += std::to_string(dat(i)) + " ";
      std::cout << line << msgsent.trimmed() << "\n";
    }
  }
  return 0;
}

int payload(const options& o) { return show_messages(o, false); }
int tones(const options& o) { return show_messages(o, true); }

// Parses and checks all signals before any audio is made, so a bad one ends the run without
// touching the output file.
int period(const options& o) {
  std::vector<jt65::synth_signal> signals;
  for (const std::string& a : o.args) {
    jt65::synth_signal s;
    std::string error;
    if (!jt65::parse_synth_signal(a, s, error)) return fail(error);
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 126> itone;
    // dat and itone serve only this check and are dropped; synth_period is given the parsed
    // signals.
    if (!jt65::synth_message(s.message, dat, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(s.message, msgsent.trimmed());
    signals.push_back(s);
  }
  std::vector<float> audio;
  std::string error;
  if (!jt65::synth_period(signals, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, jt65::kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_jt65 = {"jt65", payload, tones, period};

}  // namespace zv::synth
