// A hint list built from CALL3.TXT, shared by the JT65 and the JT9/JT10
// call-list hint decoders: one message per entry, the mode's own encoder.
//
// Thread rules: as the list it fills and the encoder it calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "jt65/call3_file.h"
#include "jt65/hint_encode65.h"
#include "jt65/hint_scheme.h"

namespace zv::hints {

// Reads CALL3.TXT and fills list with "head call grid" (head, the call,
// one blank, the grid) per entry, encoded by Encode(text, tones); an entry
// whose message cannot be packed is left out.  False, with list untouched,
// when the reading found no entry.
template <auto Encode>
bool fill_call3_list(hint_list<std::int8_t>& list, std::string_view head) {
  const std::vector<call3_entry> entries = read_call3();
  if (entries.empty()) return false;
  list.resize(static_cast<int>(entries.size()));
  int n = 0;
  for (const call3_entry& e : entries) {
    fstr<22> text = jt65::join_hint_text({head, e.call, " ", e.grid});
    if (!Encode(text, list.tones(n + 1))) continue;
    ++n;
    list.text(n) = text;
  }
  list.resize_keep(n);
  return true;
}

}  // namespace zv::hints
