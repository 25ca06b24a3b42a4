// FT8: 79 tones of 1920 samples in a 180,000-sample period, nominal start
// 0.5 s into it.
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"
#include "messages77.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

// The shared helpers know only this one call, so synth_prepare runs here ahead of each
// synth_message, and payload, tones and period need no set-up of their own.
bool pack(std::string_view message, fstr<77>& c77, fstr<37>& msgsent, farray<int, 1, 79>& itone,
          std::string& error) {
  ft8::synth_prepare();
  return ft8::synth_message(message, c77, msgsent, itone, error);
}

int payload(const options& o) { return show_77bit_messages<79>(o, false, pack); }
int tones(const options& o) { return show_77bit_messages<79>(o, true, pack); }

int period(const options& o) {
  std::vector<ft8::synth_signal> signals;
  // The helper packs each message only to check it and drops the tones; synth_period gets the
  // signals as parsed. A bad message thus ends the run before any audio is made.
  if (const int rc = parse_77bit_signals<79>(o, pack, signals); rc != 0) return rc;
  std::vector<float> audio;
  std::string error;
  if (!ft8::synth_period(signals, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, ft8::kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_ft8 = {"ft8", payload, tones, period};

}  // namespace zv::synth
