/*
 * Frees any handle object through its virtual destructor; only null is refused.
 */
#include "Kernel32Handle.h"

namespace platform::kernel32 {

bool CloseHandle(HANDLE handle)
{
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    delete handle;
    return true;
}

} // namespace platform::kernel32
