// The contact state of ft8_mod1 as the FT8 sections see it during one
// outer pass: the partner's last message (lastrxmsg with lasthcall), the
// flags lqsomsgdcd, lmshv and lpelmix, and the list of nonstandard calls
// nonstdc.
//
// With one section (and outside the sections) every access goes straight
// to ft8_mod1, as before.  With several sections the shared fields stay
// as they stood at the start of the pass until the sections meet again:
// a section reads them plus its own changes, and its changes are
// recorded.  At the next meeting point section_contact_merge applies the
// records of all sections in section order: a flag is set when any
// section set it, the partner's message of the last section (in section
// order) that noted one wins, and each section's new nonstandard calls
// go into the list in turn, each only when not already there.  What a
// section reads therefore never depends on how far the others have got.
//
// Thread rules: section_contact_begin/end and the accessors are called
// by the section itself (its thread); section_contact_merge by one
// section while every other one waits at the meeting point.
#pragma once

#include "state/ft8_mod1.h"

namespace zv::ft8 {

// Called by section nthr (1..kNsections) when its changes are to be kept
// apart (several sections); with separate false they go straight into
// ft8_mod1.
void section_contact_begin(int nthr, bool separate);
void section_contact_end();

// The partner's last message and the partner call it was noted for.
lastrxmsg_struct section_lastrxmsg();
void section_note_partner_message(const fstr<12>& hcall, const fstr<37>& msg, float dt);

int section_lqsomsgdcd();
bool section_lmshv();
bool section_lpelmix();
void section_set_lqsomsgdcd();
void section_set_lmshv();
void section_set_lpelmix();

// The nonstandard calls as this section sees them.
farray<fstr<12>, 1, 30> section_nonstdc();
// Puts call at the front of the list unless it is there already.
void section_store_nonstdc(const fstr<12>& call);

// At a meeting point, in the single region: the records of sections
// 1..n in section order into ft8_mod1; every record is spent.
void section_contact_merge(int n);

}  // namespace zv::ft8
