/*
 * Decides what becomes of one decoded FT4 message: its signal is subtracted if wanted, repeats are
 * dropped, doubtful texts are rejected, and the rest goes to the callback. A message is recorded
 * before the plausibility checks, so a later copy of a rejected text ends as a duplicate.
 * Settings, the own call, decode counters and the list of pending special calls are shared through
 * ft4_mod1 and ft8_mod1. The word and bracket helpers work on blank-separated text and supply the
 * calls to be checked.
 */
#include "ft4/ft4_accept.h"

#include <cmath>
#include <string>

#include "codec/packjt77.h"
#include "ft4/ft4_dsp.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "support/fmath.h"
#include "validate/validate.h"

namespace zv::ft4 {

namespace {

bool starts_with(std::string_view m, std::string_view p) { return m.substr(0, p.size()) == p; }

std::string_view without_suffix(std::string_view w, std::string_view suffix) {
  if (w.size() >= suffix.size() && w.substr(w.size() - suffix.size()) == suffix)
    return w.substr(0, w.size() - suffix.size());
  return w;
}

// Deletes character i, moving the rest left and appending a blank.
void delete_char(fstr<37>& m, int i) {
  for (int j = i; j < 37; ++j) m(j) = m(j + 1);
  m(37) = ' ';
}

// These types are the ones that hidden() lets through only when they are addressed to the own
// call.
bool is_contest_type(int i3, int n3) {
  return (i3 == 0 && (n3 == 2 || n3 == 3 || n3 == 4)) || i3 == 3 || i3 >= 5;
}

// A hashed call that names nobody: the tables did not know the hash
// ("<...>"), or it matched the own call's hash while no own call is set
// ("<>").
bool unresolved_hash(std::string_view w) { return w == "<...>" || w == "<>"; }

// Reads bits first to last, both included, with the most significant first: 1, 0, 1 gives 5.
int bits_value(const message_bits& b, int first, int last) {
  int v = 0;
  for (int i = first; i <= last; ++i) v = 2 * v + b(i);
  return v;
}

}  // namespace

bool ft4_acceptance::is_duplicate(const fstr<37>& m) const {
  for (int i = 1; i <= nlisted_; ++i)
    if (decodes_(i) == m) return true;
  for (const fstr<37>& o : overflow_)
    if (o == m) return true;
  return false;
}

// Fills the fixed table first and then the overflow list; is_duplicate searches both, so no text
// is lost when the table is full.
void ft4_acceptance::record(const fstr<37>& m) {
  if (nlisted_ < kNdecodes)
    decodes_(++nlisted_) = m;
  else
    overflow_.push_back(m);
}

void ft4_acceptance::report(int nsnr, float xdt, const fstr<37>& m, const char* servis) const {
  self_.callback(self_, nsnr, xdt, f1_, fstr<26>(m.view()), fstr<4>(servis));
}

bool ft4_acceptance::hidden(const fstr<37>& m, int i3, int n3) const {
  const ft4_mod1_t& s = ft4_mod1;
  if (s.lhidetelemetry && i3 == 0 && n3 == 5) return true;
  if (!s.lhidetest) return false;
  if (is_contest_type(i3, n3)) {
    const fstr<12>& mycall = ft8_mod1.mycall;
    const int l = mycall.len_trim();
    // The added blank makes the whole first word match, so a longer call that merely begins with
    // the own call does not pass.
    if (l < 3 || m.sub(1, l + 1) != std::string(mycall.trimmed()) + " ") return true;
  }
  const std::string_view v = m.view();
  return starts_with(v, "CQ RU ") || starts_with(v, "CQ FD ") || starts_with(v, "CQ TEST ");
}

// A negative nfspecial marks a free slot. An entry within 2 of this frequency suppresses a second
// one, and with all 12 slots taken the new entry is dropped.
void ft4_acceptance::add_pending_special(const message_bits& bits) const {
  ft8_mod1_t& s = ft8_mod1;
  const int nf = static_cast<int>(f1_);
  for (int j = 1; j <= 12; ++j)
    if (std::abs(s.nfspecial(j) - nf) <= 2) return;
  for (int j = 1; j <= 12; ++j) {
    if (s.nfspecial(j) >= 0) continue;
    s.nfspecial(j) = nf;
    s.n10special(j) = bits_value(bits, 57, 66);
    s.nispecial(j) = (nsec_ == 0 || nsec_ == 15 || nsec_ == 30 || nsec_ == 45) ? 0 : 1;
    return;
  }
}

pass_verdict ft4_acceptance::accept(const pass_decode& d) {
  fstr<37> message = d.message;
  // A failed unpack may leave text behind; it is no decode.
  if (message.is_blank() || !d.success) return pass_verdict::rejected;

  // Done ahead of the duplicate test, so that a repeated message is still removed from the signal.
  if (lsubtract_) {
    message_bits scrambled = d.bits;  // the tones scramble their input
    tones itone;
    get_ft4_tones_from_77bits(scrambled, itone);
    subtractft4(itone, f1_, static_cast<float>(itbest_) / 666.67f);
  }

  const int i3 = d.i3, n3 = d.n3;
  // Judged before the brackets are removed, so a bracketed own call does not count as the own call
  // here. Hiding only suppresses the report; the decode is still recorded and counted.
  const bool lhidden = hidden(message, i3, n3);
  if (!(i3 == 0 && n3 == 0)) remove_brackets(message);

  if (is_duplicate(message)) return pass_verdict::finished;
  record(message);

  // The test keeps log10 away from zero and negative input. A snrlin_ of 1 gives -14.8, reported
  // as -15. Only nsnr has the floor of -21; the checks below use the unlimited xsnr.
  const float xsnr = snrlin_ > 0.0f ? 10.0f * std::log10(snrlin_) - 14.8f : -21.0f;
  const int nsnr = nint(std::max(-21.0f, xsnr));
  // itbest_ counts samples at 666.67 per second, and the offset is taken from 0.5 s: 333 gives
  // about 0.
  const float xdt = static_cast<float>(itbest_) / 666.67f - 0.5f;
  const std::string_view v = message.view();

  if (starts_with(v, "TU;") && nsnr < -15 && i3 == 3 && (n3 == 3 || n3 == 4)) {
    fstr<12> call1(word_of(v, 2)), call2(word_of(v, 3));
    bool falsedec = false;
    chkflscall(call1, call2, falsedec);
    if (falsedec) return pass_verdict::rejected;
  }
  // A weak decode whose two calls are both unresolved hashes offers
  // nothing to check it against; such lines come from noise (a period of
  // noise cut off by silence gives them), not from a station.
  const std::string_view unpacked = d.message.view();
  if (xsnr < -15.0f && unresolved_hash(word_of(unpacked, 1)) && unresolved_hash(word_of(unpacked, 2)))
    return pass_verdict::rejected;
  if (d.iaptype == 1 && xsnr < -15.0f) {
    int nbadcrc = 0;
    chkfalse8(message, i3, n3, nbadcrc, d.iaptype, false, xsnr, xdt, d.nbit71, 4);
    if (nbadcrc == 1) return pass_verdict::rejected;
  }
  if ((i3 == 1 || i3 == 2) && word_of(v, 3) == "R") {
    const std::string_view w1 = word_of(v, 1), w2 = word_of(v, 2);
    fstr<12> call1 = w1 == ft8_mod1.mycall.trimmed() ? std::string_view("CQ") : without_suffix(w1, "/R");
    fstr<12> call2 = without_suffix(w2, i3 == 1 ? "/R" : "/P");
    bool falsedec = false;
    chkflscall(call1, call2, falsedec);
    if (falsedec) return pass_verdict::rejected;
  }

  if (i3 == 0 && n3 == 1) {
    fstr<37> msg37_2;
    int nflag = 0;
    msgparser(message, msg37_2, nflag);
    if (nflag == 0) add_pending_special(d.bits);
    // One decode of this type gives two reported lines, with the same level, time offset and
    // frequency.
    report(nsnr, xdt, message, "1   ");
    report(nsnr, xdt, msg37_2, "1   ");
  } else if (!lhidden) {
    const char* servis = "    ";
    if (i3 == 0 && n3 == 0) servis = std::abs(nfqso_ - nint(f1_)) <= 10 ? ",   " : ".   ";
    report(nsnr, xdt, message, servis);
  }
  ft4_mod1.nft4decd += 1;
  ft8_mod1.sumxdtt(1) += xdt;
  return pass_verdict::finished;
}

// Counts words from 1 and returns an empty view if there are fewer than k. Each single blank
// separates, so two in a row enclose an empty word. The result points into m and is valid only as
// long as that text is.
std::string_view word_of(std::string_view m, int k) {
  std::size_t start = 0;
  for (int i = 1; i < k; ++i) {
    const std::size_t b = m.find(' ', start);
    if (b == std::string_view::npos) return {};
    start = b + 1;
  }
  const std::size_t e = std::min(m.find(' ', start), m.size());
  return m.substr(start, e - start);
}

// Strips the first bracketed word among the first three and then stops; "<...>" is passed over
// because of its dot.
void remove_brackets(fstr<37>& m) {
  if (m.index("<") == 0) return;
  int start = 1;
  for (int k = 1; k <= 3; ++k) {
    int end = start;
    while (end <= 37 && m(end) != ' ') ++end;  // m(end) is the blank after word k
    if (end > 37) return;
    if (end - start >= 2 && m(start) == '<' && m(start + 1) != '.') {
      // The closing bracket goes first, since deleting the opening one would shift it. In "CQ
      // <ABC> X" that is character 8, then character 4.
      delete_char(m, end - 1);
      delete_char(m, start);
      return;
    }
    start = end + 1;
    if (start > 37) return;
  }
}

}  // namespace zv::ft4
