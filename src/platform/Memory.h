#pragma once
// Hints about memory that is about to be filled.

#include <cstddef>
#include <string>

namespace platform {

// The room [begin, begin + size) is about to be written from start to end: ask for large
// pages there, so that filling hundreds of megabytes takes a few hundred page faults, not
// tens of thousands. Only whole pages inside the room are touched; a refusal is harmless.
void PrepareLargeFill(const void* begin, std::size_t size);

// Sizes text to size characters for the caller to write: the characters it had stay, those
// past them are left as the memory holds them (unspecified) instead of being set to zero
// first, which for a body of hundreds of megabytes is one more pass over all of it. Every
// character past the old size must be written, or text cut back, before it is read.
void ResizeForOverwrite(std::string& text, std::size_t size);

} // namespace platform
