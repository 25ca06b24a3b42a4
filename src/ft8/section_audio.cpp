/*
 * Lets decoder threads subtract signals from the shared audio dd8 either directly under its lock
 * or in a per-section copy. A thread-local section number, set at the start of a pass, picks the
 * route. In a private section the first change copies dd8, and later reads by that thread see the
 * copy. Signals outside the section's sub-band can be queued instead, then run against dd8 once
 * the sections have met. Merging takes each changed section's removed values out of dd8, and
 * settling makes the next change start from a fresh copy.
 */
#include "ft8/section_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ft8/ft8_dsp.h"
#include "ft8/ft8_report.h"

namespace zv::ft8 {

namespace {

// One section's copy of the audio and its record of removed values; kept
// for the process once made, so that a pass allocates nothing.
struct subtraction {
  farray<int, 1, 79> itone;
  float f0 = 0, xdt = 0, snr = 0;
  bool lrepeat = false;
};

struct section_copy {
  std::unique_ptr<float[]> audio;
  std::unique_ptr<float[]> removed;
  bool changed = false;  // audio and removed are in use in this pass
  int nfa = 0, nfb = -1;  // the section's sub-band [Hz]
  std::vector<subtraction> made;      // subtracted at once in this pass
  std::vector<subtraction> deferred;  // handed to the next meeting point
};

bool owns(const section_copy& c, float f0) {
  return f0 >= static_cast<float>(c.nfa) && f0 < static_cast<float>(c.nfb) + 1.0f;
}

struct section_audio_state {
  section_copy copy[kNsections + 1];  // index 0 unused
};

section_audio_state& store() {
  static section_audio_state* s = new section_audio_state();  // lives for the process
  return *s;
}

// The calling thread's section while it keeps its changes apart; 0 when
// changes go straight into dd8.
thread_local int private_section = 0;

}  // namespace

// A section number outside 1..kNsections falls back to direct changes.
void section_audio_begin(int nthr, bool private_changes, int nfa, int nfb) {
  private_section = (private_changes && nthr >= 1 && nthr <= kNsections) ? nthr : 0;
  if (private_section == 0) return;
  section_copy& c = store().copy[private_section];
  c.changed = false;
  c.nfa = nfa;
  c.nfb = nfb;
  c.made.clear();
  c.deferred.clear();
}

void section_audio_end() { private_section = 0; }

bool section_audio_separate() { return private_section != 0; }

bool section_audio_private() {
  return private_section != 0 && store().copy[private_section].changed;
}

// The first change in a pass moves the audio, so a pointer fetched before it still refers to dd8.
const float* section_audio_read() {
  if (section_audio_private()) return store().copy[private_section].audio.get();
  return ft8_mod1.dd8.data();
}

section_audio_change::section_audio_change() {
  if (private_section == 0) {
    // Held until the destructor, so the object's lifetime bounds the exclusive access to dd8.
    ft8_mod1.dd8_guard.lock();
    locked_ = true;
    audio = ft8_mod1.dd8.data();
    return;
  }
  section_copy& c = store().copy[private_section];
  if (!c.changed) {
    if (!c.audio) {
      c.audio = std::make_unique<float[]>(kNdd8);
      c.removed = std::make_unique<float[]>(kNdd8);
    }
    std::memcpy(c.audio.get(), ft8_mod1.dd8.data(), sizeof(float) * kNdd8);
    std::fill(c.removed.get(), c.removed.get() + kNdd8, 0.0f);
    c.changed = true;
  }
  audio = c.audio.get();
  removed = c.removed.get();
}

section_audio_change::~section_audio_change() {
  if (locked_) ft8_mod1.dd8_guard.unlock();
}

// True means the subtraction is queued and the caller must not do it too; false leaves it to the
// caller.
bool section_audio_defer_subtraction(const farray<int, 1, 79>& itone, float f0, float xdt,
                                     float snr, bool lrepeat) {
  if (private_section == 0) return false;
  section_copy& c = store().copy[private_section];
  if (owns(c, f0)) return false;
  subtraction s;
  s.itone = itone;
  s.f0 = f0;
  s.xdt = xdt;
  s.snr = snr;
  s.lrepeat = lrepeat;
  c.deferred.push_back(s);
  return true;
}

void section_audio_note_subtraction(const farray<int, 1, 79>& itone, float f0) {
  if (private_section == 0) return;
  subtraction s;
  s.itone = itone;
  s.f0 = f0;
  store().copy[private_section].made.push_back(s);
}

// Reads every section's lists without a lock, so no section may be adding to them meanwhile.
void section_audio_run_deferred(int n) {
  section_audio_state& st = store();
  n = std::min(n, kNsections);
  const int self = private_section;
  private_section = 0;  // straight into dd8
  for (int k = 1; k <= n; ++k) {
    for (const subtraction& d : st.copy[k].deferred) {
      bool done = false;
      for (int j = 1; j <= n && !done; ++j) {
        // Only the section owning the frequency can make a deferred entry redundant, by having
        // subtracted the same 79 tones within kDupWindowHz.
        if (j == k || !owns(st.copy[j], d.f0)) continue;
        for (const subtraction& s : st.copy[j].made)
          if (std::fabs(s.f0 - d.f0) < kDupWindowHz &&
              std::equal(s.itone.begin(), s.itone.end(), d.itone.begin()))
            done = true;
      }
      if (!done) subtractft8(d.itone, d.f0, d.xdt, d.snr, d.lrepeat);
    }
  }
  private_section = self;
}

void section_audio_merge(int n, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kNdd8 - 1);
  float* dd8 = ft8_mod1.dd8.data();
  section_audio_state& st = store();
  for (int k = 1; k <= std::min(n, kNsections); ++k) {
    const section_copy& c = st.copy[k];
    if (!c.changed) continue;
    const float* r = c.removed.get();
    // Subtracting differences, not copying audio back, keeps every section's work: a sample of 10
    // with 2 and 3 removed ends at 5.
    for (int i = first; i <= last; ++i) dd8[i] -= r[i];
  }
}

void section_audio_settle() {
  if (private_section == 0) return;
  section_copy& c = store().copy[private_section];
  c.changed = false;
  c.made.clear();
  c.deferred.clear();
}

}  // namespace zv::ft8
