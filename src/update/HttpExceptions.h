#pragma once
// The failures of an HTTP exchange. Each carries the message the operator sees;
// callers that only report can catch platform::Exception.

#include "platform/Exceptions.h"

#include <cstddef>
#include <string>

namespace update {

// An answer whose status is not accepted: the status line as received is the
// message; the code and the answer's body travel along.
class EHttpProtocolException : public platform::Exception {
public:
    EHttpProtocolException(int code, std::string statusLine, std::string body)
        : Exception(std::move(statusLine)), ErrorCode(code), ErrorMessage(std::move(body))
    {
    }
    int ErrorCode;
    std::string ErrorMessage; // the body of the error answer
};

// "Connect timed out."
class EConnectTimeout : public platform::Exception {
public:
    EConnectTimeout() : Exception("Connect timed out.") {}
};

// "Read Timeout"
class EReadTimeout : public platform::Exception {
public:
    EReadTimeout() : Exception("Read Timeout") {}
};

// An exchange that has not ended within the client's total limit, however steadily the
// server kept sending.
class ETotalTimeout : public platform::Exception {
public:
    explicit ETotalTimeout(int limitMs)
        : Exception("Download not finished within " + std::to_string(limitMs) + " ms.")
    {
    }
};

// "Connection Closed Gracefully.": the server closed before the answer was complete.
class EConnClosedGracefully : public platform::Exception {
public:
    EConnClosedGracefully() : Exception("Connection Closed Gracefully.") {}
};

// "Max line length exceeded."
class EMaxLineLengthExceeded : public platform::Exception {
public:
    EMaxLineLengthExceeded() : Exception("Max line length exceeded.") {}
};

// "Max header size exceeded.": the status line and headers of an answer (with those of
// any 100 answers before it) are longer than the client takes.
class EMaxHeaderSizeExceeded : public platform::Exception {
public:
    EMaxHeaderSizeExceeded() : Exception("Max header size exceeded.") {}
};

// A body larger than the client takes, refused before it is read (or, without a length
// announced, as soon as it grows past the limit).
class EBodyTooLarge : public platform::Exception {
public:
    explicit EBodyTooLarge(std::size_t limit)
        : Exception("Download larger than " + std::to_string(limit) + " bytes.")
    {
    }
};

// A second request on a client that is still busy with one.
class EHttpClientBusy : public platform::Exception {
public:
    EHttpClientBusy() : Exception("The HTTP client is busy with another request.") {}
};

} // namespace update
