// FT8: 79 tones of 1920 samples in a 180,000-sample period, nominal start
// 0.5 s into it.
#include <iostream>
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

int show_messages(const options& o, bool tones) {
  if (o.args.empty()) return fail("no message given");
  ft8::synth_prepare();
  for (const std::string& m : o.args) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, 79> itone;
    std::string error;
    if (!ft8::synth_message(m, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(m, msgsent.trimmed());
    if (tones) {
      std::string digits;
      for (int i = 1; i <= 79; ++i) digits += static_cast<char>('0' + itone(i));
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
  std::vector<ft8::synth_signal> signals;
  for (const std::string& a : o.args) {
    ft8::synth_signal s;
    std::string error;
    if (!ft8::parse_synth_signal(a, s, error)) return fail(error);
    signals.push_back(s);
  }
  ft8::synth_prepare();
  for (const auto& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, 79> itone;
    std::string error;
    if (!ft8::synth_message(s.message, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(s.message, msgsent.trimmed());
  }
  std::vector<float> audio;
  std::string error;
  if (!ft8::synth_period(signals, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, ft8::kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_ft8 = {"ft8", payload, tones, period};

}  // namespace zv::synth
