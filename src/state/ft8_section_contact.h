// The contact state of ft8_mod1 as the FT8 sections see it during one
// outer pass: the partner's last message (lastrxmsg with lasthcall), the
// flags lqsomsgdcd, lmshv and lpelmix, the list of nonstandard calls
// nonstdc, the base call of the last maritime-mobile station mmbasecall,
// and row 53 of the partner tables (msg, itone56, idtone56: the partner's
// grid message once heard).
//
// With one section (and outside the sections) every access goes straight
// to ft8_mod1, as before.  With several sections the shared fields stay
// as they stood at the start of the pass until the sections meet again:
// a section reads them plus its own changes, and its changes are
// recorded.  At the next meeting point section_contact_merge applies the
// records of all sections in section order: a flag is set when any
// section set it, the partner's message of the last section (in section
// order) that noted one wins, and each section's new nonstandard calls
// go into the list in turn, each only when not already there; the
// maritime-mobile base call of the last section that stored one wins;
// row 53 takes the first replacement (in section order) of a row that
// still holds its placeholder.  What a section reads therefore never
// depends on how far the others have got.
//
// Thread rules: section_contact_begin/end and the accessors are called
// by the section itself (its thread); section_contact_merge by one
// section while every other one waits at the meeting point.
#pragma once

#include <string_view>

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

// The base call of the last maritime-mobile station heard (12
// characters, blank when none).
fstr<12> section_mmbasecall();
void section_store_mmbasecall(const fstr<12>& call);

// The row of the partner tables that holds his grid message: a
// placeholder until heard.
inline constexpr int kPartnerGridRow = 53;

// Row 53 of the partner tables: the message and its 79 channel tones and
// 58 data tones.
struct partner_row53 {
  fstr<37> msg;
  farray<int, 1, 79> itone;
  farray<int, 1, 58> idtone;
};
partner_row53 section_row53();
// Puts `row` in place of row 53 when the row as this section sees it
// begins with `placeholder`; otherwise changes nothing.
void section_replace_row53(std::string_view placeholder, const partner_row53& row);

// At a meeting point, in the single region: the records of sections
// 1..n in section order into ft8_mod1; every record is spent.
void section_contact_merge(int n);

}  // namespace zv::ft8
