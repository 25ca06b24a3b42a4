// What zelvo-synth asks of each mode it can synthesise.  A mode is one
// entry of synth_modes(); its functions live in a file of their own
// (mode_<name>.cpp) so that modes are added without touching the others.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::synth {

struct options {
  std::vector<std::string> args;  // SIGNALs, or MESSAGEs for --payload/--tones
  std::string out;                // output WAV path (synthesis only)
  std::uint64_t seed = 1;
  bool noise = true;
};

struct mode {
  const char* name;
  // One line per message: payload bits and the text as received.
  int (*payload)(const options&);
  // One line per message: the channel tones as digits (or numbers).
  int (*tones)(const options&);
  // Writes one receive period holding every SIGNAL to options.out.
  int (*period)(const options&);
};

const std::vector<mode>& synth_modes();

// Shared by the modes.
constexpr int kUsage = 2;
constexpr int kFail = 1;
int fail(const std::string& what);  // prints "zelvo-synth: what", returns kFail

// Warns on standard error when a message will be received as another
// text (`sent`) than given, blanks and letter case aside.
void warn_if_sent_differently(const std::string& message, std::string_view sent);

// tones(1..n), each 0..9, as one digit per symbol.
std::string tone_digits(const int* tones, int n);

// 16-bit mono WAV at `rate`; refuses a period that would clip.
bool write_wav(const std::string& path, const std::vector<float>& audio, int rate,
               std::string& error);

}  // namespace zv::synth
