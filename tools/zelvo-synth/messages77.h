// The message handling FT8 and FT4 share in zelvo-synth: both pack a
// message into a 77-bit payload, the text it unpacks to and one tone
// digit per channel symbol; only the packer and the symbol count differ.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "dsp/synth_signal.h"
#include "support/farray.h"
#include "support/fstr.h"
#include "synth_modes.h"

namespace zv::synth {

// pack(message, c77, msgsent, itone, error) -> false with a reason when the
// message cannot be packed.
template <int Nsym, class Pack>
int show_77bit_messages(const options& o, bool tones, Pack pack) {
  if (o.args.empty()) return fail("no message given");
  for (const std::string& m : o.args) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, Nsym> itone;
    std::string error;
    if (!pack(m, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(m, msgsent.trimmed());
    if (tones)
      std::cout << tone_digits(itone.data(), Nsym) << "\n";
    else
      std::cout << c77.view() << " " << msgsent.trimmed() << "\n";
  }
  return 0;
}

// Parses every SIGNAL into signals and packs its message, warning where it
// is sent as another text.  Returns 0, or the exit code of the first
// failure.
template <int Nsym, class Pack>
int parse_77bit_signals(const options& o, Pack pack, std::vector<synth_signal>& signals) {
  for (const std::string& a : o.args) {
    synth_signal s;
    std::string error;
    if (!parse_synth_signal(a, s, error)) return fail(error);
    signals.push_back(s);
  }
  for (const synth_signal& s : signals) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, Nsym> itone;
    std::string error;
    if (!pack(s.message, c77, msgsent, itone, error)) return fail(error);
    warn_if_sent_differently(s.message, msgsent.trimmed());
  }
  return 0;
}

}  // namespace zv::synth
