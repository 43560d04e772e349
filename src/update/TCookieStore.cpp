/*
 * Keeps cookies in a list in storage order, with a hash index from name, domain and path to each
 * cookie's list position, so storing or replacing a cookie needs no scan. Store parses one
 * Set-Cookie value, replaces any cookie with the same key and evicts the oldest at the limit.
 * DropExpired and CookieHeader walk the list; CookieHeader filters by domain, path prefix and the
 * secure flag. The list and the index must change together, which Remove does.
 */
#include "TCookieStore.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace update {

namespace {

using platform::ascii::Lower;
using platform::ascii::Trim;

// The path a cookie gets when the answer names none: the request path up to its last "/".
std::string DefaultPath(const std::string& requestPath)
{
    const std::string path = requestPath.substr(0, requestPath.find('?'));
    const auto last = path.rfind('/');
    // Example: "/dl/app/file.zip?v=2" gives "/dl/app"; "/file.zip", an empty path or one without a
    // leading slash gives "/".
    if (path.empty() || path[0] != '/' || last == 0 || last == std::string::npos)
        return "/";
    return path.substr(0, last);
}

// host is domain itself or one of its sub-domains.
bool DomainMatches(const std::string& host, const std::string& domain)
{
    const std::string h = Lower(host);
    if (h == domain)
        return true;
    // The character before the suffix must be a dot: host "dl.example.org" matches "example.org",
    // but "badexample.org" does not.
    return h.size() > domain.size() && h.compare(h.size() - domain.size(), domain.size(), domain) == 0
        && h[h.size() - domain.size() - 1] == '.';
}

bool ParseInt(const std::string& s, long long& value)
{
    // At most 18 characters, so std::stoll cannot overflow; a lone sign or any non-digit fails.
    if (s.empty() || s.size() > 18)
        return false;
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size())
        return false;
    for (std::size_t j = i; j < s.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(s[j])))
            return false;
    value = std::stoll(s);
    return true;
}

} // namespace

std::optional<std::time_t> ParseCookieDate(const std::string& text)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
    std::string token;
    auto take = [&](const std::string& t) {
        if (t.empty())
            return;
        int h, m, s;
        char tail;
        // Only the first token of the form h:m:s with nothing after it becomes the time.
        if (hour < 0 && std::sscanf(t.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) == 3) {
            hour = h, minute = m, second = s;
            return;
        }
        // Numbers of up to four digits: the first one of one or two digits within 1 to 31 is the
        // day, and a later one of two or more digits is the year. In "Wed, 09 Jun 2021 10:18:14
        // GMT" this gives day 9, month 5 (June, counted from 0) and year 2021.
        if (std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }) && t.size() <= 4) {
            const int v = std::stoi(t);
            if (day < 0 && t.size() <= 2 && v >= 1 && v <= 31)
                day = v;
            else if (year < 0 && t.size() >= 2)
                year = v;
            return;
        }
        const std::string low = Lower(t.substr(0, 3));
        for (int i = 0; i < 12 && month < 0; ++i)
            if (low == months[i] && std::isalpha(static_cast<unsigned char>(t[0])))
                month = i;
    };
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == ':')
            token += c;
        else {
            take(token);
            token.clear();
        }
    }
    take(token);

    // Two-digit years: "21" becomes 2021 and "95" becomes 1995.
    if (year >= 0 && year < 70)
        year += 2000;
    else if (year >= 70 && year < 100)
        year += 1900;
    if (day < 0 || month < 0 || year < 1601 || hour < 0 || hour > 23 || minute < 0 || minute > 59
        || second < 0 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

void TCookieStore::Store(const std::string& headerValue, const std::string& host, const std::string& path,
                         std::time_t now)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto semi = headerValue.find(';', start);
        parts.push_back(headerValue.substr(start, semi - start));
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }

    const std::string& pair = parts.front();
    const auto eq = pair.find('=');
    if (eq == std::string::npos)
        return;
    TCookie cookie;
    cookie.Name = Trim(pair.substr(0, eq));
    cookie.Value = Trim(pair.substr(eq + 1));
    if (cookie.Name.empty())
        return;
    cookie.Domain = Lower(host);
    cookie.Path = DefaultPath(path);

    bool hasMaxAge = false;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto aeq = parts[i].find('=');
        const std::string name = Lower(Trim(parts[i].substr(0, aeq)));
        const std::string value = aeq == std::string::npos ? std::string() : Trim(parts[i].substr(aeq + 1));
        if (name == "domain" && !value.empty()) {
            std::string domain = Lower(value);
            // A leading dot is dropped so that ".example.org" and "example.org" are stored and
            // matched the same way.
            if (domain.front() == '.')
                domain.erase(0, 1);
            // A server sets cookies for itself and its parent domains only.
            if (!DomainMatches(host, domain))
                return;
            cookie.Domain = domain;
        } else if (name == "path" && !value.empty() && value.front() == '/') {
            cookie.Path = value;
        } else if (name == "secure") {
            cookie.Secure = true;
        } else if (name == "max-age") {
            long long seconds = 0;
            if (ParseInt(value, seconds)) {
                hasMaxAge = true;
                // A zero or negative Max-Age sets an expiry one second ago, so the cookie is
                // dropped below and deletes any stored one.
                cookie.Expires = seconds <= 0 ? now - 1 : now + static_cast<std::time_t>(seconds);
            }
        } else if (name == "expires" && !hasMaxAge) {
            if (auto when = ParseCookieDate(value))
                cookie.Expires = when;
        }
    }

    const std::string key = KeyOf(cookie);
    // The old entry goes first even when the new cookie is already expired, which is how a server
    // deletes a cookie.
    if (const auto stored = FIndex.find(key); stored != FIndex.end())
        Remove(stored->second);
    if (cookie.Expires && *cookie.Expires <= now)
        return;
    // The front of the list is the oldest stored cookie, since replacements are appended anew.
    if (FCookies.size() >= MaxCookies)
        Remove(FCookies.begin());
    FCookies.push_back(std::move(cookie));
    FIndex.emplace(key, std::prev(FCookies.end()));
}

// The path needs no length prefix, because it takes the rest of the key once both lengths are
// known.
std::string TCookieStore::KeyOf(const TCookie& cookie)
{
    // Lengths first: no byte of a name can make two different triples look alike.
    return std::to_string(cookie.Name.size()) + ":" + std::to_string(cookie.Domain.size()) + ":" + cookie.Name
        + cookie.Domain + cookie.Path;
}

void TCookieStore::Remove(std::list<TCookie>::iterator cookie)
{
    // The index entry is erased first, because KeyOf reads the cookie that erasing it from the
    // list destroys.
    FIndex.erase(KeyOf(*cookie));
    FCookies.erase(cookie);
}

void TCookieStore::DropExpired(std::time_t now)
{
    for (auto c = FCookies.begin(); c != FCookies.end();) {
        // next is taken before Remove, because Remove invalidates c.
        const auto next = std::next(c);
        if (c->Expires && *c->Expires <= now)
            Remove(c);
        c = next;
    }
}

std::string TCookieStore::CookieHeader(const std::string& host, const std::string& path, bool encrypted) const
{
    const std::string requestPath = path.substr(0, path.find('?'));
    std::vector<const TCookie*> matching;
    for (const TCookie& c : FCookies) {
        if (c.Value.empty() || (c.Secure && !encrypted) || !DomainMatches(host, c.Domain))
            continue;
        if (requestPath.compare(0, c.Path.size(), c.Path) != 0)
            continue;
        matching.push_back(&c);
    }
    // stable_sort keeps storage order among cookies with equal paths.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const TCookie* a, const TCookie* b) { return a->Path > b->Path; });
    std::string header;
    for (const TCookie* c : matching) {
        const std::size_t separator = header.empty() ? 0 : 2;
        // A cookie that would push the header past the limit is skipped, but later, shorter ones
        // may still fit.
        if (header.size() + separator + c->Name.size() + 1 + c->Value.size() > MaxCookieHeader)
            continue;
        if (separator)
            header += "; ";
        header.append(c->Name).append("=").append(c->Value);
    }
    return header;
}

} // namespace update
