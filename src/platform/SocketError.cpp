/*
 * Builds the socket error exception, whose text is the code's number, CR LF and its message. Also
 * provides the helpers that raise it, either from a code or from an errno.
 */
#include "SocketError.h"

namespace platform {

ESocketError::ESocketError(DWORD code) : Exception(SocketErrorText(code)), ErrorCode(code) {}

std::string SocketErrorText(DWORD code)
{
    return "Socket Error # " + std::to_string(code) + "\r\n" + SocketErrorMessage(code);
}

void RaiseSocketError(DWORD code) { throw ESocketError(code); }

void RaiseSocketErrorFromErrno(int err) { RaiseSocketError(SocketErrorFromErrno(err)); }

} // namespace platform
