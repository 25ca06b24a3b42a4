// JT10: the JT9 frame with ten tones 6.944 Hz apart, tones 0 and 1 for
// sync.
#include "jt9_family.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

int payload(const options& o) { return jt9_family_payload(o, true); }
int tones(const options& o) { return jt9_family_tones(o, true); }
int period(const options& o) { return jt9_family_period(o, true); }

}  // namespace

extern const mode mode_jt10 = {"jt10", payload, tones, period};

}  // namespace zv::synth
