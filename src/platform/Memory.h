#pragma once
// Hints about memory that is about to be filled.

#include <cstddef>

namespace platform {

// The room [begin, begin + size) is about to be written from start to end: ask for large
// pages there, so that filling hundreds of megabytes takes a few hundred page faults, not
// tens of thousands. Only whole pages inside the room are touched; a refusal is harmless.
void PrepareLargeFill(const void* begin, std::size_t size);

} // namespace platform
