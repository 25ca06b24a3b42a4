// The hint decoders of JT9 and JT10: expected messages scored against a
// candidate's data-tone powers when Fano decoding fails.
//
// Thread rules: each decoder's lists are private to it; the JT9 members
// run in the JT9 section (mode 74) or on the main thread, the JT10 members
// on the main thread.
#pragma once

#include "jt9/jt9_chain.h"
#include "jt9/jt9_driver.h"

namespace zv::jt9 {

// The chain by the number of the message last sent: on acceptance decoded
// holds the message, lhinted is true and ihintsym its channel symbols.
void run_hint_chain(const hint_settings& h, bool jt10, const sym69_t& ibest, const sym69_t& i2nd,
                    const s3_t& s3, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym);

}  // namespace zv::jt9
