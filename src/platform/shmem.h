// The engine's handle on the front end's shared-memory block.
//
// One process-wide block object exists for the life of the process.  The
// engine sets its key, attaches, reads it and detaches; the creating and
// locking wrappers exist for the front-end side (test tools) and are not
// used by the engine.
//
// Thread rules: main thread only.
#pragma once

#include <cstddef>
#include <string_view>

namespace zv {

// Copies the first `length` characters of key (up to a zero byte) and
// uses them, read as Latin-1, as the block's key.  Always true.
bool setkey_zelvodec(std::string_view key, int length);
// Attaches for reading and writing; false when no block has that key.
bool attach_zelvodec();
// Size in bytes of the attached block; 0 when not attached.
std::size_t size_zelvodec();
// Start of the attached block; null when not attached.
void* address_zelvodec();
// Detaches; true on success.
bool detach_zelvodec();
// Creates (and attaches to) a new block of `size` bytes for reading and
// writing; false when it exists already or cannot be made.
bool create_zelvodec(std::size_t size);
bool lock_zelvodec();
bool unlock_zelvodec();

}  // namespace zv
