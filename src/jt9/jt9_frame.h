// The JT9 and JT10 transmission frame, shared by every routine of the
// JT9-family decoder and by its synthesiser.
//
// 85 symbols of 6912 samples at 12000 samples/s (0.576 s): 16 sync
// symbols at fixed positions and 69 data symbols of three code bits each.
// JT9 sends 9 tones 12000/6912 Hz apart (tone 0 sync, data on 1 + Gray
// code); JT10 sends 10 tones four times as far apart (tones 0 and 1 sync,
// data on 2 + Gray code).  A time offset dt puts symbol 1 at (1 + dt) s
// after the first sample of the buffer.
//
// Thread rules: constants and pure functions only.
#pragma once

#include <array>

#include "support/farray.h"

namespace zv::jt9 {

inline constexpr int kNsym = 85;        // symbols per transmission
inline constexpr int kNsync = 16;       // sync symbols
inline constexpr int kNdata = 69;       // data symbols
inline constexpr int kNsps = 6912;      // samples per symbol at 12000 Hz
inline constexpr int kNframe = kNsym * kNsps;  // 587,520 samples
inline constexpr int kNstep = 3456;     // half a symbol: the search's time step
inline constexpr int kNsps1500 = 864;   // samples per symbol at 1500 Hz
inline constexpr int kNspsdown = 16;    // samples per symbol in the baseband
inline constexpr int kNdown = 1512;     // baseband samples over the interval
inline constexpr int kNpts = 1360;      // frame samples in the baseband
inline constexpr float kSpacing9 = 1500.0f / 864.0f;   // JT9 tone spacing [Hz]
inline constexpr float kSpacing10 = 6000.0f / 864.0f;  // JT10 tone spacing [Hz]

// Sync positions among symbols 1..85, in order.
inline constexpr std::array<int, kNsync> kSyncPos = {1,  2,  5,  10, 16, 23, 33, 35,
                                                     51, 52, 55, 60, 66, 73, 83, 85};
// JT10: true where the sync symbol (in the order of kSyncPos) sends tone 0,
// false where it sends tone 1.
inline constexpr std::array<bool, kNsync> kSyncTone0 = {true,  false, true,  false, true,  false,
                                                        true,  false, false, true,  false, true,
                                                        false, true,  false, true};

// The 85-entry table isync: JT9 holds 1 at a sync position; JT10 holds 1
// where the sync tone is tone 0 and 2 where it is tone 1; 0 elsewhere.
farray<int, 1, kNsym> isync_table(bool jt10);
inline const farray<int, 1, kNsym>& isync9() {
  static const farray<int, 1, kNsym> t = isync_table(false);
  return t;
}
inline const farray<int, 1, kNsym>& isync10() {
  static const farray<int, 1, kNsym> t = isync_table(true);
  return t;
}

// The sync positions in half-symbol steps: ii2(k) = 2 isync(k) - 1.
inline int ii2(int k) { return 2 * kSyncPos[static_cast<std::size_t>(k - 1)] - 1; }

// The 69 Gray-coded data symbols (0..7) of the twelve 6-bit message words,
// as the transmitter forms them: tail, convolutional code, interleaving,
// three bits per symbol, Gray code.
void gray_symbols(const int* msgwords, int* isymgray);

// The 85 channel tones of the Gray-coded data symbols.
void channel_tones(const int* isymgray, bool jt10, int* itone85);

}  // namespace zv::jt9
