// The period audio dd8 as the FT8 sections see it during one outer pass.
//
// With one section (and outside the sections) changes go straight into
// dd8, as each subtraction happens.  With several sections dd8 stays as
// it stood at the start of the pass until the sections meet again: a
// section reads dd8 until it first changes the audio, and from then on
// its own copy (dd8 less its own changes), while it records what it
// removed.  At the next meeting point the recorded removals go into dd8
// in section order.  What a section reads therefore never depends on how
// far the others have got, and every run of a period gives the same
// audio and the same decodes.
//
// Thread rules: section_audio_begin, section_audio_read and
// section_audio_change are called by the section itself (its thread);
// section_audio_merge by every section for its own slice of samples while
// no section decodes (between two meeting points), and
// section_audio_settle by each section after all slices are merged.
#pragma once

#include "state/ft8_mod1.h"
#include "support/farray.h"

namespace zv::ft8 {

// Called by section nthr (1..kNsections) of the sub-band nfa..nfb [Hz]
// at the start of its call: with private_changes its changes are kept
// apart as above, else they go straight into dd8 (one section).
void section_audio_begin(int nthr, bool private_changes, int nfa, int nfb);

// Ends the calling thread's use of private changes (after its call).
void section_audio_end();

// dd8(1..180000) as this section sees it now, at index 0..179999.
const float* section_audio_read();

// Whether the calling thread is a section that keeps its changes apart.
bool section_audio_separate();

// Whether this section's reads now differ from dd8 (it has changed its
// copy since the pass began).
bool section_audio_private();

// Where a change of the audio goes.  `audio` is the sample array to change
// (index 0 = dd8(1)); `removed`, when not null, is this section's record
// of removed values, to which the caller adds what it subtracts.  Holds
// ft8_mod1.dd8_guard exclusively while it changes dd8 itself.
class section_audio_change {
 public:
  section_audio_change();
  ~section_audio_change();
  section_audio_change(const section_audio_change&) = delete;
  section_audio_change& operator=(const section_audio_change&) = delete;
  float* audio = nullptr;
  float* removed = nullptr;

 private:
  bool locked_ = false;
};

// Subtractions near the sub-band edges.  A signal that straddles an edge
// can be decoded by both neighbours in the same pass; subtracted by both,
// it would come back inverted.  The section whose sub-band holds the
// signal's frequency f0 (nfa <= f0 < nfb + 1) subtracts it at once; any
// other section hands the subtraction to the next meeting point, where it
// is made only when the owner did not subtract the same tones within
// 45 Hz in the same pass.  section_audio_defer_subtraction returns true
// when it took the subtraction over; section_audio_note_subtraction
// records one made at once.  Both do nothing with one section.
bool section_audio_defer_subtraction(const farray<int, 1, 79>& itone, float f0, float xdt,
                                     float snr, bool lrepeat);
void section_audio_note_subtraction(const farray<int, 1, 79>& itone, float f0);

// At a meeting point, after the merge (single region): the handed-over
// subtractions of sections 1..n, in section order, straight into dd8.
void section_audio_run_deferred(int n);

// Applies the removals recorded by sections 1..n, in that order, to
// samples first..last (0-based, inclusive) of dd8.
void section_audio_merge(int n, int first, int last);

// After the merge: the calling section's copy and record are spent; its
// reads go back to dd8.
void section_audio_settle();

}  // namespace zv::ft8
