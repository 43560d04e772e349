#pragma once
// A failure of a socket call: "Socket Error # %d\r\n%s" with the socket error code
// and its text ("Connection refused.", "Host not found." ...).

#include "Exceptions.h"

namespace platform {

class ESocketError : public Exception {
public:
    explicit ESocketError(DWORD code);
    DWORD ErrorCode;
};

// "Socket Error # <code>\r\n<text>".
std::string SocketErrorText(DWORD code);
[[noreturn]] void RaiseSocketError(DWORD code);
// With the socket error mapped from errno.
[[noreturn]] void RaiseSocketErrorFromErrno(int err);

} // namespace platform
