#pragma once
// The cookies that answers have set, kept in memory for the life of the client
// and sent back with later requests to the same server.

#include <ctime>
#include <optional>
#include <string>
#include <vector>

struct TCookie {
    std::string Name;
    std::string Value;
    std::string Domain; // lower case, without a leading dot
    std::string Path;
    bool Secure = false;
    std::optional<std::time_t> Expires; // none: lives as long as the store
};

class TCookieStore {
public:
    // Takes the value of one Set-Cookie or Set-Cookie2 header of an answer to a
    // request for host and path. A cookie for another domain is refused; a cookie
    // already expired removes the stored one of the same name, domain and path.
    void Store(const std::string& headerValue, const std::string& host, const std::string& path,
               std::time_t now = std::time(nullptr));

    // Drops every cookie whose expiry time has passed.
    void DropExpired(std::time_t now = std::time(nullptr));

    // The Cookie header value for a request: the matching cookies with a value, as
    // name=value, joined by "; ", longest (greatest) path first. Empty when none match.
    // Secure cookies match only on encrypted connections.
    std::string CookieHeader(const std::string& host, const std::string& path, bool encrypted = false) const;

    const std::vector<TCookie>& Cookies() const { return FCookies; }

private:
    std::vector<TCookie> FCookies;
};

// A cookie expiry date ("Wed, 09 Jun 2021 10:18:14 GMT", "Wednesday, 09-Jun-21 ...",
// asctime form); none when the text holds no valid date.
std::optional<std::time_t> ParseCookieDate(const std::string& text);
