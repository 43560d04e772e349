/*
 * Thin wrappers over madvise and string resizing for bulk fills.
 */
#include "Memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void PrepareLargeFill(const void* begin, std::size_t size)
{
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // start rounds up and end rounds down to page boundaries: page 4096, begin 5000 and size 20000
    // give 8192 to 24576, advising 16384 bytes.
    const auto start = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(page - 1);
    if (end > start)
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void ResizeForOverwrite(std::string& text, std::size_t size)
{
#ifdef __cpp_lib_string_resize_and_overwrite
    text.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
#else
    text.resize(size);
#endif
}

} // namespace platform
