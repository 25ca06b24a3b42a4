/*
 * Turns a typed message into a SuperFox test signal: parse_message fills a message, make_frame
 * packs it into 329 bits and 50 symbols and passes these to frame_from_symbols for encoding and
 * tone numbers, and add_frame mixes the tones into an audio buffer. No state is kept here between
 * calls; the message and frame structs carry the data. The bit positions must match those
 * sfox_unpack reads.
 */
#include "superfox/sfox_synth.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "codec/packjt77.h"
#include "dsp/synth_signal.h"
#include "superfox/superfox.h"
#include "support/fstr.h"

namespace zv::sfox {

namespace {

constexpr int kNsps = 1024;
constexpr double kBaud = 12000.0 / kNsps;  // 11.71875 Hz

// Bit positions count from 1 as in the payload layout, most significant bit first: width 5 and v 6
// write 00110.
void put_bits(std::string& bits, int first, int width, unsigned long long v) {
  for (int i = width - 1; i >= 0; --i) bits[static_cast<std::size_t>(first - 1 + (width - 1 - i))] = static_cast<char>('0' + ((v >> i) & 1));
}

bool pack_call(const std::string& call, int& n28, std::string& error) {
  fstr<13> c13(call);
  pack28(c13, n28, 0);
  if (n28 < 0 || call.empty() || call.size() > 13) {
    error = "cannot pack call \"" + call + "\"";
    return false;
  }
  return true;
}

}  // namespace

bool parse_message(std::string_view text, message& m, std::string& error) {
  m = message{};
  std::istringstream in{std::string(text)};
  std::vector<std::string> w;
  for (std::string s; in >> s;) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    w.push_back(s);
  }
  if (w.empty()) {
    error = "empty SuperFox message";
    return false;
  }
  m.fox = w[0];
  for (std::size_t i = 1; i < w.size(); ++i) {
    if (w[i] == "CQ") {
      m.cq = true;
    } else if (w[i].rfind("SIG=", 0) == 0) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(w[i].c_str() + 4, &end, 10);
      // A bare "SIG=" has size 4 and would otherwise parse as 0; "SIG=-1" wraps to the largest
      // unsigned long and fails the range test.
      if (*end != '\0' || w[i].size() == 4 || v > 0xFFFFFul) {
        error = "signature must be 0.." + std::to_string(0xFFFFF) + ": \"" + w[i] + "\"";
        return false;
      }
      m.signature = static_cast<std::uint32_t>(v);
    } else {
      if (i + 1 >= w.size()) {
        error = "Hound \"" + w[i] + "\" has no report";
        return false;
      }
      hound h{w[i], kRr73};
      // Advancing i here consumes the Hound and its report as a pair.
      const std::string& r = w[++i];
      if (r != "RR73") {
        char* end = nullptr;
        const long v = std::strtol(r.c_str(), &end, 10);
        if (r.empty() || *end != '\0' || v < -18 || v > 12) {
          error = "report must be RR73 or -18..+12: \"" + r + "\"";
          return false;
        }
        h.report = static_cast<int>(v);
      }
      m.hounds.push_back(h);
    }
  }
  return true;
}

void frame_from_symbols(const std::array<std::uint8_t, 50>& symbols50, frame& f) {
  f.symbols50 = symbols50;
  std::uint8_t x[50];
  // qpc_encode takes the symbols in the reverse of message order, so x[0] is the last check
  // symbol.
  for (int i = 0; i < 50; ++i) x[i] = symbols50[static_cast<std::size_t>(49 - i)];
  qpc_encode(f.codeword.data(), x);
  int k = 0;
  for (int j = 1; j <= 151; ++j) {
    bool sync = false;
    for (int s : isync) sync = sync || s == j;
    // The pre-increment skips codeword[0], which is not sent. Slots 1 and 2 are sync, so slot 3
    // carries codeword[1], and the last data slot carries codeword[127].
    f.tones[static_cast<std::size_t>(j - 1)] = sync ? 0 : f.codeword[static_cast<std::size_t>(++k)] + 1;
  }
}

bool make_frame(const message& m, frame& f, std::string& error) {
  // RR73 Hounds fill slots 1..5 first; reports go to slots 6..9, which
  // also take the RR73 Hounds that do not fit.
  std::vector<const hound*> rr, rpt;
  for (const hound& h : m.hounds) (h.report == kRr73 ? rr : rpt).push_back(&h);
  // RR73 Hounds beyond five share four slots with the reports: seven RR73 and two reports need 2 +
  // 2 and fit, while a third report makes five and is refused.
  if (m.hounds.size() > 9 || rpt.size() > 4 || rpt.size() + (rr.size() > 5 ? rr.size() - 5 : 0) > 4) {
    error = "at most nine Hounds, at most four of them with reports";
    return false;
  }
  // Slots left unfilled stay zero, a call code that sfox_unpack skips.
  std::string bits(329, '0');
  int n28 = 0;
  if (!pack_call(m.fox, n28, error)) return false;
  put_bits(bits, 1, 28, static_cast<unsigned>(n28));
  int slot = 1;
  for (std::size_t i = 0; i < rr.size() && slot <= 5; ++i, ++slot) {
    if (!pack_call(rr[i]->call, n28, error)) return false;
    put_bits(bits, 28 * slot + 1, 28, static_cast<unsigned>(n28));
  }
  std::vector<const hound*> late(rpt);
  for (std::size_t i = 5; i < rr.size(); ++i) late.push_back(rr[i]);
  slot = 6;
  for (const hound* h : late) {
    if (!pack_call(h->call, n28, error)) return false;
    put_bits(bits, 28 * slot + 1, 28, static_cast<unsigned>(n28));
    // Reports -18..+12 become 0..30, which leaves 31 free for RR73.
    const int code = h->report == kRr73 ? kRr73 : h->report + 18;
    put_bits(bits, 281 + 5 * (slot - 6), 5, static_cast<unsigned>(code));
    ++slot;
  }
  put_bits(bits, 306, 1, m.cq ? 1 : 0);
  put_bits(bits, 307, 20, m.signature);
  put_bits(bits, 327, 3, 0);  // i3 0: standard message

  std::array<std::uint8_t, 50> s50{};
  for (int s = 0; s < 47; ++s) {
    int v = 0;
    for (int k = 0; k < 7; ++k) v = 2 * v + (bits[static_cast<std::size_t>(7 * s + k)] - '0');
    s50[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(v);
  }
  // The hash covers the 47 payload symbols, so they must be final by now; its low 21 bits become
  // three 7-bit symbols, high part first.
  const std::uint32_t h = nhash2(s50.data(), 47, 571) & 0x1FFFFFu;
  s50[47] = static_cast<std::uint8_t>(h >> 14);
  s50[48] = static_cast<std::uint8_t>((h >> 7) & 127);
  s50[49] = static_cast<std::uint8_t>(h & 127);
  frame_from_symbols(s50, f);
  f.payload_bits = bits;
  return true;
}

void add_frame(const frame& f, float fsync, float dt, float snr_db, float phase,
               std::vector<float>& audio) {
  const double amp = synth_amplitude(snr_db);
  const long start = std::lround((0.5 + static_cast<double>(dt)) * 12000.0);
  // Continuous phase across symbol boundaries keeps the spectrum compact.
  double ph = phase;
  for (int j = 0; j < 151; ++j) {
    const double dphi = 2.0 * M_PI * (fsync + f.tones[static_cast<std::size_t>(j)] * kBaud) / 12000.0;
    for (int n = 0; n < kNsps; ++n) {
      // With dt = -1 start is -6000: the first 6000 samples are dropped, but the phase still
      // advances through them.
      const long i = start + static_cast<long>(j) * kNsps + n;
      if (i >= 0 && i < static_cast<long>(audio.size())) audio[static_cast<std::size_t>(i)] += static_cast<float>(amp * std::cos(ph));
      ph = std::fmod(ph + dphi, 2.0 * M_PI);
    }
  }
}

}  // namespace zv::sfox
