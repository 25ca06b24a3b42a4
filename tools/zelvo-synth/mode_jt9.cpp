// JT9: 85 symbols of 6912 samples, nine tones 1.736 Hz apart, symbol 1 at
// (1 + dt) s into a 624,000-sample interval.  The JT10 entry reuses these
// functions with its own tone set.
#include <iostream>
#include <string>
#include <vector>

#include "codec/packjt.h"
#include "jt9/jt9_synth.h"
#include "jt9_family.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

// Warns when the message will be received as another text than given.
void warn_if_changed(const std::string& message, const fstr<22>& msgsent) {
  // The given text goes through fmtmsg first, so the comparison is between two formatted
  // 22-character fields, while the warning quotes the message as typed. iz is only there to
  // receive fmtmsg's second result.
  fstr<22> want(message);
  int iz = 0;
  fmtmsg(want, iz);
  if (want != msgsent)
    std::cerr << "zelvo-synth: \"" << message << "\" is sent as \"" << msgsent.trimmed() << "\"\n";
}

// Serves JT9 and JT10 alike: jt10 goes to synth_message, which makes the tones, and the printing
// is the same for both.
int show(const options& o, bool jt10, bool tones) {
  if (o.args.empty()) return fail("no message given");
  for (const std::string& m : o.args) {
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 85> itone;
    std::string error;
    if (!jt9::synth_message(m, jt10, dat, msgsent, itone, error)) return fail(error);
    warn_if_changed(m, msgsent);
    if (tones) {
      // One digit per symbol is enough for both modes: the nine JT9 tones end at 8 and the ten
      // JT10 tones at 9.
      std::cout << tone_digits(itone.data(), 85) << "\n";
    } else {
      for (int i = 1; i <= 12; ++i) std::cout << dat(i) << " ";
      std::cout << msgsent.trimmed() << "\n";
    }
  }
  return 0;
}

// The function pointers in mode take only the options and cannot carry the jt10 flag, so these
// wrappers fix it to false; mode_jt10.cpp has the same three with true.
int payload(const options& o) { return jt9_family_payload(o, false); }
int tones(const options& o) { return jt9_family_tones(o, false); }
int period(const options& o) { return jt9_family_period(o, false); }

}  // namespace

// These stand outside the unnamed namespace because mode_jt10.cpp calls them too.
int jt9_family_payload(const options& o, bool jt10) { return show(o, jt10, false); }
int jt9_family_tones(const options& o, bool jt10) { return show(o, jt10, true); }

int jt9_family_period(const options& o, bool jt10) {
  std::vector<jt9::synth_signal> signals;
  for (const std::string& a : o.args) {
    jt9::synth_signal s;
    std::string error;
    if (!jt9::parse_synth_signal(a, s, error)) return fail(error);
    farray<int, 1, 12> dat;
    fstr<22> msgsent;
    farray<int, 1, 85> itone;
    // Packs with the same jt10 value that synth_period gets below, so the check applies to the
    // tone set that is sent. The tones themselves are dropped.
    if (!jt9::synth_message(s.message, jt10, dat, msgsent, itone, error)) return fail(error);
    warn_if_changed(s.message, msgsent);
    signals.push_back(s);
  }
  std::vector<float> audio;
  std::string error;
  if (!jt9::synth_period(signals, jt10, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, jt9::kSynthRate, error)) return fail(error);
  return 0;
}

extern const mode mode_jt9 = {"jt9", payload, tones, period};

}  // namespace zv::synth
