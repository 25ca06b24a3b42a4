// The FT4 frame and its constant tables.
//
// 103 channel symbols of 576 samples at 12000 samples/s, four tones 20.833
// Hz apart.  Four sync groups of four symbols stand at symbols 1-4, 34-37,
// 67-70 and 100-103; the 87 data symbols fill 5-33, 38-66 and 71-99, two
// code bits each through the Gray map.  Before encoding the 77 message
// bits are XORed with a fixed scrambling vector, so that an all-zero
// message does not send a run of equal tones.
//
// The decoder works on a baseband of 666.67 samples/s (one sample per 18
// audio samples, 32 per symbol).
//
// Thread rules: constants only.
#pragma once

#include <array>
#include <cstdint>

namespace zv::ft4 {

inline constexpr int kNsym = 103;        // channel symbols
inline constexpr int kNsps = 576;        // audio samples per symbol
inline constexpr int kNmax = 73728;      // samples of dd4 (6.144 s)
inline constexpr int kNdown = 18;        // audio samples per baseband sample
inline constexpr int kNss = 32;          // baseband samples per symbol
inline constexpr int kNdownLen = 4096;   // baseband length (0..4095)
inline constexpr int kNframe = 3296;     // baseband samples of one frame
inline constexpr int kNwaveSub = 60480;  // (103 + 2) * 576: frame with both smooth ends

// Sync group g (1..4): its first symbol and its tones.
inline constexpr std::array<int, 4> kSyncStart = {1, 34, 67, 100};
inline constexpr std::array<std::array<int, 4>, 4> kIcos4 = {{
    {0, 1, 3, 2},  // icos4a
    {1, 0, 2, 3},  // icos4b
    {2, 3, 1, 0},  // icos4c
    {3, 2, 0, 1},  // icos4d
}};

// Tone of the 2-bit value 2*b1 + b2.
inline constexpr std::array<int, 4> kGraymap = {0, 1, 3, 2};

// Scrambling vector: bit i (1..77) is character i - 1.
inline constexpr char kScramble77[] =
    "01001010010111101000100110110100101100001000101001111001010101011011111000101";

inline int scramble_bit(int i) { return kScramble77[i - 1] - '0'; }

// Channel symbol (1..103) of data symbol j (1..87).
inline constexpr int data_symbol(int j) { return j <= 29 ? j + 4 : (j <= 58 ? j + 8 : j + 12); }

// The tone of the 0-based position k (0..3) of sync group g (0..3).
inline constexpr int sync_tone(int g, int k) { return kIcos4[static_cast<std::size_t>(g)][static_cast<std::size_t>(k)]; }

}  // namespace zv::ft4
