// The shared-memory block the front end fills and the parameter record of
// one decode request.
//
// The block is little-endian and laid out as below; the engine only reads
// it.  Texts in the record are blank-padded 8-bit characters without a
// terminator, integers 32-bit signed, flags one byte (0 false, 1 true).
// Frequencies are audio frequencies in Hz, times as the field says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

namespace shm {
inline constexpr std::size_t kHostrealsOffset = 0;
inline constexpr std::size_t kHostrealsBytes = 5051980;  // the front end's own data
inline constexpr std::size_t kIaudioOffset = 5051980;    // int32 samples
inline constexpr std::size_t kRaudioOffset = 10811980;   // float samples
inline constexpr std::size_t kNaudio = 1440000;          // samples in each array (120 s)
inline constexpr std::size_t kParamsOffset = 16571980;
inline constexpr std::size_t kParamsBytes = 368;
inline constexpr std::size_t kBlockBytes = 16572348;
static_assert(kIaudioOffset + 4 * kNaudio == kRaudioOffset);
static_assert(kRaudioOffset + 4 * kNaudio == kParamsOffset);
static_assert(kParamsOffset + kParamsBytes == kBlockBytes);
}  // namespace shm

#pragma pack(push, 1)
struct params_t {
  char datetime[20];      // date and time of the period
  char mycall[12];        // own call
  char mybcall[12];       // own base call
  char hiscall[12];       // partner's call
  char hisbcall[12];      // partner's base call
  char actcall[64];       // comma-separated active calls
  char hisgrid[6];        // partner's grid
  char reserved1[42];
  std::int32_t nqsotol;   // Hz
  std::int32_t nqsoprogress;  // 0..5
  std::int32_t nftx;      // Hz
  std::int32_t nutc;      // hhmmss (FT8, FT4) or hhmm (JT modes)
  std::int32_t reserved2;
  std::int32_t nfqso;     // Hz
  std::int32_t nsamp8;    // JT9/JT10 take 8 x this many samples
  std::int32_t nfa;       // Hz
  std::int32_t nfqsojt9;  // Hz
  std::int32_t nfb;       // Hz
  std::int32_t nftol;     // Hz
  std::int32_t kin;       // samples received so far
  std::int32_t nhalfsym;  // 3456-sample blocks available
  std::int32_t njt9depth;
  std::int32_t ncandpct;
  std::int32_t nsync8pct;
  std::int32_t nft8passes;
  std::int32_t nft8swlpasses;
  std::int32_t ntxmode;   // 9 or 65
  std::int32_t nmode;     // 4, 8, 9, 10, 65, 74
  std::int32_t reserved3;
  std::int32_t ntrials;   // 1..8
  std::int32_t njt10depth;
  std::int32_t njt10effort;
  std::int32_t njt65dtwin;
  std::int32_t njt65level;
  std::int32_t nfmax65;   // Hz
  std::int32_t njt65xpass;
  std::int32_t njt65mult;
  std::int32_t nlasttx;   // 0 none, 1..6
  std::int32_t ndelay;    // tenths of a second
  std::int32_t nft8threads;  // 0 automatic
  std::int32_t nft8depth;
  std::int32_t nft4depth;
  std::int32_t ntoffset;
  std::int32_t nzerosec;  // s
  std::int32_t nsnrblock;
  std::int32_t nyymmdd;   // -1 today
  std::uint8_t ldiskdata;
  std::uint8_t lnewdat;
  std::uint8_t lagain;
  std::uint8_t lqsoonly;
  std::uint8_t lswl;
  std::uint8_t lfilter;
  std::uint8_t lhintoff;
  std::uint8_t lagcc;
  std::uint8_t lhint;
  std::uint8_t lkeephint;
  std::uint8_t lhintdiag;
  std::uint8_t llowsync;
  std::uint8_t lft8sens;
  std::uint8_t ltxing;
  std::uint8_t ltxtimer;
  std::uint8_t lhidetest;
  std::uint8_t lhidetelemetry;
  std::uint8_t ldupsnr;
  std::uint8_t lsuperfox;
  std::uint8_t lhound;
  std::uint8_t lhidehash;
  std::uint8_t lcommonft8b;
  std::uint8_t lmycallstd;
  std::uint8_t lhiscallstd;
  std::uint8_t lapmyc;
  std::uint8_t lresetdt;
  std::uint8_t lclearhash;
  std::uint8_t lenabledxcsearch;
  std::uint8_t lwidedxcsearch;
  std::uint8_t lmultinst;
  std::uint8_t lskiptx1;
  std::uint8_t lforcedt;
  std::uint8_t lfileshort;
  std::uint8_t lsuggest;
  std::uint8_t padding[2];
};
#pragma pack(pop)

// The record is copied byte for byte from the block: its size and every
// field's offset are part of the interface with the front end.
static_assert(sizeof(params_t) == shm::kParamsBytes);
#define ZV_PARAMS_AT(field, off) static_assert(offsetof(params_t, field) == (off), #field)
ZV_PARAMS_AT(datetime, 0x000);
ZV_PARAMS_AT(mycall, 0x014);
ZV_PARAMS_AT(mybcall, 0x020);
ZV_PARAMS_AT(hiscall, 0x02c);
ZV_PARAMS_AT(hisbcall, 0x038);
ZV_PARAMS_AT(actcall, 0x044);
ZV_PARAMS_AT(hisgrid, 0x084);
ZV_PARAMS_AT(reserved1, 0x08a);
ZV_PARAMS_AT(nqsotol, 0x0b4);
ZV_PARAMS_AT(nqsoprogress, 0x0b8);
ZV_PARAMS_AT(nftx, 0x0bc);
ZV_PARAMS_AT(nutc, 0x0c0);
ZV_PARAMS_AT(reserved2, 0x0c4);
ZV_PARAMS_AT(nfqso, 0x0c8);
ZV_PARAMS_AT(nsamp8, 0x0cc);
ZV_PARAMS_AT(nfa, 0x0d0);
ZV_PARAMS_AT(nfqsojt9, 0x0d4);
ZV_PARAMS_AT(nfb, 0x0d8);
ZV_PARAMS_AT(nftol, 0x0dc);
ZV_PARAMS_AT(kin, 0x0e0);
ZV_PARAMS_AT(nhalfsym, 0x0e4);
ZV_PARAMS_AT(njt9depth, 0x0e8);
ZV_PARAMS_AT(ncandpct, 0x0ec);
ZV_PARAMS_AT(nsync8pct, 0x0f0);
ZV_PARAMS_AT(nft8passes, 0x0f4);
ZV_PARAMS_AT(nft8swlpasses, 0x0f8);
ZV_PARAMS_AT(ntxmode, 0x0fc);
ZV_PARAMS_AT(nmode, 0x100);
ZV_PARAMS_AT(reserved3, 0x104);
ZV_PARAMS_AT(ntrials, 0x108);
ZV_PARAMS_AT(njt10depth, 0x10c);
ZV_PARAMS_AT(njt10effort, 0x110);
ZV_PARAMS_AT(njt65dtwin, 0x114);
ZV_PARAMS_AT(njt65level, 0x118);
ZV_PARAMS_AT(nfmax65, 0x11c);
ZV_PARAMS_AT(njt65xpass, 0x120);
ZV_PARAMS_AT(njt65mult, 0x124);
ZV_PARAMS_AT(nlasttx, 0x128);
ZV_PARAMS_AT(ndelay, 0x12c);
ZV_PARAMS_AT(nft8threads, 0x130);
ZV_PARAMS_AT(nft8depth, 0x134);
ZV_PARAMS_AT(nft4depth, 0x138);
ZV_PARAMS_AT(ntoffset, 0x13c);
ZV_PARAMS_AT(nzerosec, 0x140);
ZV_PARAMS_AT(nsnrblock, 0x144);
ZV_PARAMS_AT(nyymmdd, 0x148);
ZV_PARAMS_AT(ldiskdata, 0x14c);
ZV_PARAMS_AT(lnewdat, 0x14d);
ZV_PARAMS_AT(lagain, 0x14e);
ZV_PARAMS_AT(lqsoonly, 0x14f);
ZV_PARAMS_AT(lswl, 0x150);
ZV_PARAMS_AT(lfilter, 0x151);
ZV_PARAMS_AT(lhintoff, 0x152);
ZV_PARAMS_AT(lagcc, 0x153);
ZV_PARAMS_AT(lhint, 0x154);
ZV_PARAMS_AT(lkeephint, 0x155);
ZV_PARAMS_AT(lhintdiag, 0x156);
ZV_PARAMS_AT(llowsync, 0x157);
ZV_PARAMS_AT(lft8sens, 0x158);
ZV_PARAMS_AT(ltxing, 0x159);
ZV_PARAMS_AT(ltxtimer, 0x15a);
ZV_PARAMS_AT(lhidetest, 0x15b);
ZV_PARAMS_AT(lhidetelemetry, 0x15c);
ZV_PARAMS_AT(ldupsnr, 0x15d);
ZV_PARAMS_AT(lsuperfox, 0x15e);
ZV_PARAMS_AT(lhound, 0x15f);
ZV_PARAMS_AT(lhidehash, 0x160);
ZV_PARAMS_AT(lcommonft8b, 0x161);
ZV_PARAMS_AT(lmycallstd, 0x162);
ZV_PARAMS_AT(lhiscallstd, 0x163);
ZV_PARAMS_AT(lapmyc, 0x164);
ZV_PARAMS_AT(lresetdt, 0x165);
ZV_PARAMS_AT(lclearhash, 0x166);
ZV_PARAMS_AT(lenabledxcsearch, 0x167);
ZV_PARAMS_AT(lwidedxcsearch, 0x168);
ZV_PARAMS_AT(lmultinst, 0x169);
ZV_PARAMS_AT(lskiptx1, 0x16a);
ZV_PARAMS_AT(lforcedt, 0x16b);
ZV_PARAMS_AT(lfileshort, 0x16c);
ZV_PARAMS_AT(lsuggest, 0x16d);
ZV_PARAMS_AT(padding, 0x16e);
#undef ZV_PARAMS_AT

}  // namespace zv
