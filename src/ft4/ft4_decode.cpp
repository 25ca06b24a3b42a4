// FT4 decoder control: up to three rounds over the period, each listing
// candidates, searching and decoding them and subtracting what decodes, so
// that a later round sees the signals the earlier ones covered.
#include "ft4/ft4_decode.h"

#include "ft4/ft4_accept.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_passes.h"
#include "ft4/ft4_rounds.h"
#include "ft4/ft4_search.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "support/fmath.h"

namespace zv {

namespace {

constexpr float kSyncMin = 1.2f;

// Cuts a call at a NUL: the NUL and everything after it become blanks.
void cut_at_nul(fstr<12>& call) {
  for (int i = 1; i <= 12; ++i) {
    if (call(i) == '\0') {
      for (int j = i; j <= 12; ++j) call(j) = ' ';
      return;
    }
  }
}

}  // namespace

using namespace ft4;

void ft4_decoder::decode(ft4_callback cb, int nqsoprogress, int nfqso, int nfa, int nfb,
                         int nft4depth, bool lhintoff, bool lswl, int nsec) {
  callback = cb;
  ft4_ap_tables();
  cut_at_nul(ft8_mod1.mycall);
  cut_at_nul(ft8_mod1.hiscall);
  ft4_refresh_apbits();

  const int maxrounds = nft4depth == 1 ? 1 : 3;
  pass_settings ps;
  ps.nqsoprogress = nqsoprogress;
  ps.nfqso = nfqso;
  ps.nft4depth = nft4depth;
  ps.lhintoff = lhintoff;
  ps.losd = nft4depth != 1 && nft4depth != 2;
  ft4::ft4_acceptance call(*this, nfqso, nsec, nft4depth != 1);

  int nrecorded_round2 = 0;
  for (int iround = 1; iround <= maxrounds; ++iround) {
    if (!ft4_round_runs(iround, call.nrecorded(), nrecorded_round2)) return;
    if (iround == 2) nrecorded_round2 = call.nrecorded();

    candidates candidate;
    candidate.fill(0.0f);
    int ncand = 0;
    getcandidates4(static_cast<float>(nfa), static_cast<float>(nfb), kSyncMin, nfqso, kMaxcand,
                   candidate, ncand);
    int newdata = 1;
    for (int icand = 1; icand <= ncand; ++icand) {
      const float f0 = candidate(1, icand);
      if (ft4_mod1.lfilter && (nint(f0) < ft4_mod1.nfafilt || nint(f0) > ft4_mod1.nfbfilt)) continue;
      const float snrlin = candidate(2, icand) - 1.0f;
      ft4_search_candidate(f0, newdata, ft8_mod1.avexdt, lswl,
                           [&](const bit_metrics& bm, float f1, int itbest) {
                             call.set_candidate(snrlin, f1, itbest);
                             return ft4_decode_passes(bm, f1, ps, [&](const pass_decode& d) {
                               return call.accept(d);
                             });
                           });
    }
  }
}

}  // namespace zv
