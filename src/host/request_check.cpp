#include "host/request_check.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <string_view>

namespace zv {

namespace {

constexpr int kBandTop = 6000;  // Hz: the highest band edge the band measurements take
constexpr int kNaudio = 1440000;       // samples in the block's audio arrays

void clamp_field(std::string_view name, std::int32_t& v, field_range r) {
  if (v >= r.lo && v <= r.hi) return;
  const int was = v;
  v = std::clamp(v, r.lo, r.hi);
  std::cerr << " request field " << name << " = " << was << " outside " << r.lo << ".." << r.hi
            << "; using " << v << std::endl;
}

}  // namespace

field_range nfa_range() { return {0, 4900}; }

field_range nfb_range(int nfa) {
  // The noise measurement uses 512-point bins of 12000/512 Hz from
  // nfa*512/12000+1 to nfb*512/12000 and needs at least three of them.
  const int ia = nfa * 512 / 12000 + 1;
  const int lo = ((ia + 2) * 12000 + 511) / 512;
  return {lo, kBandTop};
}

field_range nsnrblock_range(int nmode) {
  // The measurement window ends at sample 3456 * nsnrblock of the buffer.
  return {1, nmode == 8 ? 52 : nmode == 4 ? 21 : 180};
}

field_range nhalfsym_range(int nmode) {
  // 3456-sample blocks of the mode's buffer; the JT9 searches take at most
  // 179 steps (the length of dd9), the JT10 search 184.
  switch (nmode) {
    case 8: return {0, 52};
    case 4: return {0, 21};
    case 10: return {0, 184};
    default: return {0, 179};
  }
}

field_range nsamp8_range(int nmode) {
  // The JT9 and JT10 downsamplers read 8 * nsamp8 samples of dd (dd9 in
  // mode 74).
  return {0, nmode == 74 ? 618624 / 8 : 624000 / 8};
}

bool decoded_mode(int nmode) {
  switch (nmode) {
    case 4: case 8: case 9: case 10: case 65: case 74: return true;
    default: return false;
  }
}

void check_request(params_t& p) {
  if (!decoded_mode(p.nmode))
    std::cerr << " request field nmode = " << p.nmode << " is not a mode this engine decodes;"
              << " nothing is decoded" << std::endl;
  clamp_field("nfa", p.nfa, nfa_range());
  clamp_field("nfb", p.nfb, nfb_range(p.nfa));
  // nfqso is passed as sent: the out-of-band test and the dual JT9
  // decoder's replacement judge the value itself, and each decoder that
  // indexes with it confines its own copy.
  clamp_field("kin", p.kin, {0, kNaudio});
  // A late start beyond the whole JT buffer (520 tenths of a second) has
  // no audio left to move; FT8 and FT4 cap it lower themselves.
  clamp_field("ndelay", p.ndelay, {INT_MIN, 520});
  clamp_field("nzerosec", p.nzerosec, {0, 60});
  clamp_field("nsnrblock", p.nsnrblock, nsnrblock_range(p.nmode));
  clamp_field("nhalfsym", p.nhalfsym, nhalfsym_range(p.nmode));
  clamp_field("nsamp8", p.nsamp8, nsamp8_range(p.nmode));
  // Outer FT8 passes: each is a full search of the sub-band.
  clamp_field("nft8passes", p.nft8passes, {0, 20});
  clamp_field("nft8swlpasses", p.nft8swlpasses, {0, 20});
  // nft8threads needs no clamp: the section count rule maps every value
  // outside 0..24 to one section.
  clamp_field("nqsoprogress", p.nqsoprogress, {0, 5});
  clamp_field("ntrials", p.ntrials, {0, 8});
  // Effort and multiplier scale step and trial budgets quadratically,
  // the JT10 depth linearly: far beyond these the Fano decoder runs long
  // enough on noise to find false free text.
  clamp_field("njt10effort", p.njt10effort, {0, 10});
  clamp_field("njt65mult", p.njt65mult, {0, 10});
  clamp_field("njt10depth", p.njt10depth, {0, 10});
  // Every JT65 pass from the tenth on repeats the ninth; a few more are
  // room enough, and the count stays far from wrapping.
  clamp_field("njt65xpass", p.njt65xpass, {INT_MIN, 10});
}

}  // namespace zv
