/*
 * Keeps what each parallel FT8 section learns about the contact apart from the other sections
 * until a merge. After section_contact_begin selects a private section, that thread's setters
 * write its record, and its getters prefer a value changed there over the shared one. Otherwise
 * both work directly on ft8_mod1 through its locks and atomics. section_contact_merge folds the
 * records into ft8_mod1 in section order, so thread timing does not decide the outcome. The
 * records have no lock, so the merge must wait until the sections have stopped using them.
 */
#include "state/ft8_section_contact.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace zv::ft8 {

namespace {

// What one section changed in the current pass.
struct contact_record {
  bool lastrx = false;  // noted a partner message: lastrxmsg, lasthcall
  lastrxmsg_struct lastrxmsg{};
  fstr<12> lasthcall;
  bool lqsomsgdcd = false, lmshv = false, lpelmix = false;
  bool nonstdc_changed = false;
  farray<fstr<12>, 1, 30> nonstdc;  // the shared list plus this section's calls
  // The merge replays these calls instead of copying nonstdc back, which would drop calls merged
  // from other sections.
  std::vector<fstr<12>> added;      // calls this section put in front, in order
  bool mmbase = false;              // stored a maritime-mobile base call
  fstr<12> mmbasecall;
  bool row53 = false;               // replaced row 53 of the partner tables
  fstr<37> row53_placeholder;       // what the row began with when replaced
  partner_row53 row53_row;

  // Spent; keeps the storage of `added`, so that a pass seldom allocates.
  void reset() {
    // Clearing the flags is enough, because a stored value is read only while its flag is set.
    lastrx = lqsomsgdcd = lmshv = lpelmix = nonstdc_changed = mmbase = row53 = false;
    added.clear();
  }
};

struct contact_store {
  contact_record rec[kNsections + 1];  // index 0 unused
};

contact_store& store() {
  static contact_store* s = new contact_store();  // lives for the process
  return *s;
}

// The calling thread's section while it keeps its changes apart; 0 when
// changes go straight into ft8_mod1.
thread_local int private_section = 0;

contact_record* own() { return private_section == 0 ? nullptr : &store().rec[private_section]; }

bool contains(const farray<fstr<12>, 1, 30>& list, const fstr<12>& call) {
  for (const fstr<12>& c : list)
    if (c == call) return true;
  return false;
}

// The list shifted one place, call in front, when call is not there yet;
// true when it was put in.
bool push_front_new(farray<fstr<12>, 1, 30>& list, const fstr<12>& call) {
  if (contains(list, call)) return false;
  // Runs from the end down so that each entry is copied before it is overwritten; the call in
  // place 30 drops out.
  for (int i = 30; i >= 2; --i) list(i) = list(i - 1);
  list(1) = call;
  return true;
}

bool begins_with(const fstr<37>& text, std::string_view p) {
  return text.view().substr(0, p.size()) == p;
}

// Row 53 of the shared tables (the caller holds locks.row53).
partner_row53 shared_row53() {
  const auto& m = ft8_mod1;
  partner_row53 row;
  row.msg = m.msg(kPartnerGridRow);
  for (int k = 1; k <= 79; ++k) row.itone(k) = m.itone56(kPartnerGridRow, k);
  for (int j = 1; j <= 58; ++j) row.idtone(j) = m.idtone56(kPartnerGridRow, j);
  return row;
}

void put_shared_row53(const partner_row53& row) {
  auto& m = ft8_mod1;
  m.msg(kPartnerGridRow) = row.msg;
  for (int k = 1; k <= 79; ++k) m.itone56(kPartnerGridRow, k) = row.itone(k);
  for (int j = 1; j <= 58; ++j) m.idtone56(kPartnerGridRow, j) = row.idtone(j);
}

}  // namespace

void section_contact_begin(int nthr, bool separate) {
  // A section number outside 1..24 selects direct access. Otherwise the record is emptied, so
  // changes not merged since the last pass are lost here.
  private_section = (separate && nthr >= 1 && nthr <= kNsections) ? nthr : 0;
  if (private_section != 0) store().rec[private_section].reset();
}

// The record keeps its contents for the merge; only this thread's later calls go to the shared
// state.
void section_contact_end() { private_section = 0; }

lastrxmsg_struct section_lastrxmsg() {
  if (const contact_record* r = own(); r != nullptr && r->lastrx) return r->lastrxmsg;
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.lastrxmsg);
  return ft8_mod1.lastrxmsg;
}

void section_note_partner_message(const fstr<12>& hcall, const fstr<37>& msg, float dt) {
  auto& m = ft8_mod1;
  if (contact_record* r = own()) {
    r->lastrx = true;
    r->lasthcall = hcall;
    r->lastrxmsg.msg = msg;
    r->lastrxmsg.dt = dt;
    r->lastrxmsg.flag = 1;
    return;
  }
  std::lock_guard<std::mutex> lock(m.locks.lastrxmsg);
  m.lasthcall = hcall;
  m.lastrxmsg.msg = msg;
  m.lastrxmsg.dt = dt;
  m.lastrxmsg.flag = 1;
}

int section_lqsomsgdcd() {
  // A record can only raise the flag, so an unset one says nothing and the shared value decides.
  if (const contact_record* r = own(); r != nullptr && r->lqsomsgdcd) return 1;
  return ft8_mod1.lqsomsgdcd.load();
}

bool section_lmshv() {
  if (const contact_record* r = own(); r != nullptr && r->lmshv) return true;
  return ft8_mod1.lmshv.load();
}

bool section_lpelmix() {
  if (const contact_record* r = own(); r != nullptr && r->lpelmix) return true;
  return ft8_mod1.lpelmix.load();
}

void section_set_lqsomsgdcd() {
  if (contact_record* r = own()) {
    r->lqsomsgdcd = true;
    return;
  }
  ft8_mod1.lqsomsgdcd = 1;
}

void section_set_lmshv() {
  if (contact_record* r = own()) {
    r->lmshv = true;
    return;
  }
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.lmshv);
  ft8_mod1.lmshv = true;
}

void section_set_lpelmix() {
  if (contact_record* r = own()) {
    r->lpelmix = true;
    return;
  }
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.lpelmix);
  ft8_mod1.lpelmix = true;
}

farray<fstr<12>, 1, 30> section_nonstdc() {
  if (const contact_record* r = own(); r != nullptr && r->nonstdc_changed) return r->nonstdc;
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.store_nonstdcall);
  return ft8_mod1.nonstdc;
}

void section_store_nonstdc(const fstr<12>& call) {
  auto& m = ft8_mod1;
  if (contact_record* r = own()) {
    // The first store takes a snapshot of the shared list; later ones build on it. Storing A and
    // then B puts B, A in front and leaves A, B in added, so the replay gives the same order.
    if (!r->nonstdc_changed) {
      std::lock_guard<std::mutex> lock(m.locks.store_nonstdcall);
      r->nonstdc = m.nonstdc;
      r->nonstdc_changed = true;
    }
    if (push_front_new(r->nonstdc, call)) r->added.push_back(call);
    return;
  }
  std::lock_guard<std::mutex> lock(m.locks.store_nonstdcall);
  push_front_new(m.nonstdc, call);
}

fstr<12> section_mmbasecall() {
  if (const contact_record* r = own(); r != nullptr && r->mmbase) return r->mmbasecall;
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.store_mmbasecall);
  return ft8_mod1.mmbasecall;
}

void section_store_mmbasecall(const fstr<12>& call) {
  if (contact_record* r = own()) {
    r->mmbase = true;
    r->mmbasecall = call;
    return;
  }
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.store_mmbasecall);
  ft8_mod1.mmbasecall = call;
}

partner_row53 section_row53() {
  if (const contact_record* r = own(); r != nullptr && r->row53) return r->row53_row;
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.row53);
  return shared_row53();
}

void section_replace_row53(std::string_view placeholder, const partner_row53& row) {
  if (contact_record* r = own()) {
    // section_row53 may take locks.row53 itself, so this branch must not hold that mutex already.
    // A row this section has replaced is tested in its new form, so a second replacement succeeds
    // only if that still begins with the placeholder.
    if (!begins_with(section_row53().msg, placeholder)) return;
    r->row53 = true;
    r->row53_placeholder = placeholder;
    r->row53_row = row;
    return;
  }
  std::lock_guard<std::mutex> lock(ft8_mod1.locks.row53);
  if (begins_with(ft8_mod1.msg(kPartnerGridRow), placeholder)) put_shared_row53(row);
}

void section_contact_merge(int n) {
  auto& m = ft8_mod1;
  n = std::min(n, kNsections);
  // For the partner message and the base call the highest section wins: if 2 and 5 both noted a
  // message, that of 5 stays. The flags are only ever raised.
  for (int k = 1; k <= n; ++k) {
    contact_record& r = store().rec[k];
    if (r.lastrx) {
      std::lock_guard<std::mutex> lock(m.locks.lastrxmsg);
      m.lasthcall = r.lasthcall;
      m.lastrxmsg = r.lastrxmsg;
    }
    if (r.lqsomsgdcd) m.lqsomsgdcd = 1;
    if (r.lmshv) m.lmshv = true;
    if (r.lpelmix) m.lpelmix = true;
    if (!r.added.empty()) {
      std::lock_guard<std::mutex> lock(m.locks.store_nonstdcall);
      // A call that an earlier section already brought in is skipped and keeps its place.
      for (const fstr<12>& call : r.added) push_front_new(m.nonstdc, call);
    }
    if (r.mmbase) {
      std::lock_guard<std::mutex> lock(m.locks.store_mmbasecall);
      m.mmbasecall = r.mmbasecall;
    }
    if (r.row53) {
      std::lock_guard<std::mutex> lock(m.locks.row53);
      // Tested again because a lower section may have replaced the row during this merge; the
      // first replacement then stands unless it still begins with the placeholder.
      if (begins_with(m.msg(kPartnerGridRow), r.row53_placeholder.trimmed()))
        put_shared_row53(r.row53_row);
    }
    r.reset();
  }
}

}  // namespace zv::ft8
