#pragma once
// An absolute URL split the way the HTTP client needs it.

#include <cstdint>
#include <string>

namespace update {

struct THttpUrl {
    std::string Protocol; // "http" when the URL names none
    std::string Username;
    std::string Password;
    std::string Host;
    std::string Port;        // as written, or the protocol's default ("80")
    std::uint16_t PortNumber = 80;
    std::string Document;    // the request target: "/" and what follows, no fragment

    // Splits "scheme://user:pass@host:port/path?query#fragment". The target is kept
    // as written (no percent-encoding). Raises EConvertError for a port that is not
    // a number from 1 to 65535.
    static THttpUrl Parse(const std::string& url);
};

} // namespace update
