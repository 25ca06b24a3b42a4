// Partner message tone tables: the messages the current partner can send
// to the operator, with their tones, for the known-message decoders and
// for the tone-match tests of the candidate decoder.
#include <string>
#include <utility>

#include "ft8/ft8.h"
#include "ft8/ft8_waveform.h"
#include "state/ft8_mod1.h"

namespace zv {

namespace {

std::string t(const fstr<12>& c) { return std::string(c.trimmed()); }

// Report field of partner message i (1..56).
std::string rpt(int i) {
  // Both digits are built by division and remainder, so i = 7 gives "07" and the report "-07"; i =
  // 30 goes through the second range as 4 and gives "R-04".
  auto two = [](int v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
  if (i <= 26) return "-" + two(i);
  if (i <= 52) return "R-" + two(i - 26);
  switch (i) {
    case 53: return "AA00";
    case 54: return "RRR";
    case 55: return "RR73";
    default: return "73";
  }
}

void tones_of(const std::string& text, farray<int, 1, 79>& itone) {
  int i3 = -1, n3 = -1;
  fstr<37> msgsent;
  farray<std::int8_t, 1, 77> msgbits;
  genft8_dec(fstr<37>(text), i3, n3, 0, msgsent, msgbits, itone);
}

// The 58 data tones: symbols 8-36, then 44-72.
template <typename F>
void data_tones(const farray<int, 1, 79>& itone, F&& put) {
  // j = 29 reads symbol 36 and j = 30 reads symbol 44, so the offset grows from 7 to 14 to step
  // over symbols 37 to 43.
  for (int j = 1; j <= 58; ++j) put(j, itone(j <= 29 ? j + 7 : j + 14));
}

void data_tones_of(const std::string& text, farray<int, 1, 58>& dt) {
  farray<int, 1, 79> itone;
  tones_of(text, itone);
  data_tones(itone, [&](int j, int v) { dt(j) = v; });
}

}  // namespace

// Fills three independent groups of tables from the calls in ft8_mod1: the hound messages, the
// messages of a nonstandard partner call, and the 56 numbered messages with their reference
// waveform. A group whose condition fails keeps its earlier contents.
void tone8() {
  auto& m = ft8_mod1;
  const std::string my = t(m.mycall), his = t(m.hiscall);
  const std::string mybc = t(m.mybcall), hisbc = t(m.hisbcall);

  if (m.lhound && mybc.size() > 2 && hisbc.size() > 2) {
    const bool compound = m.hiscall.index("/") > 1;
    std::string signoff;
    if (m.lhiscallstd || (compound && m.lpelmix))
      signoff = mybc + " " + hisbc + " RR73";
    else if (m.lmshv)
      signoff = "<" + my + "> " + his + " RR73";
    else
      signoff = mybc + " " + hisbc + " RR73";
    data_tones_of(signoff, m.idtonefox73);
    data_tones_of(mybc + " RR73; " + mybc + " <" + his + "> -12", m.idtonespec);
  }

  if (!m.lhiscallstd && his.size() > 2) {
    data_tones_of("CQ " + m.hiscall.str(), m.idtonecqdxcns);
    data_tones_of("<AA1AAA> " + his + " 73", m.idtonedxcns73);
  }

  // With two nonstandard calls the 56 messages, their tones and csynce stay as the previous run
  // left them.
  if (!m.lmycallstd && !m.lhiscallstd) return;
  const std::string my14 = "<" + my + ">", his14 = "<" + his + ">";
  farray<int, 1, 79> itone, itone1;
  for (int i = 1; i <= 56; ++i) {
    const std::string plain = my + " " + his + " " + rpt(i);
    std::string tonetext = plain, display = plain;
    // Exactly one call is nonstandard here. Reports (i < 53) put that call in angle brackets,
    // while RRR, RR73 and 73 spell it out and bracket the standard one.
    if (m.lmycallstd != m.lhiscallstd) {
      if (i == 53) {
        tonetext = my14 + " " + m.hiscall.str();
        display = tonetext;
      } else if (m.lmycallstd) {
        tonetext = i < 53 ? my + " " + his14 + " " + rpt(i) : my14 + " " + his + " " + rpt(i);
      } else {
        tonetext = i < 53 ? my14 + " " + his + " " + rpt(i) : my + " " + his14 + " " + rpt(i);
      }
    }
    // Except for i = 53, the stored text is the plain form without brackets, so it can differ from
    // the text the tones were made from.
    m.msg(i) = display;
    tones_of(tonetext, itone);
    for (int k = 1; k <= 79; ++k) m.itone56(i, k) = itone(k);
    data_tones(itone, [&](int j, int v) { m.idtone56(i, j) = v; });
    if (i == 1) itone1 = itone;
  }

  farray<cfloat, 1, 2528> csig0;
  gen_ft8cwave(std::as_const(itone1).span(), 79, 32, 0.0f, csig0.span(), 2528);
  for (int k = 1; k <= 19; ++k)
    for (int i = 1; i <= 32; ++i) m.csynce(k, i) = csig0(224 + 32 * (k - 1) + i);
}

void tone8myc() { data_tones_of(t(ft8_mod1.mycall) + " AA1AAA FN25", ft8_mod1.idtonemyc); }

}  // namespace zv
