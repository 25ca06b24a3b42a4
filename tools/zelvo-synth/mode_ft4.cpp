// FT4: 103 tones of 576 samples in a 73,728-sample period, nominal start
// 0.5 s into it.
#include <string>
#include <vector>

#include "ft4/ft4_frame.h"
#include "ft4/ft4_synth.h"
#include "messages77.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

// ft4::synth_message serves as the packer directly, with no wrapper; kNsym fixes the size of its
// tone array and the number of digits printed.
int payload(const options& o) { return show_77bit_messages<ft4::kNsym>(o, false, ft4::synth_message); }
int tones(const options& o) { return show_77bit_messages<ft4::kNsym>(o, true, ft4::synth_message); }

int period(const options& o) {
  std::vector<synth_signal> signals;
  // A nonzero rc has already been reported by the helper, so it is only passed on.
  if (const int rc = parse_77bit_signals<ft4::kNsym>(o, ft4::synth_message, signals); rc != 0)
    return rc;
  std::vector<float> audio;
  std::string error;
  if (!ft4::synth_period(signals, o.seed, o.noise, audio, error)) return fail(error);
  if (!write_wav(o.out, audio, kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

// A const at namespace scope has internal linkage by default; extern lets synth_modes.cpp link to
// it.
extern const mode mode_ft4 = {"ft4", payload, tones, period};

}  // namespace zv::synth
