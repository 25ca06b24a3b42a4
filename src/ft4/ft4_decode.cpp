// FT4 decoder control: up to three rounds over the period, each listing
// candidates, searching and decoding them and subtracting what decodes, so
// that a later round sees the signals the earlier ones covered.  Each
// decoded message is accepted, hidden, flagged, checked for duplicates and
// reported here.
#include "ft4/ft4_decode.h"

#include <cmath>
#include <string>
#include <vector>

#include "codec/packjt77.h"
#include "ft4/ft4_dsp.h"
#include "ft4/ft4_frame.h"
#include "ft4/ft4_passes.h"
#include "ft4/ft4_search.h"
#include "state/ft4_mod1.h"
#include "state/ft8_mod1.h"
#include "support/fmath.h"
#include "validate/validate.h"

namespace zv {

namespace {

using namespace ft4;

constexpr int kNdecodes = 100;
constexpr float kSyncMin = 1.2f;

// Word k (1-based) of a message: the text before its k-th blank and after
// the one before; empty when the text has fewer words.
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

bool starts_with(std::string_view m, std::string_view p) { return m.substr(0, p.size()) == p; }

std::string_view without_suffix(std::string_view w, std::string_view suffix) {
  if (w.size() >= suffix.size() && w.substr(w.size() - suffix.size()) == suffix)
    return w.substr(0, w.size() - suffix.size());
  return w;
}

// Cuts a call at a NUL: the NUL and everything after it become blanks.
void cut_at_nul(fstr<12>& call) {
  for (int i = 1; i <= 12; ++i) {
    if (call(i) == '\0') {
      for (int j = i; j <= 12; ++j) call(j) = ' ';
      return;
    }
  }
}

// Deletes character i, moving the rest left and appending a blank.
void delete_char(fstr<37>& m, int i) {
  for (int j = i; j < 37; ++j) m(j) = m(j + 1);
  m(37) = ' ';
}

// The brackets of the first resolved hashed call among words 1 to 3.
void remove_brackets(fstr<37>& m) {
  if (m.index("<") == 0) return;
  int start = 1;
  for (int k = 1; k <= 3; ++k) {
    int end = start;
    while (end <= 37 && m(end) != ' ') ++end;  // m(end) is the blank after word k
    if (end > 37) return;
    if (end - start >= 2 && m(start) == '<' && m(start + 1) != '.') {
      delete_char(m, end - 1);
      delete_char(m, start);
      return;
    }
    start = end + 1;
    if (start > 37) return;
  }
}

bool is_contest_type(int i3, int n3) {
  return (i3 == 0 && (n3 == 2 || n3 == 3 || n3 == 4)) || i3 == 3 || i3 >= 5;
}

int bits_value(const message_bits& b, int first, int last) {
  int v = 0;
  for (int i = first; i <= last; ++i) v = 2 * v + b(i);
  return v;
}

// The state of one call of decode.
class ft4_call {
 public:
  ft4_call(ft4_decoder& self, int nfqso, int nsec, bool lsubtract)
      : self_(self), nfqso_(nfqso), nsec_(nsec), lsubtract_(lsubtract) {}

  int nrecorded() const { return nlisted_ + static_cast<int>(overflow_.size()); }

  void set_candidate(float snrlin, float f1, int itbest) {
    snrlin_ = snrlin;
    f1_ = f1;
    itbest_ = itbest;
  }

  pass_verdict accept(const pass_decode& d);

 private:
  bool is_duplicate(const fstr<37>& m) const {
    for (int i = 1; i <= nlisted_; ++i)
      if (decodes_(i) == m) return true;
    for (const fstr<37>& o : overflow_)
      if (o == m) return true;
    return false;
  }
  // A full list keeps further messages aside, so that they too are
  // reported only once.
  void record(const fstr<37>& m) {
    if (nlisted_ < kNdecodes)
      decodes_(++nlisted_) = m;
    else
      overflow_.push_back(m);
  }
  bool hidden(const fstr<37>& m, int i3, int n3) const;
  void add_pending_special(const message_bits& bits) const;
  void report(int nsnr, float xdt, const fstr<37>& m, const char* servis) const {
    self_.callback(self_, nsnr, xdt, f1_, fstr<26>(m.view()), fstr<4>(servis));
  }

  ft4_decoder& self_;
  int nfqso_, nsec_;
  bool lsubtract_;
  farray<fstr<37>, 1, kNdecodes> decodes_;
  int nlisted_ = 0;
  std::vector<fstr<37>> overflow_;
  float snrlin_ = 0.0f, f1_ = 0.0f;
  int itbest_ = 0;
};

bool ft4_call::hidden(const fstr<37>& m, int i3, int n3) const {
  const ft4_mod1_t& s = ft4_mod1;
  if (s.lhidetelemetry && i3 == 0 && n3 == 5) return true;
  if (!s.lhidetest) return false;
  if (is_contest_type(i3, n3)) {
    const fstr<12>& mycall = ft8_mod1.mycall;
    const int l = mycall.len_trim();
    if (l < 3 || m.sub(1, l + 1) != std::string(mycall.trimmed()) + " ") return true;
  }
  const std::string_view v = m.view();
  return starts_with(v, "CQ RU ") || starts_with(v, "CQ FD ") || starts_with(v, "CQ TEST ");
}

void ft4_call::add_pending_special(const message_bits& bits) const {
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

pass_verdict ft4_call::accept(const pass_decode& d) {
  fstr<37> message = d.message;
  // A failed unpack may leave text behind; it is no decode.
  if (message.is_blank() || !d.success) return pass_verdict::rejected;

  if (lsubtract_) {
    message_bits scrambled = d.bits;  // the tones scramble their input
    tones itone;
    get_ft4_tones_from_77bits(scrambled, itone);
    subtractft4(itone, f1_, static_cast<float>(itbest_) / 666.67f);
  }

  const int i3 = d.i3, n3 = d.n3;
  const bool lhidden = hidden(message, i3, n3);
  if (!(i3 == 0 && n3 == 0)) remove_brackets(message);

  if (is_duplicate(message)) return pass_verdict::finished;
  record(message);

  const float xsnr = snrlin_ > 0.0f ? 10.0f * std::log10(snrlin_) - 14.8f : -21.0f;
  const int nsnr = nint(std::max(-21.0f, xsnr));
  const float xdt = static_cast<float>(itbest_) / 666.67f - 0.5f;
  const std::string_view v = message.view();

  if (starts_with(v, "TU;") && nsnr < -15 && i3 == 3 && (n3 == 3 || n3 == 4)) {
    fstr<12> call1(word_of(v, 2)), call2(word_of(v, 3));
    bool falsedec = false;
    chkflscall(call1, call2, falsedec);
    if (falsedec) return pass_verdict::rejected;
  }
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

}  // namespace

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
  ft4_call call(*this, nfqso, nsec, nft4depth != 1);

  int nrecorded_round2 = 0;
  for (int iround = 1; iround <= maxrounds; ++iround) {
    if (iround == 2 && call.nrecorded() == 0) return;
    if (iround == 3 && call.nrecorded() == nrecorded_round2) return;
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
