// The pure rules of FT8 scheduling: how many sections, how the band is
// split between them, which sub-band each thread takes, and the period
// bookkeeping around the sections.
//
// Frequencies in Hz; sections and sub-bands are numbered 1..n.
#pragma once

#include <vector>

#include "state/ft8_mod1.h"

namespace zv {

inline constexpr int kMaxSections = 24;

// Section count from the request's nft8threads and the processor count.
int ft8_section_count(int nft8threads, int nprocs);

struct subband {
  int lo, hi;  // inclusive
};
// Splits nfa..nfb into n sub-bands (n = 1..24).
std::vector<subband> ft8_subbands(int nfa, int nfb, int n);

// Sub-band numbers in the order the sections are offered to threads: the
// middle of the band first.
std::vector<int> ft8_section_order(int n);

// Period rotation by the second of the period start.  firstsd: no
// history has been cleared yet (cleared here).
void ft8_rotate_periods(ft8_mod1_t& s, int nsec, bool& firstsd);

// Merges the messages to mycall counted by sections 1..numthreads into
// incall (newest first), never more than each section's slice.
void ft8_merge_incall(ft8_mod1_t& s, int numthreads);

}  // namespace zv
