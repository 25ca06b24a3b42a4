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
  std::vector<fstr<12>> added;      // calls this section put in front, in order

  // Spent; keeps the storage of `added`, so that a pass seldom allocates.
  void reset() {
    lastrx = lqsomsgdcd = lmshv = lpelmix = nonstdc_changed = false;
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
  for (int i = 30; i >= 2; --i) list(i) = list(i - 1);
  list(1) = call;
  return true;
}

}  // namespace

void section_contact_begin(int nthr, bool separate) {
  private_section = (separate && nthr >= 1 && nthr <= kNsections) ? nthr : 0;
  if (private_section != 0) store().rec[private_section].reset();
}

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

void section_contact_merge(int n) {
  auto& m = ft8_mod1;
  n = std::min(n, kNsections);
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
      for (const fstr<12>& call : r.added) push_front_new(m.nonstdc, call);
    }
    r.reset();
  }
}

}  // namespace zv::ft8
