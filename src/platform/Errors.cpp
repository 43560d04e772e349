/*
 * Keeps one last-error code per thread and translates between this platform's failures and the
 * tool's error codes. Errno from file, pipe and process calls maps to system codes, errno from
 * socket calls and getaddrinfo results map to socket codes, and each code maps back to a message
 * text. The mappings are plain switches with a catch-all default, so an errno value without a case
 * lands in that default. The two message tables are built on first use and looked up by code, the
 * system table passing socket-range codes on to the socket one.
 */
#include "Errors.h"

#include <cerrno>
#include <netdb.h>
#include <unordered_map>

namespace platform {

namespace {
// Being thread_local, a failure on one thread never overwrites another's code; it starts at
// ERROR_SUCCESS, and nothing here clears it after a later success.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

// Several errno values share a code, so the mapping cannot be reversed: EACCES, EPERM and EISDIR
// all become ERROR_ACCESS_DENIED, and both EINVAL and E2BIG become ERROR_INVALID_PARAMETER.
// Anything without a case, EIO for one, becomes ERROR_INVALID_FUNCTION.
DWORD ErrorFromErrno(int err)
{
    switch (err) {
    // A zero errno maps to ERROR_SUCCESS rather than to the catch-all default.
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    // ETXTBSY, a busy program file, reads as a sharing violation just like EBUSY.
    case ETXTBSY:
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_NO_DATA;
    // Out of space and over quota become one code; InOutErrorFromErrno then turns that code into
    // I/O error 101, "Disk full".
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ECANCELED: return ERROR_OPERATION_ABORTED;
    case EFAULT: return ERROR_NOACCESS;
    case E2BIG: return ERROR_INVALID_PARAMETER;
    case ELOOP: return ERROR_INVALID_NAME;
    default: return ERROR_INVALID_FUNCTION;
    }
}

// A separate mapping because the same errno reads differently for sockets: EBADF becomes WSAEBADF
// rather than ERROR_INVALID_HANDLE, and an unknown value becomes WSAEINVAL rather than
// ERROR_INVALID_FUNCTION.
DWORD SocketErrorFromErrno(int err)
{
    switch (err) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    // A non-blocking socket with nothing ready reports EAGAIN, which callers see as
    // WSAEWOULDBLOCK.
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EPFNOSUPPORT: return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    // A write to a connection the peer has closed gives EPIPE, reported like a reset here; on the
    // file side the same errno becomes ERROR_NO_DATA.
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS:
    // A memory shortage in a socket call is reported as lack of buffer space.
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// getaddrinfo returns its own EAI_* codes instead of setting errno, except EAI_SYSTEM, whose cause
// is left in errno; so this must run before any other call can change errno.
DWORD SocketErrorFromGai(int gaiResult)
{
    switch (gaiResult) {
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
    case EAI_MEMORY: return WSAENOBUFS;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_SERVICE: return WSAEINVAL;
    case EAI_SYSTEM: return SocketErrorFromErrno(errno);
    default: return WSAHOST_NOT_FOUND; // EAI_NONAME and the rest: the name is unknown
    }
}

// Reads errno as its first step, so it has to follow the failing call directly; returning the code
// lets a caller record and inspect it in one step.
DWORD SetLastErrorFromErrno()
{
    const DWORD code = ErrorFromErrno(errno);
    SetLastError(code);
    return code;
}

// The table is a function-local static, built once on the first call with thread-safe
// initialisation and only read afterwards.
std::string SysErrorMessage(DWORD code)
{
    static const std::unordered_map<DWORD, const char*> texts = {
        {ERROR_SUCCESS, "The operation completed successfully."},
        {ERROR_INVALID_FUNCTION, "Incorrect function."},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
        {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
        {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format."},
        {ERROR_INVALID_DATA, "The data is invalid."},
        {ERROR_WRITE_PROTECT, "The media is write protected."},
        {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
        {ERROR_HANDLE_EOF, "Reached the end of the file."},
        {ERROR_NOT_SUPPORTED, "The request is not supported."},
        {ERROR_FILE_EXISTS, "The file exists."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_BROKEN_PIPE, "The pipe has been ended."},
        {ERROR_DISK_FULL, "There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
        {ERROR_BUSY, "The requested resource is in use."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
        {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
        {ERROR_NO_DATA, "The pipe is being closed."},
        {ERROR_DIRECTORY, "The directory name is invalid."},
        {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request."},
        {ERROR_IO_PENDING, "Overlapped I/O operation is in progress."},
        {ERROR_NOACCESS, "Invalid access to memory location."},
        {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
        {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    };
    // A code listed here wins; for example 5 gives "Access is denied.".
    if (auto it = texts.find(code); it != texts.end())
        return it->second;
    // A code missing from the table but between WSAEINTR and WSANO_DATA goes to the socket table,
    // so 10061 gives "Connection refused."; an unlisted code in that range, such as 10005, still
    // ends up empty.
    if (code >= WSAEINTR && code <= WSANO_DATA)
        return SocketErrorMessage(code);
    // Any other unknown code gives an empty text, and OSErrorText then ends right after its line
    // break.
    return {};
}

// Looks up socket codes only; a system code such as 5 gives an empty text here, while
// SysErrorMessage covers both kinds.
std::string SocketErrorMessage(DWORD code)
{
    static const std::unordered_map<DWORD, const char*> texts = {
        {WSAEINTR, "Interrupted system call."},
        {WSAEBADF, "Bad file number."},
        {WSAEACCES, "Access denied."},
        {WSAEFAULT, "Buffer fault."},
        {WSAEINVAL, "Invalid argument."},
        {WSAEMFILE, "Too many open files."},
        {WSAEWOULDBLOCK, "Operation would block."},
        {WSAEINPROGRESS, "Operation now in progress."},
        {WSAEALREADY, "Operation already in progress."},
        {WSAENOTSOCK, "Socket operation on non-socket."},
        {WSAEDESTADDRREQ, "Destination address required."},
        {WSAEMSGSIZE, "Message too long."},
        {WSAEPROTOTYPE, "Protocol wrong type for socket."},
        {WSAENOPROTOOPT, "Bad protocol option."},
        {WSAEPROTONOSUPPORT, "Protocol not supported."},
        {WSAESOCKTNOSUPPORT, "Socket type not supported."},
        {WSAEOPNOTSUPP, "Operation not supported on socket."},
        {WSAEPFNOSUPPORT, "Protocol family not supported."},
        {WSAEAFNOSUPPORT, "Address family not supported by protocol family."},
        {WSAEADDRINUSE, "Address already in use."},
        {WSAEADDRNOTAVAIL, "Cannot assign requested address."},
        {WSAENETDOWN, "Network is down."},
        {WSAENETUNREACH, "Network is unreachable."},
        {WSAENETRESET, "Net dropped connection or reset."},
        {WSAECONNABORTED, "Software caused connection abort."},
        {WSAECONNRESET, "Connection reset by peer."},
        {WSAENOBUFS, "No buffer space available."},
        {WSAEISCONN, "Socket is already connected."},
        {WSAENOTCONN, "Socket is not connected."},
        {WSAESHUTDOWN, "Cannot send or receive after socket is closed."},
        {WSAETIMEDOUT, "Connection timed out."},
        {WSAECONNREFUSED, "Connection refused."},
        {WSAEHOSTDOWN, "Host is down."},
        {WSAEHOSTUNREACH, "No route to host."},
        {WSAHOST_NOT_FOUND, "Host not found."},
        {WSATRY_AGAIN, "Non-authoritative response (try again or check DNS setup)."},
        {WSANO_RECOVERY, "Non-recoverable errors: FORMERR, REFUSED, NOTIMP."},
        {WSANO_DATA, "Valid name, no data record (check DNS setup)."},
    };
    if (auto it = texts.find(code); it != texts.end())
        return it->second;
    return {};
}

} // namespace platform
