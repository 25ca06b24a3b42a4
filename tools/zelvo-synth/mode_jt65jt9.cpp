// JT65 and JT9 in one interval: each SIGNAL names its mode first,
// "jt65 FREQ_HZ DT_S SNR_DB MESSAGE" or "jt9 FREQ_HZ DT_S SNR_DB MESSAGE".
// Payloads and tones are those of --mode jt65 and --mode jt9.
#include <random>
#include <string>
#include <vector>

#include "dsp/synth_signal.h"
#include "jt65/jt65_synth.h"
#include "jt9/jt9_synth.h"
#include "synth_modes.h"

namespace zv::synth {
namespace {

int payload(const options&) { return fail("--payload: use --mode jt65 or --mode jt9"); }
int tones(const options&) { return fail("--tones: use --mode jt65 or --mode jt9"); }

int period(const options& o) {
  std::vector<jt65::synth_signal> s65;
  std::vector<jt9::synth_signal> s9;
  for (const std::string& a : o.args) {
    const std::size_t p = a.find_first_not_of(" \t");
    const std::size_t e = a.find_first_of(" \t", p == std::string::npos ? 0 : p);
    const std::string word = p == std::string::npos ? "" : a.substr(p, e - p);
    const std::string rest = e == std::string::npos ? "" : a.substr(e);
    std::string error;
    if (word == "jt65") {
      jt65::synth_signal s;
      if (!jt65::parse_synth_signal(rest, s, error)) return fail(error);
      s65.push_back(s);
    } else if (word == "jt9") {
      jt9::synth_signal s;
      if (!jt9::parse_synth_signal(rest, s, error)) return fail(error);
      s9.push_back(s);
    } else {
      return fail("a signal must begin with jt65 or jt9: \"" + a + "\"");
    }
  }
  std::vector<float> audio(jt9::kSynthPeriodSamples, 0.0f);
  std::string error;
  if (!jt65::add_signals(s65, o.seed, audio.data(), static_cast<int>(audio.size()), error))
    return fail(error);
  std::mt19937_64 rng(o.seed + 1);
  if (!jt9::synth_add(s9, false, rng, audio, error)) return fail(error);
  if (o.noise) add_synth_noise(audio, rng);
  if (!write_wav(o.out, audio, jt9::kSynthRate, error)) return fail(error);
  return 0;
}

}  // namespace

extern const mode mode_jt65jt9 = {"jt65+jt9", payload, tones, period};

}  // namespace zv::synth
