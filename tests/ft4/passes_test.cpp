// FT4 decoding passes: which a-priori passes run on what is known of the
// own and partner's calls, and where those calls are kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/packjt77.h"
#include "ft4/ft4_passes.h"
#include "ft4_test_util.h"
#include "state/ft4_ap.h"

namespace zv {
namespace {

using namespace ft4;
using namespace ft4test;

// Bit metrics of a noiseless frame whose first `nzero` code bits are 0:
// the payload is "K1ABC W9XYZ RR73" with its first nzero bits replaced
// by the scrambling vector.  A pass that holds those bits at 0 instead
// of at the bits of a known call decodes this frame.
bit_metrics metrics_with_zero_head(int nzero) {
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>("K1ABC W9XYZ RR73"), i3, n3, c77, 0);
  message_bits bits;
  for (int i = 1; i <= 77; ++i)
    bits(i) = static_cast<std::int8_t>(i <= nzero ? scramble_bit(i) : c77(i) - '0');
  tones t;
  get_ft4_tones_from_77bits(bits, t);
  bit_metrics bm;
  int badsync = -1;
  get_ft4_bitmetrics(ideal_frame(t), bm, badsync);
  EXPECT_EQ(badsync, 0);
  return bm;
}

// The a-priori types of the passes that produced a codeword, every
// message refused so that all passes run.
std::vector<int> decoding_passes(const bit_metrics& bm, int nqsoprogress) {
  pass_settings ps;
  ps.nqsoprogress = nqsoprogress;
  ps.nfqso = 1500;
  ps.nft4depth = 3;
  ps.losd = false;  // belief propagation alone: a pass decodes only what it should
  std::vector<int> types;
  ft4_decode_passes(bm, 1500.0f, ps, [&](const pass_decode& d) {
    types.push_back(d.iaptype);
    return pass_verdict::rejected;
  });
  return types;
}

// A listener's first request: no own call, no partner.  Nothing is known
// of the calls, so no pass may hold their bits; with bits that nobody set
// a pass would decode whatever frame happens to carry zeros there.
TEST(Ft4Passes, FirstRequestWithoutOwnCallRunsNoOwnCallPass) {
  const struct {
    int nqsoprogress;
    int nzero;  // leading code bits of the frame that are 0
  } cases[] = {{0, 29}, {1, 58}, {3, 58}, {5, 58}};
  for (const auto& k : cases) {
    ft4_ap = ft4_ap_t{};  // as at process start
    ft8_mod1.mycall.blank();
    ft8_mod1.hiscall.blank();
    ft4_ap_tables();
    ft4_refresh_apbits();
    EXPECT_EQ(decoding_passes(metrics_with_zero_head(k.nzero), k.nqsoprogress),
              (std::vector<int>{0, 0, 0}))
        << "QSO progress " << k.nqsoprogress;
  }
}

// The calls of the a-priori message are calls this station sends: after
// a request they resolve from their hashes when the engine unpacks its
// own messages (thread index above 25), and only then.
TEST(Ft4Passes, OwnAndPartnerCallsReachTheTransmitTables) {
  ft8_mod1.mycall = "K1ABC";
  ft8_mod1.hiscall = "W9XYZ";
  load_period({}, 1, false);
  fstr<13> c13;
  hash12(ihashcall("W9XYZ", 12), c13, 26);
  EXPECT_EQ(c13, fstr<13>("<...>")) << "before any request";

  decode_dd4();
  const struct {
    int bits;
    void (*lookup)(int, fstr<13>&, int);
  } tables[] = {{10, hash10}, {12, hash12}, {22, hash22}};
  for (const auto& t : tables) {
    t.lookup(ihashcall("W9XYZ", t.bits), c13, 26);
    EXPECT_EQ(c13, fstr<13>("<W9XYZ>")) << t.bits << "-bit hash";
    t.lookup(ihashcall("W9XYZ", t.bits), c13, 1);
    EXPECT_EQ(c13, fstr<13>("<...>")) << t.bits << "-bit hash, receive tables";
  }
  EXPECT_NE(ft4_ap.apbits(1), 99);
}

}  // namespace
}  // namespace zv
