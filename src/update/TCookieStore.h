#pragma once
// The cookies that answers have set, kept in memory for the life of the client
// and sent back with later requests to the same server.
//
// A server decides what it sets, so both what is kept and what is sent are bounded: at
// most MaxCookies cookies (the oldest one goes when another arrives), and a Cookie
// header of at most MaxCookieHeader bytes. Storing a cookie costs the same however many
// are kept.

#include <cstddef>
#include <ctime>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace update {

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
    // Most cookies kept; far more than any update server sets.
    static constexpr std::size_t MaxCookies = 300;
    // Longest Cookie header value sent; the cookies that would make it longer stay home.
    static constexpr std::size_t MaxCookieHeader = 8192;

    TCookieStore() = default;
    TCookieStore(const TCookieStore&) = delete;
    TCookieStore& operator=(const TCookieStore&) = delete;

    // Takes the value of one Set-Cookie or Set-Cookie2 header of an answer to a
    // request for host and path. A cookie for another domain is refused; a cookie
    // already expired removes the stored one of the same name, domain and path.
    void Store(const std::string& headerValue, const std::string& host, const std::string& path,
               std::time_t now = std::time(nullptr));

    // Drops every cookie whose expiry time has passed.
    void DropExpired(std::time_t now = std::time(nullptr));

    // The Cookie header value for a request: the matching cookies with a value, as
    // name=value, joined by "; ", longest (greatest) path first, as many as fit into
    // MaxCookieHeader bytes. Empty when none match. Secure cookies match only on
    // encrypted connections.
    std::string CookieHeader(const std::string& host, const std::string& path, bool encrypted = false) const;

    // In the order they were stored (a replaced cookie counts as stored anew).
    const std::list<TCookie>& Cookies() const { return FCookies; }

private:
    static std::string KeyOf(const TCookie& cookie);
    void Remove(std::list<TCookie>::iterator cookie);

    std::list<TCookie> FCookies;
    // Name, domain and path to the one cookie stored under them.
    std::unordered_map<std::string, std::list<TCookie>::iterator> FIndex;
};

// A cookie expiry date ("Wed, 09 Jun 2021 10:18:14 GMT", "Wednesday, 09-Jun-21 ...",
// asctime form); none when the text holds no valid date.
std::optional<std::time_t> ParseCookieDate(const std::string& text);

} // namespace update
