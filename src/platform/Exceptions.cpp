/*
 * Builds the message texts of the operating-system and I/O exceptions, and throws EOSError
 * carrying the thread's last error code or a given one.
 */
#include "Exceptions.h"

namespace platform {

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), ErrorCode(code) {}

std::string OSErrorText(DWORD code)
{
    // Code 0 is ERROR_SUCCESS, which describes no failure, so a fixed general text replaces the
    // numbered one.
    if (code == 0)
        return "A call to an OS function failed";
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" + SysErrorMessage(code);
}

void RaiseLastOSError(DWORD code) { throw EOSError(code, OSErrorText(code)); }

void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(const std::string& fileName)
{
    const DWORD code = GetLastError();
    throw EOSError(code, fileName + ": " + OSErrorText(code));
}

// Codes 2 to 5 match the system error numbers; 101 is what InOutErrorFromErrno returns for a full
// disk or a file grown too large.
std::string InOutErrorMessage(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    default: return "I/O error " + std::to_string(code);
    }
}

} // namespace platform
