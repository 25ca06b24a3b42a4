// Name, place and kind of every parameter-record field, for tools that
// fill a record by field name (the front-end stand-in's --set) and for
// reports that name a field.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "host/params.h"

namespace zv {

// Describes one field by its byte offset in params_t, so code holding a name can reach the bytes
// in a raw record. The kind tells how to write them: blank-padded text, a 32-bit integer or a
// one-byte flag.
struct params_field {
  enum kind_t { text, integer, flag };
  std::string_view name;
  std::size_t offset;
  std::size_t size;  // bytes; the text length for texts
  kind_t kind;
};

// The name is made from the field identifier itself, so name and offset cannot drift apart; mycall
// gives offset 20 and size 12.
#define ZV_TEXT(f) params_field{#f, offsetof(params_t, f), sizeof(params_t::f), params_field::text}
// The size is fixed at 4 here and at 1 for flags, so a field listed under the wrong macro still
// compiles but carries a wrong size.
#define ZV_INT(f) params_field{#f, offsetof(params_t, f), 4, params_field::integer}
#define ZV_FLAG(f) params_field{#f, offsetof(params_t, f), 1, params_field::flag}
// The array length follows from the entries. The reserved fields and the padding are left out, so
// they cannot be found by name. A field added to params_t needs its own entry here, as nothing
// checks that the list is complete.
inline constexpr std::array params_fields = {
    ZV_TEXT(datetime),     ZV_TEXT(mycall),        ZV_TEXT(mybcall),      ZV_TEXT(hiscall),
    ZV_TEXT(hisbcall),     ZV_TEXT(actcall),       ZV_TEXT(hisgrid),      ZV_INT(nqsotol),
    ZV_INT(nqsoprogress),  ZV_INT(nftx),           ZV_INT(nutc),          ZV_INT(nfqso),
    ZV_INT(nsamp8),        ZV_INT(nfa),            ZV_INT(nfqsojt9),      ZV_INT(nfb),
    ZV_INT(nftol),         ZV_INT(kin),            ZV_INT(nhalfsym),      ZV_INT(njt9depth),
    ZV_INT(ncandpct),      ZV_INT(nsync8pct),      ZV_INT(nft8passes),    ZV_INT(nft8swlpasses),
    ZV_INT(ntxmode),       ZV_INT(nmode),          ZV_INT(ntrials),       ZV_INT(njt10depth),
    ZV_INT(njt10effort),   ZV_INT(njt65dtwin),     ZV_INT(njt65level),    ZV_INT(nfmax65),
    ZV_INT(njt65xpass),    ZV_INT(njt65mult),      ZV_INT(nlasttx),       ZV_INT(ndelay),
    ZV_INT(nft8threads),   ZV_INT(nft8depth),      ZV_INT(nft4depth),     ZV_INT(ntoffset),
    ZV_INT(nzerosec),      ZV_INT(nsnrblock),      ZV_INT(nyymmdd),       ZV_FLAG(ldiskdata),
    ZV_FLAG(lnewdat),      ZV_FLAG(lagain),        ZV_FLAG(lqsoonly),     ZV_FLAG(lswl),
    ZV_FLAG(lfilter),      ZV_FLAG(lhintoff),      ZV_FLAG(lagcc),        ZV_FLAG(lhint),
    ZV_FLAG(lkeephint),    ZV_FLAG(lhintdiag),     ZV_FLAG(llowsync),     ZV_FLAG(lft8sens),
    ZV_FLAG(ltxing),       ZV_FLAG(ltxtimer),      ZV_FLAG(lhidetest),    ZV_FLAG(lhidetelemetry),
    ZV_FLAG(ldupsnr),      ZV_FLAG(lsuperfox),     ZV_FLAG(lhound),       ZV_FLAG(lhidehash),
    ZV_FLAG(lcommonft8b),  ZV_FLAG(lmycallstd),    ZV_FLAG(lhiscallstd),  ZV_FLAG(lapmyc),
    ZV_FLAG(lresetdt),     ZV_FLAG(lclearhash),    ZV_FLAG(lenabledxcsearch),
    ZV_FLAG(lwidedxcsearch), ZV_FLAG(lmultinst),   ZV_FLAG(lskiptx1),     ZV_FLAG(lforcedt),
    ZV_FLAG(lfileshort),   ZV_FLAG(lsuggest)};
#undef ZV_TEXT
#undef ZV_INT
#undef ZV_FLAG

// The field of that name, or null.
inline const params_field* find_params_field(std::string_view name) {
  // The comparison is exact and case-sensitive: "nfa" is found, "NFA" is not. The pointer refers
  // to the constant table, so it stays valid and must not be freed.
  for (const auto& f : params_fields)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace zv
