// Tones of known messages through the reduced codec, and the follow-up
// tables of a heard message: the call pair as heard (addressee first,
// sender second) with every report, "R" report, RRR, RR73, 73 and the
// grid form, which is what the sender may transmit next in its parity.
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "codec/packjt77.h"
#include "ft8/ft8_waveform.h"
#include "ft8/ft8_known.h"
#include "ft8/known_messages_detail.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

// Reports +09 .. -26, then the same with a leading R, then RRR, RR73, 73.
std::array<fstr<4>, 75> make_followup_reports() {
  std::array<fstr<4>, 75> rpt;
  for (int i = 0; i < 36; ++i) {
    const int v = 9 - i;
    const std::string r = std::string(1, v >= 0 ? '+' : '-') + std::to_string(std::abs(v) / 10) +
                          std::to_string(std::abs(v) % 10);
    rpt[static_cast<std::size_t>(i)] = r;
    rpt[static_cast<std::size_t>(36 + i)] = "R" + r;
  }
  rpt[72] = "RRR";
  rpt[73] = "RR73";
  rpt[74] = "73";
  return rpt;
}

const std::array<fstr<4>, 75>& followup_reports() {
  static const std::array<fstr<4>, 75> rpt = make_followup_reports();
  return rpt;
}

}  // namespace

void genft8sd(const fstr<37>& msg, int& i3, int& n3, fstr<37>& msgsent,
              farray<std::int8_t, 1, 77>& msgbits, ft8_tones& itone) {
  i3 = -1;
  n3 = -1;
  fstr<77> c77;
  pack77sd(msg, i3, n3, c77);
  bool unpacked = false;
  unpack77sd(c77, msgsent, unpacked);
  tones_from_c77(c77, unpacked, msgsent, msgbits, itone);
}

void tonesd(const fstr<37>& msgd, bool lcq) {
  ft8_mod1_t& m = ft8_mod1;
  const int sec = ft8::this_section;
  farray<cfloat, 1, 2528> csig0;
  ft8_tones itone;
  farray<std::int8_t, 1, 77> msgbits;
  fstr<37> msgsent;
  int i3 = -1, n3 = -1;

  if (lcq) {
    genft8sd(msgd, i3, n3, msgsent, msgbits, itone);
    gen_ft8cwave(std::as_const(itone).span(), 79, 32, 0.0f, csig0.span(), 2528);
    auto& cq = m.csyncsdcq(sec);
    for (int k = 1; k <= 58; ++k)
      for (int i = 1; i <= 32; ++i) cq(k, i) = csig0(32 * (ft8::data_symbol(k) - 1) + i);
    return;
  }

  const ft8::msg_words w(msgd.view());
  fstr<12> c1, c2;
  if (w.w1.size() <= 12 && w.w2.size() <= 12) {
    c1 = w.w1;
    c2 = w.w2;
  }
  fstr<6> grid = "AA00";
  const std::string_view text = msgd.view();
  if (!ft8::contains(text, " RR73") && !ft8::contains(text, " 73") && w.w3.size() == 4 &&
      !ft8::starts_with(w.w3, "R+") && !ft8::starts_with(w.w3, "R-"))
    grid = w.w3;

  auto& msgs = m.msgsd76(sec);
  auto& tones = m.itone76(sec);
  auto& dtones = m.idtone76(sec);
  const std::string pair = cat({c1.trimmed(), " ", c2.trimmed(), " "});
  ft8_tones first;
  for (int i = 1; i <= 76; ++i) {
    const std::string_view tail =
        i <= 75 ? followup_reports()[static_cast<std::size_t>(i - 1)].view() : grid.view();
    msgs(i) = pair + std::string(tail);
    genft8sd(msgs(i), i3, n3, msgsent, msgbits, itone);
    for (int k = 1; k <= 79; ++k) tones(i, k) = itone(k);
    for (int j = 1; j <= 58; ++j) dtones(i, j) = itone(ft8::data_symbol(j));
    if (i == 1) first = itone;
  }

  gen_ft8cwave(std::as_const(first).span(), 79, 32, 0.0f, csig0.span(), 2528);
  auto& sd = m.csyncsd(sec);
  for (int k = 1; k <= 19; ++k)
    for (int i = 1; i <= 32; ++i) sd(k, i) = csig0(224 + 32 * (k - 1) + i);
}

}  // namespace zv
