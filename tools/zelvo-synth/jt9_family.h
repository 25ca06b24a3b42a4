// The JT9 and JT10 entries of zelvo-synth share everything but the tone
// set: these take jt10 to choose it.
#pragma once

#include "synth_modes.h"

namespace zv::synth {

int jt9_family_payload(const options& o, bool jt10);
int jt9_family_tones(const options& o, bool jt10);
int jt9_family_period(const options& o, bool jt10);

}  // namespace zv::synth
