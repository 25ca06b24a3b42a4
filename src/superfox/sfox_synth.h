// Test-signal synthesis of SuperFox frames: a standard message (Fox call,
// up to nine Hounds with reports or RR73, optional CQ, signature) packed
// as the receiver reads it, polar-encoded and sent as 151 FSK symbols.
//
// Units: sync-tone frequency in Hz, dt in s relative to the nominal start
// 0.5 s into the period, SNR in dB over the noise in 2500 Hz; audio in
// 16-bit sample units at 12000 samples/s.
// Thread rules: main thread (packing may touch the call-sign tables).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::sfox {

constexpr int kRr73 = 31;  // report code of RR73

struct hound {
  std::string call;
  int report = kRr73;  // -18..+12 dB, or kRr73
};

struct message {
  std::string fox;
  std::vector<hound> hounds;  // at most nine; at most four with reports
  bool cq = false;
  std::uint32_t signature = 0;  // 20 bits
};

// Parses "FOX [HOUND REPORT]... [CQ] [SIG=n]", REPORT being RR73 or a
// signed number of dB.  False with a reason on a malformed text.
bool parse_message(std::string_view text, message& m, std::string& error);

// The frame at every stage: 329 payload bits ('0'/'1'), the 50
// information symbols in message order (47 payload + 3 check), the
// 128-symbol codeword and the 151 channel tones (0 the sync tone, v + 1
// data tone v).
struct frame {
  std::string payload_bits;
  std::array<std::uint8_t, 50> symbols50{};
  std::array<std::uint8_t, 128> codeword{};
  std::array<int, 151> tones{};
};

// Packs and encodes; false with a reason when a call does not pack or
// the Hounds do not fit the slots.
bool make_frame(const message& m, frame& f, std::string& error);
// Frame of 50 information symbols (message order).
void frame_from_symbols(const std::array<std::uint8_t, 50>& symbols50, frame& f);

// Adds the frame at sync-tone frequency fsync, time offset dt and the
// SNR to audio (any length; samples outside it are dropped), with the
// carrier phase `phase` [rad].
void add_frame(const frame& f, float fsync, float dt, float snr_db, float phase,
               std::vector<float>& audio);

}  // namespace zv::sfox
