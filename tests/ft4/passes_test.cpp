// FT4 decoding passes: which a-priori passes run on what is known of the
// own and partner's calls, and where those calls are kept.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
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
// of at the bits of a known call decodes this frame.  With `marked`,
// code bits 1 and 30 are 1 instead: the frame a pass would decode that
// took the "not available" marks of the a-priori codeword for bits.
bit_metrics metrics_with_zero_head(int nzero, bool marked = false) {
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>("K1ABC W9XYZ RR73"), i3, n3, c77, 0);
  message_bits bits;
  for (int i = 1; i <= 77; ++i) {
    const int mark = marked && (i == 1 || i == 30) ? 1 : 0;
    bits(i) = static_cast<std::int8_t>(i <= nzero ? (scramble_bit(i) + mark) % 2 : c77(i) - '0');
  }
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
    bool marked;
  } cases[] = {{0, 29, false}, {1, 58, false}, {3, 58, false}, {5, 58, false},
               {0, 29, true},  {1, 58, true},  {3, 58, true},  {5, 58, true}};
  for (const auto& k : cases) {
    ft4_ap = ft4_ap_t{};  // as at process start
    ft8_mod1.mycall.blank();
    ft8_mod1.hiscall.blank();
    ft4_ap_tables();
    ft4_refresh_apbits();
    EXPECT_EQ(decoding_passes(metrics_with_zero_head(k.nzero, k.marked), k.nqsoprogress),
              (std::vector<int>{0, 0, 0}))
        << "QSO progress " << k.nqsoprogress << (k.marked ? ", marked bits" : "");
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


// ---- Which passes run, and what each a-priori pass holds fixed ----------

// Bit metrics of a noiseless frame of the text, all three columns alike.
bit_metrics metrics_of(const std::string& text) {
  fstr<77> c77;
  int i3 = -1, n3 = -1;
  pack77(fstr<37>(text), i3, n3, c77, 0);
  message_bits bits;
  for (int i = 1; i <= 77; ++i) bits(i) = static_cast<std::int8_t>(c77(i) - '0');
  tones t;
  get_ft4_tones_from_77bits(bits, t);  // scrambles on the way
  bit_metrics bm;
  int badsync = -1;
  get_ft4_bitmetrics(ideal_frame(t), bm, badsync);
  EXPECT_EQ(badsync, 0) << text;
  return bm;
}

// Position in the bit metrics of code bit i (the sync groups left out).
int metric_row(int i) { return i <= 58 ? 8 + i : i <= 116 ? 16 + i : 24 + i; }

// Code bits first..last received with the wrong sign in every column.
void flip(bit_metrics& bm, int first, int last) {
  for (int i = first; i <= last; ++i)
    for (int k = 1; k <= 3; ++k) bm(metric_row(i), k) = -bm(metric_row(i), k);
}

struct pass_run {
  int nqsoprogress = 3;
  int nft4depth = 3;
  bool lhintoff = false;
  float f1 = 1500.0f;
};

// "type:message" of every pass that produced a message, all refused so
// that every pass runs; belief propagation alone.
std::vector<std::string> run_passes(const bit_metrics& bm, const pass_run& r) {
  pass_settings ps;
  ps.nqsoprogress = r.nqsoprogress;
  ps.nfqso = 1500;
  ps.nft4depth = r.nft4depth;
  ps.lhintoff = r.lhintoff;
  ps.losd = false;
  std::vector<std::string> out;
  ft4_decode_passes(bm, r.f1, ps, [&](const pass_decode& d) {
    out.push_back(std::to_string(d.iaptype) + ":" + std::string(d.message.trimmed()));
    return pass_verdict::rejected;
  });
  return out;
}

void set_ap_calls(const char* mycall, const char* hiscall) {
  ft8_mod1.mycall = mycall;
  ft8_mod1.hiscall = hiscall;
  ft4_ap_tables();
  ft4_refresh_apbits();
}

// On a clean frame every pass that runs decodes it unless its fixed bits
// contradict it, so the list of decoding passes shows the passes run: by
// depth, the hint switch, the QSO progress and the distance from the QSO
// frequency.
TEST(Ft4Passes, PassesRunByDepthHintsProgressAndDistance) {
  set_ap_calls("K1ABC", "W9XYZ");
  const std::string rr73 = "K1ABC W9XYZ RR73", cq = "CQ G4ABC IO91";
  const auto plain = [](const std::string& m) { return std::vector<std::string>(3, "0:" + m); };
  const auto with = [&](const std::string& m, std::vector<int> types) {
    std::vector<std::string> v = plain(m);
    for (int t : types) v.push_back(std::to_string(t) + ":" + m);
    return v;
  };
  const struct {
    const char* what;
    std::string message;
    pass_run run;
    std::vector<std::string> expected;
  } cases[] = {
      {"progress 3", rr73, {3, 3, false, 1500.0f}, with(rr73, {3, 6})},
      {"progress 5", rr73, {5, 3, false, 1500.0f}, with(rr73, {3, 2})},
      {"progress 5, CQ", cq, {5, 3, false, 1500.0f}, with(cq, {1})},
      {"progress 0", rr73, {0, 3, false, 1500.0f}, with(rr73, {2})},
      {"progress 0, CQ", cq, {0, 3, false, 1500.0f}, with(cq, {1})},
      {"progress 1", rr73, {1, 3, false, 1500.0f}, with(rr73, {2, 3})},
      {"depth 1", rr73, {3, 1, false, 1500.0f}, plain(rr73)},
      {"depth 1, CQ", cq, {0, 1, false, 1500.0f}, plain(cq)},
      {"depth 0 is not depth 1", rr73, {3, 0, false, 1500.0f}, with(rr73, {3, 6})},
      {"depth 2", rr73, {4, 2, false, 1500.0f}, with(rr73, {3, 6})},
      {"hints off", rr73, {3, 2, true, 1500.0f}, plain(rr73)},
      {"hints off, CQ", cq, {3, 2, true, 1500.0f}, with(cq, {1})},
      {"hints off at depth 1", cq, {3, 1, true, 1500.0f}, plain(cq)},
      {"50 Hz above", rr73, {3, 3, false, 1550.0f}, with(rr73, {3, 6})},
      {"50 Hz below", rr73, {3, 3, false, 1450.0f}, with(rr73, {3, 6})},
      {"50.5 Hz above", rr73, {3, 3, false, 1550.5f}, plain(rr73)},
      {"50.5 Hz below", rr73, {3, 3, false, 1449.5f}, plain(rr73)},
      {"far, own call only", rr73, {1, 3, false, 1700.0f}, with(rr73, {2})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_passes(metrics_of(c.message), c.run), c.expected) << c.what;
  }
}

// The a-priori passes find what the plain passes cannot: a frame whose
// leading code bits all arrived wrong decodes only in the pass that holds
// exactly the bits of the expected message that the frame shares.  A
// report from the partner needs the own and partner's calls (type 3)
// without the RR73 of type 6; a CQ needs the CQ field.  The RR73 frame
// also has a few parity bits wrong: fixing the calls alone (type 3)
// must not be enough to decode it, only the whole message (type 6).  The
// last wrong bit arrives far stronger than the rest, so that the code
// cannot put it right: the pass must hold every bit of its field.
TEST(Ft4Passes, EachApPassHoldsTheBitsOfItsExpectedMessage) {
  set_ap_calls("K1ABC", "W9XYZ");
  const struct {
    const char* message;
    int nwrong;         // leading code bits received wrong
    int nparity_wrong;  // parity bits from 92 on received wrong
    int nqsoprogress;
    std::vector<std::string> expected;
  } cases[] = {
      {"K1ABC W9XYZ R-12", 58, 0, 1, {"3:K1ABC W9XYZ R-12"}},
      {"K1ABC W9XYZ -07", 58, 0, 3, {"3:K1ABC W9XYZ -07"}},
      {"K1ABC W9XYZ RR73", 77, 10, 3, {"6:K1ABC W9XYZ RR73"}},
      {"K1ABC G4ABC -10", 29, 0, 0, {"2:K1ABC G4ABC -10"}},
      {"CQ G4ABC IO91", 29, 0, 0, {"1:CQ G4ABC IO91"}},
      {"CQ G4ABC IO91", 29, 0, 5, {"1:CQ G4ABC IO91"}},
  };
  for (const auto& c : cases) {
    bit_metrics bm = metrics_of(c.message);
    flip(bm, 1, c.nwrong);
    flip(bm, 92, 91 + c.nparity_wrong);
    for (int k = 1; k <= 3; ++k) bm(metric_row(c.nwrong), k) *= 50.0f;
    EXPECT_EQ(run_passes(bm, {c.nqsoprogress, 3, false, 1500.0f}), c.expected) << c.message;
  }
}

// Without a partner (a call of one or two characters) the a-priori
// codeword holds the own call twice; the passes that would fix the
// partner's bits must not run, or they would fabricate the own call in
// the partner's place.
TEST(Ft4Passes, NoPartnerNoPartnerPasses) {
  for (const char* partner : {"W9", ""}) {
    set_ap_calls("K1ABC", partner);
    bit_metrics bm = metrics_of("K1ABC K1ABC RR73");
    flip(bm, 1, 77);
    EXPECT_EQ(run_passes(bm, {3, 3, false, 1500.0f}), std::vector<std::string>{}) << partner;
    EXPECT_EQ(run_passes(bm, {1, 3, false, 1500.0f}), std::vector<std::string>{}) << partner;
  }
}

// Plain pass p works on metric column p: a frame that only one column
// demodulated is decoded once, whichever column it is.
TEST(Ft4Passes, EachPlainPassHasItsOwnMetrics) {
  set_ap_calls("K1ABC", "W9XYZ");
  const bit_metrics good = metrics_of("G4ABC DL1AB R-05");
  bit_metrics noise;
  std::mt19937 rng(4242u);
  std::printf("seed 4242\n");
  std::normal_distribution<float> g(0.0f, 1.0f);
  for (int i = 1; i <= 206; ++i)
    for (int k = 1; k <= 3; ++k) noise(i, k) = g(rng);
  for (int col = 1; col <= 3; ++col) {
    bit_metrics bm = noise;
    for (int i = 1; i <= 206; ++i) bm(i, col) = good(i, col);
    EXPECT_EQ(run_passes(bm, {0, 1, false, 1500.0f}), std::vector<std::string>{"0:G4ABC DL1AB R-05"})
        << "column " << col;
  }
}

// A pass hands on the descrambled payload with its type fields read from
// it: the acceptance steps choose their checks by them.
TEST(Ft4Passes, TypeFieldsAndBitsOfTheDecodedPayload) {
  set_ap_calls("K1ABC", "W9XYZ");
  for (const char* text : {"K1ABC W9XYZ R-12", "TNX BOB 73 GL", "TU; K1ABC W9XYZ 579 0013",
                           "K1ABC/P W9XYZ R JO62", "<K1ABC> PJ4/W9XYZ", "PJ4/W9XYZ <K1ABC> RR73",
                           "0123456789ABCDEF01", "K1ABC RR73; W9XYZ <G4ABC> -12"}) {
    SCOPED_TRACE(text);
    fstr<77> c77;
    int i3 = -1, n3 = -1;
    pack77(fstr<37>(text), i3, n3, c77, 0);
    pass_settings ps;
    ps.nft4depth = 1;
    std::vector<pass_decode> got;
    ft4_decode_passes(metrics_of(text), 1500.0f, ps, [&](const pass_decode& d) {
      got.push_back(d);
      return pass_verdict::finished;
    });
    ASSERT_EQ(got.size(), 1u);
    const pass_decode& d = got[0];
    for (int i = 1; i <= 77; ++i) ASSERT_EQ(d.bits(i), c77(i) - '0') << "bit " << i;
    EXPECT_EQ(d.i3, 4 * (c77(75) - '0') + 2 * (c77(76) - '0') + (c77(77) - '0'));
    EXPECT_EQ(d.n3, 4 * (c77(72) - '0') + 2 * (c77(73) - '0') + (c77(74) - '0'));
    EXPECT_EQ(d.nbit71, c77(71) - '0');
    EXPECT_EQ(d.iaptype, 0);
    EXPECT_TRUE(d.success);
  }
}

// A codeword of all zeros is what belief propagation returns for a frame
// with no signal at all; it carries no message and is never handed on.
TEST(Ft4Passes, AllZeroPayloadIsNoMessage) {
  set_ap_calls("K1ABC", "W9XYZ");
  bit_metrics bm;
  for (int i = 1; i <= 206; ++i)
    for (int k = 1; k <= 3; ++k) bm(i, k) = -1.0f;
  for (int q = 0; q <= 5; ++q)
    EXPECT_EQ(run_passes(bm, {q, 3, false, 1500.0f}), std::vector<std::string>{}) << q;
}

}  // namespace
}  // namespace zv
