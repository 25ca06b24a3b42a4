// The JT9 and JT10 hint decoders on the common scheme: message lists
// encoded as the transmitter sends them, scored against the candidate's
// data-tone powers with the symbol-wise reference.
#include "jt9/jt9_hints.h"

#include <cstdio>
#include <string>

#include "codec/packjt.h"
#include "jt65/call3_hint_list.h"
#include "jt65/hint_encode65.h"
#include "jt65/hint_scheme.h"
#include "jt9/jt9_frame.h"

namespace zv::jt9 {

namespace {

using jt65::join_hint_text;

// Normalises text in place and writes its 69 channel symbols; false when
// the text cannot be packed (such an entry is never scored).
template <class Sym>
bool encode_hint9(fstr<22>& text, Sym* sym) {
  int iz = 0;
  fmtmsg(text, iz);
  int dat[12], itype = 0;
  if (!packmsg(text, dat, itype)) return false;
  int gray[kNdata];
  gray_symbols(dat, gray);
  for (int j = 0; j < kNdata; ++j) sym[j] = static_cast<Sym>(gray[j]);
  return true;
}

// The saved list of one QSO member.
struct qso_list : hints::saved_hint_list<encode_hint9<int>> {
  // Each entry holds kNdata symbols, and entries are numbered from 1 to size in the set calls
  // below.
  explicit qso_list(int size) : saved_hint_list(kNdata, size) {}
};

// The saved call list of one call-list member.
struct call_list {
  // Starts with no entries and is filled by hintrxgrid on its first call; symbols 0 to 7 fit in
  // one byte.
  hints::hint_list<std::int8_t> list{kNdata, 0};
  bool first = true;
};

// The lists of one mode's members.
struct member_lists {
  // Ten slots hold three sign-offs and seven fillers in dx73, one grid reply and nine fillers in
  // dxgrid; the 33 slots hold one report each.
  qso_list dx73{10}, dxgrid{10}, dxr{33}, dxrr{33};
  call_list rxgrid;
};
member_lists lists9, lists10;

// The view points into the caller's arrays, so c's arrays must outlive the scoring call.
hints::candidate_view view(const hint_input& c) {
  return {c.s3.data(), 8, kNdata, c.ibest.data(), c.i2nd.data()};
}

// Members that take a partner call return on a slash before they touch their saved list, so the
// list stays as the previous partner left it.
bool has_slash(const fstr<6>& call) { return call.index("/") > 0; }

template <class Sym, class Rule>
void score(const hint_input& c, const hints::hint_list<Sym>& list, std::string_view dummy,
           Rule rule, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hints::score_hints(view(c), hints::reference_form::symbol_wise, list.view(), dummy, rule,
                     decoded, lhinted, ihintsym.data());
}

// Fills the slots from `from` to 10 that no real message uses. `from` must lie just past the
// entries rewritten for a new partner: 4 after three sign-offs, 2 after one grid reply.
void dummies(qso_list& s, int from) {
  if (s.dummies_pending())
    for (int k = from; k <= 10; ++k)
      s.set(k, join_hint_text({"UF0XYZ W9XYZ EN3", std::to_string(k - 1)}));
}

// The three sign-off texts are encoded again only when the partner changes; otherwise the saved
// symbols are scored as they are, which spares packing and coding for each candidate.
void hintdx73(member_lists& m, float cc, const hint_input& c, const fstr<6>& mycall,
              const fstr<6>& hiscall, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  lhinted = false;
  if (hiscall.is_blank() || has_slash(hiscall)) return;
  qso_list& s = m.dx73;
  dummies(s, 4);  // "...EN33" to "...EN39"
  if (s.partner_changed(hiscall)) {
    s.set(1, join_hint_text({mycall, " ", hiscall, " RRR"}));
    s.set(2, join_hint_text({mycall, " ", hiscall, " RR73"}));
    s.set(3, join_hint_text({mycall, " ", hiscall, " 73"}));
  }
  // The call given here also begins each filler text that dummies writes, so the two must change
  // together.
  score(c, s.list, "UF0XYZ", [cc](float q, float b) { return accept_qso9(q, b, cc); }, decoded,
        lhinted, ihintsym);
}

void hintdxgrid(member_lists& m, float cc, const hint_input& c, const fstr<6>& mycall,
                const fstr<6>& hiscall, const fstr<4>& hisgrid, fstr<22>& decoded,
                bool& lhinted, sym69_t& ihintsym) {
  lhinted = false;
  if (has_slash(hiscall)) return;
  qso_list& s = m.dxgrid;
  dummies(s, 2);  // "...EN31" to "...EN39"
  if (s.partner_changed(hiscall)) s.set(1, join_hint_text({mycall, " ", hiscall, " ", hisgrid}));
  score(c, s.list, "UF0XYZ", [cc](float q, float b) { return accept_qso9(q, b, cc); }, decoded,
        lhinted, ihintsym);
}

// Entry k holds report k, so prefix "R-" with k = 7 gives "R-07" in slot 7. The caller passes the
// list that belongs to its prefix; sharing one list between prefixes would leave the wrong texts
// saved for an unchanged partner.
void hintreports(qso_list& s, std::string_view prefix, float cc, const hint_input& c,
                 const fstr<6>& mycall, const fstr<6>& hiscall, fstr<22>& decoded, bool& lhinted,
                 sym69_t& ihintsym) {
  lhinted = false;
  if (hiscall.is_blank() || has_slash(hiscall)) return;
  if (s.partner_changed(hiscall)) {
    for (int k = 1; k <= 33; ++k) {
      char rpt[8];
      // A string_view need not end in a null, hence the explicit length; the longest text, such as
      // "R-33", takes five of the eight bytes with its terminator.
      std::snprintf(rpt, sizeof rpt, "%.*s%02d", static_cast<int>(prefix.size()), prefix.data(), k);
      s.set(k, join_hint_text({mycall, " ", hiscall, " ", rpt}));
    }
  }
  score(c, s.list, "", [cc](float q, float b) { return accept_report9(q, b, cc); }, decoded,
        lhinted, ihintsym);
}

void hintrxgrid(call_list& s, float cc, const hint_input& c, const fstr<6>& mycall,
                fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  // The flag is cleared before the fill, so the call list is read at most once, even when it
  // yields no entry.
  if (s.first) {
    s.first = false;
    // With no entry the notice line is written and there is nothing to score.
    if (!hints::fill_call3_list<encode_hint9<std::int8_t>>(s.list, cat({mycall, " "}))) return;
  }
  score(c, s.list, "", [cc](float q, float b) { return accept_rx9(q, b, cc); }, decoded, lhinted,
        ihintsym);
}

}  // namespace

bool accept_qso9(float q, float best, float c) { return (q >= 8.0f || best >= 1.33f) && q * best > c; }
// The gates are lower than for sign-offs. With q = 4 and best = 0.9, best opens the gate and the
// product 3.6 passes the JT10 limit of 3.5 but not the JT9 limit of 10.15.
bool accept_report9(float q, float best, float c) {
  return (q >= 5.0f || best >= 0.736f) && q * best > c;
}
// Adding 8 to q lets a strong best carry a small q: q = 2 and best = 1.2 give 10 * 1.2 = 12, above
// the JT9 limit of 11.65, where the bare product would be 2.4.
bool accept_rx9(float q, float best, float c) {
  return (q >= 0.67f || best >= 0.75f) && (q + 8.0f) * best > c;
}

void hintdx739(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintdx73(lists9, 13.3f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
// The JT10 limits are lower than their JT9 twins throughout, so a limit tuned for one mode cannot
// be carried over to the other.
void hintdx7310(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintdx73(lists10, 5.1f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
void hintdxgrid9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                 const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintdxgrid(lists9, 11.25f, c, mycall, hiscall, hisgrid, decoded, lhinted, ihintsym);
}
void hintdxgrid10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                  const fstr<4>& hisgrid, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintdxgrid(lists10, 6.8f, c, mycall, hiscall, hisgrid, decoded, lhinted, ihintsym);
}
void hintdxr9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
              fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintreports(lists9.dxr, "-", 10.15f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
void hintdxr10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintreports(lists10.dxr, "-", 3.5f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
// Uses the same limit as the plain report, but its own list, since the texts differ by the leading
// R.
void hintdxrr9(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
               fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintreports(lists9.dxrr, "R-", 10.15f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
void hintdxrr10(const hint_input& c, const fstr<6>& mycall, const fstr<6>& hiscall,
                fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  hintreports(lists10.dxrr, "R-", 3.5f, c, mycall, hiscall, decoded, lhinted, ihintsym);
}
void hintrxgrid9(const hint_input& c, const fstr<6>& mycall, fstr<22>& decoded, bool& lhinted,
                 sym69_t& ihintsym) {
  hintrxgrid(lists9.rxgrid, 11.65f, c, mycall, decoded, lhinted, ihintsym);
}
void hintrxgrid10(const hint_input& c, const fstr<6>& mycall, fstr<22>& decoded, bool& lhinted,
                  sym69_t& ihintsym) {
  hintrxgrid(lists10.rxgrid, 7.6f, c, mycall, decoded, lhinted, ihintsym);
}

void run_hint_chain(const hint_settings& h, bool jt10, const sym69_t& ibest, const sym69_t& i2nd,
                    const s3_t& s3, fstr<22>& decoded, bool& lhinted, sym69_t& ihintsym) {
  // Holds references only, so it must not be kept beyond this call.
  const hint_input c{ibest, i2nd, s3};
  // Cleared up front because some message numbers run no member, and hintrxgrid can return without
  // writing the flag.
  lhinted = false;
  // Each member in the mode's own form (its lists and threshold).
  auto dx73 = [&] { (jt10 ? hintdx7310 : hintdx739)(c, h.mycall, h.hiscall, decoded, lhinted, ihintsym); };
  auto dxr = [&] { (jt10 ? hintdxr10 : hintdxr9)(c, h.mycall, h.hiscall, decoded, lhinted, ihintsym); };
  auto dxrr = [&] { (jt10 ? hintdxrr10 : hintdxrr9)(c, h.mycall, h.hiscall, decoded, lhinted, ihintsym); };
  auto dxgrid = [&] {
    (jt10 ? hintdxgrid10 : hintdxgrid9)(c, h.mycall, h.hiscall, h.hisgrid, decoded, lhinted, ihintsym);
  };
  // Takes no partner call, since the answering station may be any one in the list.
  auto rxgrid = [&] { (jt10 ? hintrxgrid10 : hintrxgrid9)(c, h.mycall, decoded, lhinted, ihintsym); };
  switch (h.nlasttx) {
    case 1: dxr(); break;
    case 2:
      dxrr();
      if (!lhinted) dxgrid();
      break;
    // The report is tried second because the partner may not have received the last message and
    // may be repeating his own.
    case 3:
      dx73();
      if (!lhinted) dxr();
      break;
    case 4:
    case 5:
    case 8: dx73(); break;
    case 6: rxgrid(); break;
    // Other numbers, 7 among them, try no hint and leave decoded and ihintsym untouched.
    default: break;
  }
}

}  // namespace zv::jt9
