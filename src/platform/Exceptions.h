#pragma once
// The exceptions that carry failures through the tool: each has a message text,
// and some a code. They are caught at the handler guard and shown in the error box.

#include "Errors.h"

#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

// An operating-system call failed: "System Error.  Code: %d.\r\n%s".
class EOSError : public Exception {
public:
    EOSError(DWORD code, std::string message) : Exception(std::move(message)), ErrorCode(code) {}
    DWORD ErrorCode;
};

// An I/O failure of a file copy, with the message of its code (see InOutErrorMessage).
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int ErrorCode;
};

// A text that is not a valid number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A list index out of range.
class EStringListError : public Exception {
    using Exception::Exception;
};

// A profile file that cannot be written.
class EIniFileException : public Exception {
    using Exception::Exception;
};

// A worker thread that cannot be created.
class EThread : public Exception {
    using Exception::Exception;
};

// "System Error.  Code: %d.\r\n%s", or "A call to an OS function failed" for code 0.
std::string OSErrorText(DWORD code);
[[noreturn]] void RaiseLastOSError(DWORD code);
[[noreturn]] void RaiseLastOSError(); // with GetLastError()
// The same with GetLastError(), its message led by the file it concerns: "<file>: System Error. ..."
[[noreturn]] void RaiseLastOSError(const std::string& fileName);

// The message of an I/O error code: "File not found", "I/O error %d" ...
std::string InOutErrorMessage(int code);

} // namespace platform
