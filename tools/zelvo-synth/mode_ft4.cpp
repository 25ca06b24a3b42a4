// FT4: 103 tones of 576 samples in a 73,728-sample period, nominal start
// 0.5 s into it.
#include <iostream>
#include <string>
#include <vector>

#include "ft4/ft4_frame.h"
#include "ft4/ft4_synth.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

int show_messages(const options& o, bool tones) {
  if (o.args.empty()) return fail("no message given");
  for (const std::string& m : o.args) {
    fstr<77> c77;
    fstr<37> msgsent;
    ft4::tones itone;
    std::string error;
    if (!ft4::synth_message(m, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(m, msgsent.trimmed());
    if (tones) {
      std::string digits;
      for (int i = 1; i <= ft4::kNsym; ++i) digits += static_cast<char>('0' + itone(i));
      std::cout << digits << "\n";
    } else {
      std::cout << c77.view() << " " << msgsent.trimmed() << "\n";
    }
  }
  return 0;
}

int payload(const options& o) { return show_messages(o, false); }
int tones(const options& o) { return show_messages(o, true); }

int period(const options& o) {
  std::vector<synth_signal> signals;
  for (const std::string& a : o.args) {
    synth_signal s;
    std::string error;
    if (!parse_synth_signal(a, s, error)) return fail(error);
    signals.push_back(s);
  }
  for (const auto& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    ft4::tones itone;
    std::string error;
    if (!ft4::synth_message(s.message, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(s.message, msgsent.trimmed());
  }
  std::vector<float> audio;
  std::string error;
  if (!ft4::synth_period(signals, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_ft4 = {"ft4", payload, tones, period};

}  // namespace zv::synth
