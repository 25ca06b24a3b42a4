// zelvo-synth: test signals for the decoding engine.
//
//   zelvo-synth [--mode ft8] [--seed N] [--no-noise] [--list FILE] -o OUT.wav SIGNAL...
//   zelvo-synth --payload MESSAGE...
//   zelvo-synth --tones MESSAGE...
//
// A SIGNAL is "FREQ_HZ DT_S SNR_DB MESSAGE", for example
// "1500 0.2 -15 CQ K1ABC FN42".  The output is one receive period of
// 16-bit mono audio at 12000 samples/s.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ft8/ft8_synth.h"

namespace {

using namespace zv;

constexpr int kUsage = 2;
constexpr int kFail = 1;

void usage(std::ostream& os) {
  os << "usage: zelvo-synth [--mode ft8] [--seed N] [--no-noise] [--list FILE] -o OUT.wav "
        "SIGNAL...\n"
        "       zelvo-synth --payload MESSAGE...\n"
        "       zelvo-synth --tones MESSAGE...\n"
        "SIGNAL is \"FREQ_HZ DT_S SNR_DB MESSAGE\": tone-0 frequency, start relative to the\n"
        "mode's nominal start (FT8: 0.5 s into the period), SNR in a 2500-Hz bandwidth.\n";
}

int fail(const std::string& what) {
  std::cerr << "zelvo-synth: " << what << "\n";
  return kFail;
}

// Warns when the message will be received as another text than given.
void warn_if_changed(const std::string& message, const fstr<37>& msgsent) {
  const std::string want = ft8::normalised_message(message);
  const std::string got(msgsent.trimmed());
  if (want != got)
    std::cerr << "zelvo-synth: \"" << message << "\" is sent as \"" << got << "\"\n";
}

int show_messages(const std::vector<std::string>& messages, bool tones) {
  if (messages.empty()) return fail("no message given");
  ft8::synth_prepare();
  for (const std::string& m : messages) {
    fstr<77> c77;
    fstr<37> msgsent;
    farray<int, 1, 79> itone;
    std::string error;
    if (!ft8::synth_message(m, c77, msgsent, itone, error)) return fail(error);
    warn_if_changed(m, msgsent);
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

bool write_wav(const std::string& path, const std::vector<float>& audio, std::string& error) {
  // A clipped period would carry distorted signals at other SNRs than
  // asked for: refuse it rather than write it.
  std::vector<short> pcm(audio.size());
  long nclip = 0;
  for (std::size_t i = 0; i < audio.size(); ++i) {
    const long v = std::lround(audio[i]);
    if (v < -32768L || v > 32767L) ++nclip;
    pcm[i] = static_cast<short>(std::clamp(v, -32768L, 32767L));
  }
  if (nclip > 0) {
    error = "the period exceeds the 16-bit range (" + std::to_string(nclip) +
            " samples would clip); lower the SNR";
    return false;
  }
  SF_INFO info{};
  info.samplerate = ft8::kSynthRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    return false;
  }
  const sf_count_t n = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
  const int rc = sf_close(f);
  if (n != static_cast<sf_count_t>(pcm.size()) || rc != 0) {
    error = "cannot write " + path;
    std::remove(path.c_str());  // no half-written period left behind
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "ft8";
  std::string out;
  std::uint64_t seed = 1;
  bool noise = true;
  enum { synth, payload, tones } action = synth;
  std::vector<std::string> args;
  std::vector<std::string> lists;

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      usage(std::cout);
      return 0;
    } else if (a == "--mode") {
      if (!value(mode)) return usage(std::cerr), kUsage;
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return usage(std::cerr), kUsage;
      char* end = nullptr;
      seed = std::strtoull(s.c_str(), &end, 10);
      if (s.empty() || *end != '\0' || s[0] == '-') return fail("bad seed \"" + s + "\""), kUsage;
    } else if (a == "--no-noise") {
      noise = false;
    } else if (a == "-o") {
      if (!value(out)) return usage(std::cerr), kUsage;
    } else if (a == "--list") {
      std::string file;
      if (!value(file)) return usage(std::cerr), kUsage;
      lists.push_back(file);
    } else if (a == "--payload") {
      action = payload;
    } else if (a == "--tones") {
      action = tones;
    } else if (a.size() > 1 && a[0] == '-' && a.find(' ') == std::string::npos &&
               !(a[1] >= '0' && a[1] <= '9') && a[1] != '.') {
      std::cerr << "zelvo-synth: unknown option " << a << "\n";
      usage(std::cerr);
      return kUsage;
    } else {
      args.push_back(a);
    }
  }

  if (mode != "ft8") return fail("mode \"" + mode + "\" is not supported (ft8)"), kUsage;
  if (action != synth) return show_messages(args, action == tones);

  for (const std::string& file : lists) {
    std::ifstream in(file);
    if (!in) return fail("cannot read " + file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      args.push_back(line);
    }
  }
  if (out.empty()) return fail("no output file (-o OUT.wav)"), kUsage;

  std::vector<ft8::synth_signal> signals;
  for (const std::string& a : args) {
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
    warn_if_changed(s.message, msgsent);
  }

  std::vector<float> audio;
  std::string error;
  if (!ft8::synth_period(signals, seed, noise, audio, error)) return fail(error);
  if (!write_wav(out, audio, error)) return fail(error);
  return 0;
}
