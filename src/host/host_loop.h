// The host loop: waits for decode requests signalled through lock files in
// the temporary directory and serves them from the shared-memory block.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "host/params.h"

namespace zv {

// Attaches to the block of prog_args.shm_key and serves requests until
// ".quit" appears (returns 0, detached) or the block is missing or smaller
// than its layout (returns 1 after the message).  While ".lock" exists it
// sleeps 10 ms between tests; after a request 100 ms until ".lock" is back.
int jt9a();

// Copies the request's audio into the mode's buffer: samples always pass
// through jt65_mod6.dd, and dd8 (mode 8) or dd4 (mode 4) then receive
// their head.  iaudio and raudio hold shm::kNaudio samples each.  For FT8
// file data the block count is written into p.nhalfsym.
void copy_request_audio(params_t& p, const std::int32_t* iaudio, const float* raudio);

}  // namespace zv
